/*
 * Turns a file into bytes and decodes integers, doubles and length-prefixed text from them through
 * one moving position. The fixed-size reads, skips and text fields pass through need() before they
 * touch the data, and the position moves only after that check. A refused request therefore leaves
 * the position unchanged, and fail() reports it in the error text.
 */
#include "import/gpdoc/GPByteReader.h"

#include "foundation/base/Limits.h"
#include "foundation/base/TextConversion.h"
#include "import/gpdoc/GPExceptions.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>

namespace gpdoc {

namespace lim = marqo::limits;

std::vector<char> loadGpFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) throw FileNotFound();
    const std::streamoff size = file.tellg();
    if (size < 0) throw FileNotFound();
    // Tested before the buffer is allocated, so an oversized file costs no memory.
    if (static_cast<uint64_t>(size) > lim::kGpMaxFileBytes) {
        throw CorruptFile("Guitar Pro file of " + std::to_string(size) + " bytes is above the size limit");
    }
    std::vector<char> bytes(static_cast<size_t>(size));
    // The stream was opened at its end to learn the size; without this seek the read would find
    // nothing.
    file.seekg(0);
    // A read that delivers fewer than `size` bytes also fails here, so a partly filled buffer is
    // not returned.
    if (!file.read(bytes.data(), size)) throw FileNotFound();
    return bytes;
}

void GPByteReader::fail(std::string_view what) const {
    throw CorruptFile("Guitar Pro data at byte " + std::to_string(pos_) + ": " + std::string(what));
}

// Compares with the bytes left instead of adding to pos_, because a huge count could wrap the sum
// round.
void GPByteReader::need(size_t count) const {
    if (count > remaining()) {
        fail("needs " + std::to_string(count) + " bytes, " + std::to_string(remaining()) + " left");
    }
}

void GPByteReader::seek(size_t position) {
    // A position equal to the size is allowed and leaves 0 bytes. Anything larger would make the
    // unsigned subtraction in remaining() wrap.
    if (position > data_.size()) fail("seek past the end");
    pos_ = position;
}

uint8_t GPByteReader::readByte() {
    need(1);
    return static_cast<uint8_t>(data_[pos_++]);
}

int16_t GPByteReader::readShort() {
    need(2);
    uint16_t v = 0;
    // Starts at the last byte, the most significant one: bytes 34 12 (hex) give 0x1234 whatever
    // the host's byte order.
    for (int i = 1; i >= 0; --i) v = static_cast<uint16_t>((v << 8) | static_cast<uint8_t>(data_[pos_ + i]));
    pos_ += 2;
    return static_cast<int16_t>(v);
}

int32_t GPByteReader::readInt() {
    need(4);
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(data_[pos_ + i]);
    pos_ += 4;
    return static_cast<int32_t>(v);
}

double GPByteReader::readDouble() {
    need(8);
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(data_[pos_ + i]);
    pos_ += 8;
    return std::bit_cast<double>(v);
}

void GPByteReader::skip(size_t count) {
    need(count);
    pos_ += count;
}

// Does no bounds check and leaves pos_ alone: callers run need() first and then step over the
// whole field, even when a zero byte cut the text short.
std::u8string GPByteReader::textFrom(size_t offset, size_t length) const {
    // Each stored byte is the code point of the same value (ISO 8859-1); the text ends at the
    // first zero byte.
    std::wstring wide;
    wide.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        const auto b = static_cast<uint8_t>(data_[offset + i]);
        if (b == 0) break;
        wide.push_back(static_cast<wchar_t>(b));
    }
    return marqo::toUtf8(wide);
}

std::u8string GPByteReader::readByteSizeString(int64_t fieldSize) {
    const size_t length = readByte();
    // A length byte above the field size makes the field that long.
    const size_t field = static_cast<size_t>(std::max<int64_t>(fieldSize, static_cast<int64_t>(length)));
    // With fieldSize 30 and length 5, 30 bytes are consumed after the length byte and the first 5
    // are text.
    need(field);
    std::u8string text = textFrom(pos_, length);
    pos_ += field;
    return text;
}

std::u8string GPByteReader::readIntByteSizeString() {
    // Held in 64 bits so that stored - 1 cannot overflow for the lowest int32. Zero or a negative
    // number passes, and the length byte alone then sets the field size.
    const int64_t stored = readInt();
    if (stored > lim::kGpMaxStringBytes) fail("string length " + std::to_string(stored) + " above the limit");
    return readByteSizeString(stored - 1);
}

std::u8string GPByteReader::readIntSizeString() {
    const int32_t length = readInt();
    if (length < 0) fail("negative string length " + std::to_string(length));
    if (length > lim::kGpMaxStringBytes) fail("string length " + std::to_string(length) + " above the limit");
    need(static_cast<size_t>(length));
    std::u8string text = textFrom(pos_, static_cast<size_t>(length));
    pos_ += static_cast<size_t>(length);
    return text;
}

void GPByteReader::checkCount(std::string_view what, int64_t count, int64_t maxCount,
                              size_t minBytesEach) const {
    if (count < 0) fail("negative " + std::string(what) + " " + std::to_string(count));
    if (count > maxCount) {
        fail(std::string(what) + " " + std::to_string(count) + " above the limit " +
             std::to_string(maxCount));
    }
    // count <= maxCount keeps the product far from overflowing.
    if (static_cast<uint64_t>(count) * minBytesEach > remaining()) {
        fail(std::string(what) + " " + std::to_string(count) + " cannot fit in the bytes left");
    }
}

// The count is consumed before the check, so its own four bytes are not part of the space its
// elements may fill.
int32_t GPByteReader::readCount(std::string_view what, int32_t maxCount, size_t minBytesEach) {
    const int32_t count = readInt();
    checkCount(what, count, maxCount, minBytesEach);
    return count;
}

}  // namespace gpdoc
