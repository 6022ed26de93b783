#include "audio/GrainPlan.h"

#include <algorithm>

namespace marqo {

GrainPlan GrainPlan::make(int64_t stretchedStart, int64_t sourcePosition, int64_t sourceFrames, int32_t speed,
                          int64_t grainFrames) {
    GrainPlan plan;
    plan.remake(stretchedStart, sourcePosition, sourceFrames, speed, grainFrames);
    return plan;
}

void GrainPlan::remake(int64_t stretchedStartIn, int64_t sourcePosition, int64_t sourceFrames, int32_t speed,
                       int64_t grainFramesIn) {
    grainFrames = grainFramesIn;
    hop = grainFrames / 2;
    stretchedStart = stretchedStartIn;
    grains.clear();

    const int64_t h = hop;
    const int64_t first = floorDiv(stretchedStart, h) * h - grainFrames;
    const int64_t sourceEnd = sourcePosition + sourceFrames;
    // The source start grows with every grain (speed >= 1), so the loop ends; a block of w
    // frames holds about w / h + 3 grains.
    for (int64_t stretched = first;; stretched += h) {
        const int64_t source = floorDiv(stretched * speed, 100);
        if (source >= sourceEnd) break;
        grains.push_back({stretched, source});
    }
}

void GrainPlan::render(const SourceFrames& source, int32_t* out, int64_t count) const {
    const int64_t g = grainFrames;
    const int64_t half = g / 2;
    const int64_t channels = source.channels;
    const int64_t blockEnd = stretchedStart + count;  // one past the block's last frame
    for (const Grain& grain : grains) {
        if (grain.stretchedStart < 0) continue;  // only grains that begin at or after 0 sound
        // Stretched frames b of this grain inside the block: start <= b <= start + g.
        const int64_t from = std::max(grain.stretchedStart, stretchedStart);
        const int64_t to = std::min(grain.stretchedStart + g, blockEnd - 1);
        for (int64_t b = from; b <= to; ++b) {
            const int64_t d = b - grain.stretchedStart;
            // Triangle: 0 at the grain's start, 1 in its middle, 0 at its end.
            const float weight = d < half ? static_cast<float>(d) / static_cast<float>(half)
                                          : static_cast<float>(g - d) / static_cast<float>(half);
            const int64_t dataFrame = grain.sourceStart + d - source.offsetFrames;
            if (dataFrame < 0 || dataFrame >= source.frames) continue;  // silence outside the data
            const int16_t* in = source.samples + dataFrame * channels;
            int32_t* o = out + (b - stretchedStart) * channels;
            for (int64_t c = 0; c < channels; ++c) {
                // Each contribution is truncated toward zero, as the sum of the window's parts.
                o[c] += static_cast<int32_t>(static_cast<float>(in[c]) * weight);
            }
        }
    }
}

}  // namespace marqo
