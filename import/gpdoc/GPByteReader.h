#pragma once
// Bounds-checked cursor over a Guitar Pro file held in memory. Every multi-byte value is
// little-endian. Every read checks the bytes left first and every count or length is checked as it
// is read, so a truncated or hostile file ends in gpdoc::CorruptFile, never in a read past the end
// or an allocation the file could not fill.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace gpdoc {

// The whole file at `path`, as every Guitar Pro reader holds it: gpdoc::FileNotFound when it
// cannot be opened or read, gpdoc::CorruptFile above marqo::limits::kGpMaxFileBytes.
std::vector<char> loadGpFile(const std::filesystem::path& path);

class GPByteReader {
  public:
    // The data must outlive the reader.
    explicit GPByteReader(const std::vector<char>& data) : data_(data) {}

    size_t position() const { return pos_; }
    size_t remaining() const { return data_.size() - pos_; }
    void seek(size_t position);

    uint8_t readByte();
    int8_t readSignedByte() { return static_cast<int8_t>(readByte()); }
    bool readBool() { return readByte() != 0; }
    int16_t readShort();
    int32_t readInt();
    double readDouble();
    void skip(size_t count);

    // A length byte L, then a field of max(fieldSize, L) bytes whose first L bytes, cut at the
    // first zero byte, are the text.
    std::u8string readByteSizeString(int64_t fieldSize);
    // An int32 N, then a byte-size string whose field is N - 1 bytes.
    std::u8string readIntByteSizeString();
    // An int32 N, then N bytes of text cut at the first zero byte. N < 0 is corrupt.
    std::u8string readIntSizeString();

    // Reads an int32 count and checks 0 <= count <= maxCount and that the data still holds
    // count x minBytesEach bytes. `what` names the count in the error text.
    int32_t readCount(std::string_view what, int32_t maxCount, size_t minBytesEach);
    // The same checks for a count the caller has already read or computed.
    void checkCount(std::string_view what, int64_t count, int64_t maxCount, size_t minBytesEach) const;

    // Throws gpdoc::CorruptFile naming the position.
    [[noreturn]] void fail(std::string_view what) const;

  private:
    void need(size_t count) const;
    std::u8string textFrom(size_t offset, size_t length) const;

    const std::vector<char>& data_;
    size_t pos_ = 0;
};

}  // namespace gpdoc
