#pragma once
// Maps the device's count of bytes played to the song timeline. Every block written to the
// device spans a stretch of the output stream (bytes since the device opened) and a stretch of
// the song timeline (its source advance: frames x speed / 100). The position heard is the
// timeline point of the byte the device plays now, interpolated inside the block holding it, so
// it is right at any speed and whether the device reports a block done when it was played or
// (as ALSA does) when it entered the device's own buffer.
//
// Thread safety: none of its own; the mixer uses it under its mutex.

#include <array>
#include <cstddef>
#include <cstdint>

namespace marqo {

class PlayedBlocks {
  public:
    // Forgets every block; the stream starts again at byte 0 (a newly opened device).
    void reset();
    // Records the next block written: `bytes` long, covering timeline frames [start, end).
    void written(uint64_t bytes, int64_t start, int64_t end);
    // The timeline frame heard when the device has played `playedBytes`. Before the oldest block
    // remembered: its start; past the newest (the device ran dry): its end. 0 with no block.
    int64_t heardFrame(uint64_t playedBytes) const;

    // Bytes written since reset().
    uint64_t streamBytes() const { return streamEnd; }

  private:
    struct Span {
        uint64_t streamStart;
        uint64_t streamEnd;
        int64_t start;
        int64_t end;
    };
    // Enough to cover the device's own latency (ALSA keeps 100 ms) behind the two buffers in
    // flight, at any buffer time of 34 ms or more.
    static constexpr size_t kRemembered = 4;

    std::array<Span, kRemembered> spans{};  // a ring, oldest at `first`
    size_t first = 0;
    size_t count = 0;
    uint64_t streamEnd = 0;
};

}  // namespace marqo
