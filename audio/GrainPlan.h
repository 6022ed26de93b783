#pragma once
// The time stretch: grains of g source frames, cut with a triangular window, laid on the
// stretched timeline every h = g / 2 frames. Inside a grain the source is read at its own rate
// (the pitch stays); from grain to grain the source moves by h x speed / 100 while the output
// moves by h, which changes the tempo.
//
// Positions are frames at the source's rate; stretched frame x shows song position
// x x speed / 100. Each grain's nominal source start puts its centre on the song position of
// its own centre, so what is heard sits on the timeline whatever the speed. The grain may then
// move inside a seek window of +-kSeekMs to the start whose samples best continue the previous
// grain's overlapping part (cross-correlation of a mono mix, coarse on a decimated copy, then
// fine at the full rate): neighbouring grains meet in phase, so tones keep their pitch and
// clicks their level. One offset serves all channels, so the stereo image stays.
//
// The plan keeps its grains from block to block: a block that continues the previous one reuses
// the grains reaching into it and aligns new ones to the last, so a block boundary changes
// nothing. `restart` forgets them (a new position, speed or playback).
//
// Thread safety: none of its own; a player uses its plan under its fill lock.

#include <cstdint>
#include <vector>

namespace marqo {

// Interleaved source frames placed on a timeline: timeline frame t holds data frame
// t - offsetFrames; frames outside the data read as silence.
struct SourceFrames {
    const int16_t* samples = nullptr;
    int64_t frames = 0;
    int64_t channels = 0;
    int64_t offsetFrames = 0;
};

struct Grain {
    int64_t stretchedStart;
    int64_t sourceStart;
};

class GrainPlan {
  public:
    // Half the seek window. Its width (30 ms) holds a whole period of every note down to 33 Hz
    // (a bass's low E is 41 Hz), so some start in it meets the previous grain in phase; much
    // more would move what is heard noticeably off the beat.
    static constexpr int64_t kSeekMs = 15;

    // The nominal source start of the grain at `stretchedStart`: its centre reads the song
    // position of its centre.
    static int64_t nominalSource(int64_t stretchedStart, int32_t speed, int64_t grainFrames);

    // Forgets the grains; the next block starts a new chain.
    void restart();

    // Plans the block whose first frame is stretched frame `stretchedStart` and which needs
    // `count` frames: every grid grain (multiples of h) that sounds in it, until one would start
    // reading at or after the source's end. `speed` is at least 1, `grainFrames` at least 2,
    // `sourceRate` the source's frames per second (for the seek window). Unless the block
    // continues the last one planned (same speed and grain, grains already reaching it),
    // the chain starts afresh with its first grain at its nominal start.
    void plan(const SourceFrames& source, int64_t stretchedStart, int64_t count, int32_t speed,
              int64_t grainFrames, int64_t sourceRate);

    // Adds the windowed grains for stretched frames f .. f + count - 1 of the last plan to `out`
    // (count x source.channels values, interleaved). Grains that start before stretched frame 0
    // do not sound, so the output fades in from silence there.
    void render(const SourceFrames& source, int32_t* out, int64_t count) const;

    const std::vector<Grain>& grains() const { return grains_; }
    int64_t hop() const { return grainFrames_ / 2; }

  private:
    // The start near `nominal` (within the seek window) whose overlapping part best matches the
    // source from `target` on.
    int64_t align(const SourceFrames& source, int64_t target, int64_t nominal);

    int64_t grainFrames_ = 0;
    int32_t speed_ = 0;
    int64_t seekFrames_ = 0;
    int64_t decimation_ = 1;
    int64_t stretchedStart_ = 0;
    std::vector<Grain> grains_;
    // The window's weight at each offset 0 .. g of a grain.
    std::vector<float> window_;
    // Scratch of the alignment, sized when the grain length or rate changes.
    std::vector<float> coarseTarget_, coarseRegion_, fineTarget_, fineRegion_;
};

// Division rounding toward minus infinity (the grain grid stays regular below zero).
inline int64_t floorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

}  // namespace marqo
