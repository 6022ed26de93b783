/*
 * Packs frames end to end into memory allocated once, cutting off whatever exceeds the capacity.
 */
#include "audio/WaveBuffer.h"

#include <algorithm>
#include <cstring>

namespace marqo {

WaveBuffer::WaveBuffer(uint64_t capacityFrames, uint64_t frameBytes)
    : frameBytes(frameBytes), capacityFrames(capacityFrames), memory(capacityFrames * frameBytes) {}

void WaveBuffer::clear() {
    // The old bytes and the span stay until the next append.
    length = 0;
}

uint64_t WaveBuffer::append(const int16_t* frames, uint64_t frameCount, int64_t start, int64_t end) {
    // The span is replaced even when no frame fits.
    blockStart = start;
    blockEnd = end;
    // With 1000 of 1024 frames held, appending 100 copies only 24.
    const uint64_t room = capacityFrames - length / frameBytes;
    const uint64_t copied = std::min(frameCount, room);
    // The samples are 16-bit little-endian, as the device takes them.
    std::memcpy(memory.data() + length, frames, copied * frameBytes);
    length += copied * frameBytes;
    return copied;
}

}  // namespace marqo
