#pragma once
// The overlap-add time stretch: grains of g source frames, cut with a triangular window, laid
// on the stretched timeline every h = g / 2 frames. Inside a grain the source is read at its
// own rate (the pitch stays); from grain to grain the source moves by h x speed / 100 while the
// output moves by h, which changes the tempo. There is no search for a best-matching grain
// position.
//
// Positions are frames at the source's rate. Stretched frame x shows song position
// x x speed / 100; each grain reads the source from the song position of its own stretched
// start, so a grain is the same in every block that uses it and blocks join without a seam.
//
// Thread safety: a plan is made and used within one fill on one thread.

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

struct GrainPlan {
    int64_t grainFrames = 0;     // g
    int64_t hop = 0;             // h = g / 2
    int64_t stretchedStart = 0;  // f: the stretched frame of the block's first frame
    std::vector<Grain> grains;

    // The plan of a block whose first frame is stretched frame `stretchedStart` and whose audio
    // covers the source timeline from `sourcePosition` for `sourceFrames` frames. `speed` is at
    // least 1 and `grainFrames` at least 2. The first grain is the last one of the grid of
    // multiples of h that starts g or more before f; grains follow until one would start
    // reading at or after the end of the covered source.
    static GrainPlan make(int64_t stretchedStart, int64_t sourcePosition, int64_t sourceFrames, int32_t speed,
                          int64_t grainFrames);
    // The same plan made in place, keeping the memory of `grains` (a player reuses one plan for
    // every block, so its refills allocate nothing once the list has grown).
    void remake(int64_t stretchedStart, int64_t sourcePosition, int64_t sourceFrames, int32_t speed,
                int64_t grainFrames);

    // Adds the windowed grains for stretched frames f .. f + count - 1 to `out`
    // (count x source.channels values, interleaved). Grains that start before stretched frame 0
    // do not sound, so the output fades in from silence there.
    void render(const SourceFrames& source, int32_t* out, int64_t count) const;
};

// Division rounding toward minus infinity (the grain grid stays regular below zero).
inline int64_t floorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

}  // namespace marqo
