#pragma once
// Helpers of the audio tests: a temporary folder that cleans up after itself, little-endian
// byte builders for hand-made WAV files, and the folder of the committed fixtures.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace marqo::test {

inline std::filesystem::path fixturePath(const std::string& name) {
    return std::filesystem::path(SV_SOURCE_DIR) / "tests" / "audio" / "fixtures" / name;
}

// A temporary folder that writes byte files into itself.
class TempFolder : public marqo::testing::TempDir {
  public:
    TempFolder() : TempDir("sv_audio") {}
    std::filesystem::path write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        const auto file = path() / name;
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return file;
    }
};

// Appends little-endian values and raw text to a byte vector.
struct Bytes {
    std::vector<uint8_t> data;

    Bytes& text(const char* s) {
        data.insert(data.end(), s, s + std::strlen(s));
        return *this;
    }
    Bytes& u16(uint16_t v) {
        data.push_back(static_cast<uint8_t>(v));
        data.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    Bytes& u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) data.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    Bytes& f32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return u32(bits);
    }
    Bytes& raw(const std::vector<uint8_t>& bytes) {
        data.insert(data.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // A chunk: identifier, 32-bit size, body (no pad byte).
    Bytes& chunk(const char* id, const std::vector<uint8_t>& body) {
        return text(id).u32(uint32_t(body.size())).raw(body);
    }
};

// The 16-byte "fmt " body.
inline std::vector<uint8_t> fmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
    return Bytes()
        .u16(tag)
        .u16(channels)
        .u32(rate)
        .u32(rate * channels * bits / 8)
        .u16(static_cast<uint16_t>(channels * bits / 8))
        .u16(bits)
        .data;
}

inline std::vector<uint8_t> pcm16Body(const std::vector<int16_t>& samples) {
    Bytes b;
    for (int16_t s : samples) b.u16(static_cast<uint16_t>(s));
    return b.data;
}

inline std::vector<uint8_t> float32Body(const std::vector<float>& samples) {
    Bytes b;
    for (float s : samples) b.f32(s);
    return b.data;
}

// "RIFF", size, "WAVE" and the given chunks.
inline std::vector<uint8_t> riffWave(const std::vector<uint8_t>& chunks) {
    return Bytes().text("RIFF").u32(uint32_t(chunks.size() + 4)).text("WAVE").raw(chunks).data;
}

}  // namespace marqo::test
