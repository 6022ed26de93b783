/*
 * Allocates zeroed sample blocks through a checked factory, then clears them or sums one into
 * another in place, never resizing the samples.
 */
#include "audio/DataBuffer.h"

#include <algorithm>
#include <stdexcept>

namespace marqo {

std::shared_ptr<DataBuffer> DataBuffer::create(int32_t sampleRate, int32_t channels, int64_t frames,
                                               int32_t bitsPerSample) {
    if (sampleRate < 1 || channels < 1 || frames < 0) {
        throw std::invalid_argument("DataBuffer needs a rate, a channel and no negative length");
    }
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<DataBuffer>(new DataBuffer(sampleRate, channels, frames, bitsPerSample));
}

DataBuffer::DataBuffer(int32_t sampleRate, int32_t channels, int64_t frames, int32_t bitsPerSample)
    : sampleRate(sampleRate),
      channels(channels),
      frames(frames),
      bitsPerSample(bitsPerSample),
      samples(static_cast<size_t>(frames) * static_cast<size_t>(channels), 0) {}

void DataBuffer::zero() {
    std::fill(samples.begin(), samples.end(), int16_t{0});
}

void DataBuffer::mixAdd(const DataBuffer& other) {
    // Samples pair up by index alone; rate and channel count are not compared.
    const size_t n = std::min(samples.size(), other.samples.size());
    for (size_t i = 0; i < n; ++i) {
        // Widened before adding, so 30000 + 10000 reaches the clamp as 40000 and is stored as
        // 32767.
        samples[i] = saturateToSample(int32_t{samples[i]} + int32_t{other.samples[i]});
    }
}

}  // namespace marqo
