#include "audio/WavReader.h"

#include "document/model/PcmTrack.h"
#include "foundation/base/Limits.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <exception>
#include <fstream>
#include <vector>

namespace marqo {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;

uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// 32767 * (x / peak) truncated toward zero, saturated at the 16-bit limits; NaN gives 0.
int16_t floatToSample(float x, float peak) {
    const float scaled = 32767.0f * (x / peak);
    if (std::isnan(scaled)) return 0;
    if (scaled >= 32767.0f) return 32767;
    if (scaled <= -32768.0f) return -32768;
    return static_cast<int16_t>(scaled);
}

}  // namespace

std::shared_ptr<PcmTrack> WavReader::read(const std::filesystem::path& path) {
    // The size first: it fails for anything but a regular file, which a named pipe would make
    // the open wait for a writer.
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return nullptr;
    std::ifstream file(path, std::ios::binary);
    if (!file) return nullptr;
    return read(file, size, path);
}

std::shared_ptr<PcmTrack> WavReader::read(std::istream& in, uint64_t size,
                                          const std::filesystem::path& name) {
    try {
        auto track = PcmTrack::create(name);
        WavReader reader(in, size);
        if (!reader.walk(*track)) return nullptr;
        return track;
    } catch (const std::exception&) {
        // Loading reports every failure (an allocation that cannot be made included) as null.
        return nullptr;
    }
}

bool WavReader::walk(PcmTrack& track) {
    uint8_t header[12];
    if (fileSize < sizeof header || !in.read(reinterpret_cast<char*>(header), sizeof header)) return false;
    // "RIFF", the RIFF size (ignored: the file's own size bounds the walk), "WAVE".
    if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0) return false;
    offset = sizeof header;

    // Each pass consumes at least the 8-byte chunk header, so the walk always ends.
    while (fileSize - offset >= 8) {
        uint8_t chunk[8];
        if (!in.read(reinterpret_cast<char*>(chunk), sizeof chunk)) break;
        offset += sizeof chunk;
        const uint32_t size = le32(chunk + 4);
        const uint64_t left = fileSize - offset;

        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (!readFormat(size)) return false;
        } else if (std::memcmp(chunk, "PEAK", 4) == 0) {
            if (!readPeak(size)) return false;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // A recording cut short (or one that never wrote its size) keeps what is there.
            const uint64_t body = std::min<uint64_t>(size, left);
            if (!readData(track, body)) return false;
            if (body < size) break;
        } else if (std::memcmp(chunk, "fact", 4) == 0) {
            // Sample count of a compressed format: read and ignored.
            uint8_t fact[4];
            if (size != sizeof fact || !in.read(reinterpret_cast<char*>(fact), sizeof fact)) return false;
            offset += sizeof fact;
        } else {
            if (size > left) break;  // a chunk that runs past the end finishes the file
            in.seekg(static_cast<std::streamoff>(size), std::ios::cur);
            if (!in) break;
            offset += size;
        }

        // RIFF pads a chunk of odd size with one zero byte. Chunk identifiers never begin with
        // a zero byte, so a writer that left the pad out is read correctly as well.
        if (size % 2 == 1 && fileSize - offset >= 1) {
            const int next = in.peek();
            if (next == 0) {
                in.get();
                offset += 1;
            }
        }
    }
    return true;
}

bool WavReader::readFormat(uint32_t size) {
    // Only the plain 16-byte form: PCM (1) or IEEE float (3).
    uint8_t body[16];
    if (size != sizeof body || !in.read(reinterpret_cast<char*>(body), sizeof body)) return false;
    offset += sizeof body;
    formatTag = le16(body);
    channels = le16(body + 2);
    sampleRate = le32(body + 4);
    // The byte rate (body + 8) and block alignment (body + 12) follow from the rest: ignored.
    bitsPerSample = le16(body + 14);
    if (formatTag != kFormatPcm && formatTag != kFormatFloat) return false;
    // A track without channels or rate cannot be placed on the timeline or played.
    if (channels == 0 || channels > limits::kAudioMaxChannels) return false;
    if (sampleRate == 0 || sampleRate > limits::kAudioMaxSampleRate) return false;
    return true;
}

bool WavReader::readPeak(uint32_t size) {
    // Version and time stamp (both ignored), then per channel the peak value and its position.
    // The channel count comes from the "fmt " chunk read before.
    if (size != (static_cast<uint64_t>(channels) + 1) * 8) return false;
    uint8_t head[8];
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    for (uint16_t c = 0; c < channels; ++c) {
        uint8_t item[8];  // the value, then its position (ignored)
        if (!in.read(reinterpret_cast<char*>(item), sizeof item)) return false;
        const uint32_t bits = le32(item);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        if (value > peak) peak = value;  // false for NaN
    }
    offset += size;
    return true;
}

bool WavReader::readData(PcmTrack& track, uint64_t size) {
    // 16-bit PCM or 32-bit float only; a "data" chunk before any "fmt " chunk has neither.
    const bool pcm16 = formatTag == kFormatPcm && bitsPerSample == 16;
    const bool float32 = formatTag == kFormatFloat && bitsPerSample == 32;
    if (!pcm16 && !float32) return false;
    const uint64_t bytesPerSample = pcm16 ? 2 : 4;
    // Whole frames only.
    const uint64_t count = size / bytesPerSample / channels * channels;
    if (count > limits::kAudioMaxSamples) return false;

    if (float32 && peak == 0) peak = 1;  // without a PEAK chunk full scale is 1.0
    std::vector<int16_t> samples(count);
    if (pcm16 && std::endian::native == std::endian::little) {
        // Little-endian 16-bit samples are the file's bytes: read straight into their place.
        if (count > 0 && !in.read(reinterpret_cast<char*>(samples.data()),
                                  static_cast<std::streamsize>(count * bytesPerSample)))
            return false;
        return finishData(track, size, count * bytesPerSample, std::move(samples));
    }
    // Converted in blocks, so the file's bytes are never held twice.
    constexpr uint64_t kBlockSamples = 16384;
    uint8_t block[kBlockSamples * 4];
    for (uint64_t done = 0; done < count;) {
        const uint64_t n = std::min(kBlockSamples, count - done);
        if (!in.read(reinterpret_cast<char*>(block), static_cast<std::streamsize>(n * bytesPerSample))) {
            return false;
        }
        for (uint64_t i = 0; i < n; ++i) {
            if (pcm16) {
                samples[done + i] = static_cast<int16_t>(le16(&block[i * 2]));
            } else {
                const uint32_t bits = le32(&block[i * 4]);
                float x;
                std::memcpy(&x, &bits, sizeof x);
                samples[done + i] = floatToSample(x, peak);
            }
        }
        done += n;
    }
    return finishData(track, size, count * bytesPerSample, std::move(samples));
}

bool WavReader::finishData(PcmTrack& track, uint64_t size, uint64_t read, std::vector<int16_t>&& samples) {
    // Bytes of a partial frame at the end of the chunk.
    const uint64_t rest = size - read;
    if (rest > 0 && !in.seekg(static_cast<std::streamoff>(rest), std::ios::cur)) return false;
    offset += size;

    // A later "data" chunk replaces the samples of an earlier one.
    track.setSamples(channels, sampleRate, std::move(samples));
    return true;
}

}  // namespace marqo
