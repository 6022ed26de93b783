#pragma once
// A block of signed 16-bit interleaved PCM: the unit between the players and the mixer.
//
// Thread safety: none of its own; a block belongs to one refill at a time (the mixer's pool
// hands it out under its lock).

#include <cstdint>
#include <memory>
#include <vector>

namespace marqo {

class DataBuffer {
  public:
    // `channels` x `frames` samples, all zero. Throws std::invalid_argument for fewer than one
    // channel, a rate below one or a negative frame count.
    static std::shared_ptr<DataBuffer> create(int32_t sampleRate, int32_t channels, int64_t frames,
                                              int32_t bitsPerSample);

    void zero();

    // Adds the other block's samples to this one's, saturating at the 16-bit limits (a sum that
    // wrapped around would be a loud click). Only the samples both blocks hold are added.
    void mixAdd(const DataBuffer& other);

    int32_t sampleRate;
    int32_t channels;
    int64_t frames;
    int32_t bitsPerSample;
    std::vector<int16_t> samples;

  private:
    DataBuffer(int32_t sampleRate, int32_t channels, int64_t frames, int32_t bitsPerSample);
};

// The sum clamped to [-32768, 32767].
inline int16_t saturateToSample(int64_t value) {
    if (value > INT16_MAX) return INT16_MAX;
    if (value < INT16_MIN) return INT16_MIN;
    return static_cast<int16_t>(value);
}

}  // namespace marqo
