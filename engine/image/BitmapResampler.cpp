/*
 * Scales an image by averaging, for each output pixel, the source rectangle it covers. Column
 * spans are the same for every output row, so they are computed once, while row spans are computed
 * row by row. A source pixel counts with the product of its row share and its column share.
 */
#include "engine/image/BitmapResampler.h"

#include <cmath>

namespace marqo {
namespace {

struct Weight {
    int64_t index;
    float weight;
};

// The source pixels that the span [a, b) covers, with the share of each.
std::vector<Weight> spanWeights(float a, float b) {
    // The span [1.5, 3.25) gives pixel 1 a share of 0.5, pixel 2 a share of 1 and pixel 3 a share
    // of 0.25. A span strictly inside one pixel, as when enlarging, may list that pixel twice; the
    // caller's division by the summed weights cancels the excess.
    std::vector<Weight> weights;
    const float floorA = std::floor(a);
    if (a != floorA) weights.push_back({static_cast<int64_t>(floorA), 1.0f - (a - floorA)});
    const float floorB = std::floor(b);
    // Counted in integers: past 2^24 a float no longer steps by one.
    const auto last = static_cast<int64_t>(floorB);
    for (auto n = static_cast<int64_t>(std::ceil(a)); n < last; ++n) weights.push_back({n, 1.0f});
    if (b != floorB) weights.push_back({static_cast<int64_t>(floorB), b - floorB});
    return weights;
}

}  // namespace

// Keeps a reference to `source`, so the vector must outlive the resampler.
BitmapResampler::BitmapResampler(uint64_t srcWidth, uint64_t srcHeight, const std::vector<uint8_t>& source)
    : source_(source), srcWidth_(srcWidth), srcHeight_(srcHeight) {}

std::vector<uint8_t> BitmapResampler::resample(uint64_t outWidth, uint64_t outHeight) {
    outWidth_ = outWidth;
    outHeight_ = outHeight;
    output_.assign(outWidth * outHeight * 4, 0);
    // A source shorter than its stated size leaves the output at the requested size, all zero.
    if (outWidth > 0 && outHeight > 0 && source_.size() >= srcWidth_ * srcHeight_ * 4) {
        const float fy = static_cast<float>(srcHeight_) / static_cast<float>(outHeight);
        const float fx = static_cast<float>(srcWidth_) / static_cast<float>(outWidth);
        std::vector<std::vector<Weight>> columns(outWidth);
        for (uint64_t j = 0; j < outWidth; ++j) columns[j] = spanWeights(j * fx, (j + 1) * fx);
        for (uint64_t i = 0; i < outHeight; ++i) {
            const std::vector<Weight> rows = spanWeights(i * fy, (i + 1) * fy);
            for (uint64_t j = 0; j < outWidth; ++j) {
                for (int k = 0; k < 4; ++k) {
                    float sum = 0.0f;
                    float total = 0.0f;
                    for (const Weight& r : rows) {
                        // Float rounding can carry the last span slightly past the edge, so
                        // indices outside the source are dropped.
                        if (r.index < 0 || static_cast<uint64_t>(r.index) >= srcHeight_) continue;
                        for (const Weight& c : columns[j]) {
                            if (c.index < 0 || static_cast<uint64_t>(c.index) >= srcWidth_) continue;
                            const float w = r.weight * c.weight;
                            sum += w;
                            total +=
                                source_[(static_cast<uint64_t>(r.index) * srcWidth_ + c.index) * 4 + k] * w;
                        }
                    }
                    // The division makes up for dropped pixels too. The cast truncates: 127.9
                    // becomes 127.
                    output_[(i * outWidth + j) * 4 + k] = sum > 0.0f ? static_cast<uint8_t>(total / sum) : 0;
                }
            }
        }
    }
    outWidth_ = 0;
    outHeight_ = 0;
    // The explicit move is needed, as returning a member would otherwise copy it.
    return std::move(output_);
}

}  // namespace marqo
