#pragma once
// Builders for container tests: a BCFZ bit writer that mirrors the decoder's bit order, and a
// BCFS image builder.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace gpxtest {

// Writes bits most significant first within each byte, as the BCFZ decoder reads them.
class BcfzWriter {
  public:
    BcfzWriter() {
        for (char c : std::string("BCFZ")) byte(static_cast<uint8_t>(c));
        for (int i = 0; i < 4; ++i) byte(0);  // size hint
    }
    void bit(int b) {
        if (used_ == 0) bytes_.push_back(0);
        if (b) bytes_.back() = static_cast<char>(bytes_.back() | (0x80 >> used_));
        used_ = (used_ + 1) % 8;
    }
    void bits(uint32_t value, int n) {  // first written = most significant
        for (int i = n - 1; i >= 0; --i) bit((value >> i) & 1);
    }
    void reversed(uint32_t value, int n) {  // first written = least significant
        for (int i = 0; i < n; ++i) bit((value >> i) & 1);
    }
    void byte(uint8_t b) { bits(b, 8); }
    void literals(const std::string& text) {  // at most 3 bytes
        bit(0);
        reversed(static_cast<uint32_t>(text.size()), 2);
        for (char c : text) byte(static_cast<uint8_t>(c));
    }
    void backReference(int wordSize, uint32_t offset, uint32_t length) {
        bit(1);
        bits(static_cast<uint32_t>(wordSize), 4);
        reversed(offset, wordSize);
        reversed(length, wordSize);
    }
    // Pads the last byte with 1 bits: a padding "1" would read as a back reference with word
    // size 15 whose bits lie beyond the end (all 0), so it appends nothing.
    std::vector<char> finish() {
        while (used_ != 0) bit(1);
        return bytes_;
    }
    // The stream as it stands, padding bits 0.
    const std::vector<char>& bytes() const { return bytes_; }

  private:
    std::vector<char> bytes_;
    int used_ = 0;
};

// Plain bytes as a literal-only BCFZ stream.
inline std::vector<char> compressAsLiterals(const std::vector<char>& data) {
    BcfzWriter w;
    for (size_t i = 0; i < data.size(); i += 3) {
        w.literals(std::string(data.begin() + static_cast<std::ptrdiff_t>(i),
                               data.begin() + static_cast<std::ptrdiff_t>(std::min(data.size(), i + 3))));
    }
    return w.finish();
}

constexpr size_t kSector = 4096;

inline void put32(std::vector<char>& image, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) image[at + i] = static_cast<char>(v >> (8 * i));
}

// A BCFS image: "BCFS" then sectors; `addFile` writes the data sectors and one entry sector.
class BcfsBuilder {
  public:
    BcfsBuilder() : image_(4 + kSector, 0) { std::memcpy(image_.data(), "BCFS", 4); }  // sector 0 unused

    size_t addSector() {
        image_.resize(image_.size() + kSector, 0);
        return (image_.size() - 4) / kSector - 1;
    }
    size_t sectorOffset(size_t n) const { return 4 + n * kSector; }

    // Data first, then the entry that lists the data sectors.
    size_t addFile(const std::string& name, const std::string& data) {
        std::vector<int32_t> sectors;
        for (size_t i = 0; i < data.size(); i += kSector) {
            const size_t n = addSector();
            std::memcpy(&image_[sectorOffset(n)], data.data() + i, std::min(kSector, data.size() - i));
            sectors.push_back(static_cast<int32_t>(n));
        }
        return addEntry(name, static_cast<uint32_t>(data.size()), sectors);
    }

    size_t addEntry(const std::string& name, uint32_t size, const std::vector<int32_t>& sectors) {
        const size_t n = addSector();
        const size_t at = sectorOffset(n);
        put32(image_, at, 2);
        std::memcpy(&image_[at + 4], name.data(), name.size());
        put32(image_, at + 140, size);
        for (size_t i = 0; i < sectors.size(); ++i)
            put32(image_, at + 148 + 4 * i, static_cast<uint32_t>(sectors[i]));
        return n;
    }

    std::vector<char>& image() { return image_; }

  private:
    std::vector<char> image_;
};

}  // namespace gpxtest
