#pragma once
// One device buffer of the mixer: fixed memory for a block of output frames that is written to
// the sound device and stays untouched until the device returns it.
//
// Thread safety: none of its own; the mixer touches its buffers only under its mutex. While
// `inFlight` is set the device reads `data` from its own thread, so nothing may write to it.

#include <cstdint>
#include <vector>

namespace marqo {

class WaveBuffer {
  public:
    // Memory for `capacityFrames` frames of `frameBytes` bytes each.
    WaveBuffer(uint64_t capacityFrames, uint64_t frameBytes);

    WaveBuffer(const WaveBuffer&) = delete;
    WaveBuffer& operator=(const WaveBuffer&) = delete;

    // Byte length 0.
    void clear();
    // Stores the block's timeline span and copies as many of the frames as still fit; returns
    // the number of frames copied.
    uint64_t append(const int16_t* frames, uint64_t frameCount, int64_t start, int64_t end);

    const uint8_t* data() const { return memory.data(); }
    uint64_t byteLength() const { return length; }

    const uint64_t frameBytes;
    const uint64_t capacityFrames;
    // `currentSample` when the block was filled.
    int64_t blockStart = 0;
    // blockStart + the timeline frames the block covers: its frames x speed / 100.
    int64_t blockEnd = 0;
    // Written to the device and not yet returned, under the id `writeId`.
    bool inFlight = false;
    uint64_t writeId = 0;

  private:
    std::vector<uint8_t> memory;
    uint64_t length = 0;
};

}  // namespace marqo
