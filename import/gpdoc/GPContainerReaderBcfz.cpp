#include "import/gpdoc/GPContainerReaderBcfz.h"

#include <algorithm>
#include <cstdint>

#include "import/gpdoc/GPExceptions.h"

namespace gpdoc {
namespace {

// Reads bits most significant first within each byte. A bit asked for beyond the end of the
// input reads as 0 and moves nothing.
class BitReader {
  public:
    explicit BitReader(std::span<const char> input) : input_(input) {}

    bool atEnd() const { return byte_ >= input_.size(); }

    int bit() {
        if (atEnd()) return 0;
        const int value = (static_cast<unsigned char>(input_[byte_]) >> (7 - bit_)) & 1;
        if (++bit_ == 8) {
            bit_ = 0;
            ++byte_;
        }
        return value;
    }

    // n bits, the first read the most significant.
    uint32_t bits(int n) {
        uint32_t value = 0;
        for (int i = 0; i < n; ++i) value = (value << 1) | static_cast<uint32_t>(bit());
        return value;
    }

    // n bits, the first read the least significant; n <= 0 gives 0.
    uint32_t reversedBits(int n) {
        uint32_t value = 0;
        for (int i = 0; i < n; ++i) value |= static_cast<uint32_t>(bit()) << i;
        return value;
    }

    char byte() { return static_cast<char>(bits(8)); }

  private:
    std::span<const char> input_;
    std::size_t byte_ = 0;
    int bit_ = 0;  // 0..7, counted from the most significant bit
};

[[noreturn]] void tooLarge() {
    throw CorruptFile("BCFZ data decompresses beyond the size limit");
}

}  // namespace

std::vector<char> decompressBcfz(std::span<const char> input, std::size_t maxBytes) {
    BitReader reader(input);
    constexpr uint32_t kMagic = 0x42'43'46'5A;  // "BCFZ", read most significant byte first
    if (reader.bits(32) != kMagic) throw UnrecognizedFileFormat();
    // The expected size (little-endian) only sizes the first allocation; decoding alone decides
    // how much output there is.
    uint32_t expected = 0;
    for (int i = 0; i < 4; ++i)
        expected |= static_cast<uint32_t>(static_cast<unsigned char>(reader.byte())) << (8 * i);

    std::vector<char> out;
    out.reserve(std::min<std::size_t>(expected, maxBytes));
    while (!reader.atEnd()) {
        if (reader.bit() == 1) {
            // Back reference: a 4-bit word size w, then offset and length of w bits each. At
            // most `offset` bytes are copied, so a copy never reads what it appends itself.
            const int wordSize = static_cast<int>(reader.bits(4));
            const std::size_t offset = reader.reversedBits(wordSize);
            const std::size_t length = reader.reversedBits(wordSize);
            if (offset > out.size()) throw CorruptFile("BCFZ back reference before the start of the data");
            const std::size_t count = std::min(offset, length);
            if (count > maxBytes - out.size()) tooLarge();
            const std::size_t from = out.size() - offset;
            out.resize(out.size() + count);
            std::copy_n(out.begin() + static_cast<std::ptrdiff_t>(from), count,
                        out.end() - static_cast<std::ptrdiff_t>(count));
        } else {
            // Literals: a count of 0..3, then that many bytes.
            const std::size_t count = reader.reversedBits(2);
            if (count > maxBytes - out.size()) tooLarge();
            for (std::size_t i = 0; i < count; ++i) out.push_back(reader.byte());
        }
    }
    return out;
}

}  // namespace gpdoc
