#pragma once
// Byte builders of the ID3 tests: ID3v2 tags, their frames and APIC frame bodies.

#include <cstdint>
#include <string>
#include <vector>

namespace marqo::id3test {

using Bytes = std::vector<uint8_t>;

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

inline Bytes syncsafe(uint32_t v) {
    return {uint8_t((v >> 21) & 0x7F), uint8_t((v >> 14) & 0x7F), uint8_t((v >> 7) & 0x7F),
            uint8_t(v & 0x7F)};
}

inline Bytes bigEndian(uint32_t v) {
    return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

// One frame: the size field is plain in ID3v2.3 and syncsafe in ID3v2.4.
inline Bytes frame(const std::string& id, const Bytes& data, int version = 3) {
    return text(id) + (version == 3 ? bigEndian(uint32_t(data.size())) : syncsafe(uint32_t(data.size()))) +
           Bytes{0, 0} + data;
}

inline Bytes tag(const Bytes& body, int version = 3, uint8_t flags = 0) {
    return text("ID3") + Bytes{uint8_t(version), 0, flags} + syncsafe(uint32_t(body.size())) + body;
}

inline Bytes apic(uint8_t encoding, const std::string& mime, uint8_t pictureType, const Bytes& description,
                  const Bytes& picture) {
    return Bytes{encoding} + text(mime) + Bytes{0, pictureType} + description + picture;
}

}  // namespace marqo::id3test
