#include "document/storage/WavBytes.h"

#include <stdexcept>

#include "document/model/PcmTrack.h"
#include "foundation/base/Limits.h"

namespace marqo {
namespace {

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void putTag(std::vector<uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

constexpr uint64_t kHeaderBytes = 44;

}  // namespace

std::vector<uint8_t> encodeWav16(const PcmTrack& track) {
    const uint64_t dataBytes = uint64_t(track.samples.size()) * 2;
    // The loader reads a backing-track entry only up to this size.
    if (dataBytes + kHeaderBytes > limits::kZipMaxAudioEntryBytes) {
        throw std::length_error("backing track too long to be stored");
    }
    const uint32_t channels = uint32_t(track.channels);
    const uint32_t blockAlign = channels * 2;
    std::vector<uint8_t> out;
    out.reserve(size_t(kHeaderBytes + dataBytes));
    putTag(out, "RIFF");
    put32(out, uint32_t(kHeaderBytes - 8 + dataBytes));
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, channels);
    put32(out, track.sampleRate);
    put32(out, uint32_t(uint64_t(track.sampleRate) * blockAlign));
    put16(out, blockAlign);
    put16(out, 16);
    putTag(out, "data");
    put32(out, uint32_t(dataBytes));
    for (int16_t s : track.samples) put16(out, uint16_t(s));
    return out;
}

}  // namespace marqo
