/*
 * Builds a complete WAV file in memory from a track's 16-bit samples. encodeWav16 checks the size
 * first and allocates the whole buffer once; a ByteWriter then fills it front to back, so the
 * order of the put calls is the file's layout.
 */
#include "document/storage/WavBytes.h"

#include <stdexcept>

#include "document/model/PcmTrack.h"
#include "foundation/base/Limits.h"

namespace marqo {
namespace {

constexpr uint64_t kHeaderBytes = 44;

// Writes little-endian values into a buffer sized in advance.
class ByteWriter {
  public:
    explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}
    void put16(uint32_t v) {
        out_[pos_++] = uint8_t(v);
        out_[pos_++] = uint8_t(v >> 8);
    }
    void put32(uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    }
    void putTag(const char* tag) {
        for (int i = 0; i < 4; ++i) out_[pos_++] = uint8_t(tag[i]);
    }

  private:
    // Never grown, and the puts check no bounds: it must already have room for every byte written.
    std::vector<uint8_t>& out_;
    size_t pos_ = 0;
};

}  // namespace

std::vector<uint8_t> encodeWav16(const PcmTrack& track) {
    const uint64_t dataBytes = uint64_t(track.samples.size()) * 2;
    // The loader reads a backing-track entry only up to this size.
    if (dataBytes + kHeaderBytes > limits::kZipMaxAudioEntryBytes) {
        throw std::length_error("backing track too long to be stored");
    }
    const uint32_t channels = uint32_t(track.channels);
    const uint32_t blockAlign = channels * 2;
    std::vector<uint8_t> out(size_t(kHeaderBytes + dataBytes));
    ByteWriter w(out);
    w.putTag("RIFF");
    // Leaves out the tag and this field, 8 bytes: 1000 samples give 36 + 2000 = 2036.
    w.put32(uint32_t(kHeaderBytes - 8 + dataBytes));
    w.putTag("WAVE");
    w.putTag("fmt ");
    w.put32(16);
    w.put16(1);  // PCM
    w.put16(channels);
    w.put32(track.sampleRate);
    w.put32(uint32_t(uint64_t(track.sampleRate) * blockAlign));
    w.put16(blockAlign);
    w.put16(16);
    w.putTag("data");
    w.put32(uint32_t(dataBytes));
    // Negative samples keep their two's-complement bits: -2 becomes 0xFFFE, stored as FE FF.
    for (int16_t s : track.samples) w.put16(uint16_t(s));
    return out;
}

}  // namespace marqo
