#pragma once
// Helpers of the zip layer's tests: the committed fixture, the content its entries hold, and
// patching of the central directory to damage an archive in a chosen way.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace ziptest {

inline std::string fixturePath(const std::string& name) {
    return std::string(SV_SOURCE_DIR) + "/tests/document/zip/fixtures/" + name;
}

inline std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The content make_fixtures.py gives an entry: line i is "<name> line i\n".
inline std::vector<uint8_t> entryContent(const std::string& name, int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) text += name + " line " + std::to_string(i) + "\n";
    return {text.begin(), text.end()};
}

// Offset of the central-directory header of entry `name` (signature "PK\1\2").
inline size_t centralHeader(const std::vector<uint8_t>& zip, const std::string& name) {
    for (size_t i = 0; i + 46 + name.size() <= zip.size(); ++i) {
        if (std::memcmp(&zip[i], "PK\1\2", 4) != 0) continue;
        const size_t nameLen = zip[i + 28] | (zip[i + 29] << 8);
        if (nameLen == name.size() && std::memcmp(&zip[i + 46], name.data(), nameLen) == 0) return i;
    }
    throw std::runtime_error("no central header for " + name);
}

// Offset of the entry's data: after its local header, its name and its extra field.
inline size_t dataOffset(const std::vector<uint8_t>& zip, const std::string& name) {
    const size_t central = centralHeader(zip, name);
    const size_t local = zip[central + 42] | (zip[central + 43] << 8) | (zip[central + 44] << 16) |
                         (size_t(zip[central + 45]) << 24);
    const size_t nameLen = zip[local + 26] | (zip[local + 27] << 8);
    const size_t extraLen = zip[local + 28] | (zip[local + 29] << 8);
    return local + 30 + nameLen + extraLen;
}

inline void put16(std::vector<uint8_t>& zip, size_t at, uint16_t v) {
    zip[at] = uint8_t(v);
    zip[at + 1] = uint8_t(v >> 8);
}

inline void put32(std::vector<uint8_t>& zip, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) zip[at + i] = uint8_t(v >> (8 * i));
}

inline uint32_t get32(const std::vector<uint8_t>& zip, size_t at) {
    return zip[at] | (zip[at + 1] << 8) | (zip[at + 2] << 16) | (uint32_t(zip[at + 3]) << 24);
}

// Central-directory field offsets.
constexpr size_t kCentralFlags = 8;
constexpr size_t kCentralMethod = 10;
constexpr size_t kCentralCrc = 16;
constexpr size_t kCentralCompressedSize = 20;
constexpr size_t kCentralSize = 24;

}  // namespace ziptest
