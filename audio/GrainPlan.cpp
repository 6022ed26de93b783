#include "audio/GrainPlan.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace marqo {
namespace {

// The coarse search runs on a mono copy decimated to about this rate: enough for the notes
// and chords that decide the alignment, an eighth of the work at 44.1 kHz.
constexpr int64_t kCoarseRate = 5512;

// A best candidate whose correlation with the target is below this share of both their levels
// does not resemble it (a click that cannot be repeated, silence before a click, noise): the
// grain is then placed by where its loudest part falls instead.
constexpr double kMinLikeness = 0.25;

// Grain chains further apart than this many grains are not bridged: the plan starts afresh.
constexpr int64_t kMaxBridgedGrains = 4;

// Four lanes at a time (one SSE register on x86-64, whatever the target offers elsewhere), two
// sums in flight; the correlations are most of the stretch's work.
typedef float Lanes __attribute__((vector_size(16)));

float dot(const float* a, const float* b, int64_t n) {
    Lanes s0 = {0, 0, 0, 0}, s1 = {0, 0, 0, 0};
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        Lanes a0, a1, b0, b1;
        std::memcpy(&a0, a + i, sizeof a0);
        std::memcpy(&a1, a + i + 4, sizeof a1);
        std::memcpy(&b0, b + i, sizeof b0);
        std::memcpy(&b1, b + i + 4, sizeof b1);
        s0 += a0 * b0;
        s1 += a1 * b1;
    }
    const Lanes s = s0 + s1;
    float sum = (s[0] + s[1]) + (s[2] + s[3]);
    for (; i < n; ++i) sum += a[i] * b[i];
    return sum;
}

// Mono mix (the channels' sum) of timeline frames from .. from + n - 1; silence outside the data.
void mixDown(const SourceFrames& source, int64_t from, int64_t n, float* out) {
    const int64_t channels = source.channels;
    const int64_t first = std::clamp<int64_t>(source.offsetFrames - from, 0, n);
    const int64_t last = std::clamp<int64_t>(source.offsetFrames + source.frames - from, first, n);
    std::fill(out, out + first, 0.0f);
    std::fill(out + last, out + n, 0.0f);
    if (first == last) return;
    const int16_t* in = source.samples + (from + first - source.offsetFrames) * channels;
    if (channels == 2) {
        for (int64_t i = first; i < last; ++i, in += 2) out[i] = static_cast<float>(in[0] + in[1]);
        return;
    }
    for (int64_t i = first; i < last; ++i, in += channels) {
        int32_t sum = 0;
        for (int64_t c = 0; c < channels; ++c) sum += in[c];
        out[i] = static_cast<float>(sum);
    }
}

// Sums of `factor` neighbouring values: a low-passed, decimated copy.
void decimate(const float* in, int64_t outCount, int64_t factor, float* out) {
    for (int64_t i = 0; i < outCount; ++i) {
        float sum = 0;
        for (int64_t j = 0; j < factor; ++j) sum += in[i * factor + j];
        out[i] = sum;
    }
}

// Sums of the mono mix over `factor` neighbouring frames from `from` on: the decimated copy read
// straight from the source.
void mixDecimated(const SourceFrames& source, int64_t from, int64_t outCount, int64_t factor, float* out) {
    const int64_t channels = source.channels;
    const int64_t run = factor * channels;
    for (int64_t i = 0; i < outCount; ++i) {
        const int64_t data = from + i * factor - source.offsetFrames;
        int32_t sum = 0;
        if (data >= 0 && data + factor <= source.frames) {
            const int16_t* in = source.samples + data * channels;
            for (int64_t k = 0; k < run; ++k) sum += in[k];
        } else {
            for (int64_t f = std::max<int64_t>(data, 0); f < std::min(data + factor, source.frames); ++f) {
                for (int64_t c = 0; c < channels; ++c) sum += source.samples[f * channels + c];
            }
        }
        out[i] = static_cast<float>(sum);
    }
}

// How well a candidate matches the target: their correlation over the candidate's level, so
// that loud and quiet candidates compete fairly; silent ones score 0.
double score(double correlation, double energy) {
    return energy > 1e-3 ? correlation / std::sqrt(energy) : 0.0;
}

}  // namespace

int64_t GrainPlan::nominalSource(int64_t stretchedStart, int32_t speed, int64_t grainFrames) {
    const int64_t half = grainFrames / 2;
    return floorDiv((stretchedStart + half) * speed, 100) - half;
}

void GrainPlan::restart() {
    grains_.clear();
}

void GrainPlan::plan(const SourceFrames& source, int64_t stretchedStart, int64_t count, int32_t speed,
                     int64_t grainFrames, int64_t sourceRate) {
    const int64_t decimation = std::max<int64_t>(1, sourceRate / kCoarseRate);
    // A multiple of the decimation, so that the coarse grid holds the nominal start itself.
    const int64_t seek = sourceRate * kSeekMs / 1000 / decimation * decimation;
    if (grainFrames != grainFrames_ || speed != speed_ || seek != seekFrames_ || decimation != decimation_) {
        grains_.clear();
        grainFrames_ = grainFrames;
        speed_ = speed;
        seekFrames_ = seek;
        decimation_ = decimation;
        const int64_t overlap = grainFrames - grainFrames / 2;
        coarseTarget_.assign(static_cast<size_t>(overlap / decimation + 1), 0.0f);
        coarseRegion_.assign(static_cast<size_t>((2 * seek + grainFrames) / decimation + 1), 0.0f);
        fineTarget_.assign(static_cast<size_t>(overlap), 0.0f);
        fineRegion_.assign(static_cast<size_t>(2 * seek + grainFrames + 2 * decimation), 0.0f);
        // Triangle: 0 at the grain's start, 1 in its middle, 0 at its end (g + 1 points).
        const int64_t half = grainFrames / 2;
        window_.resize(static_cast<size_t>(grainFrames + 1));
        for (int64_t d = 0; d <= grainFrames; ++d) {
            window_[static_cast<size_t>(d)] =
                d < half ? static_cast<float>(d) / static_cast<float>(half)
                         : static_cast<float>(grainFrames - d) / static_cast<float>(half);
        }
    }
    stretchedStart_ = stretchedStart;
    const int64_t g = grainFrames;
    const int64_t h = g / 2;

    // The first grid grain that sounds in the block (it ends after the block's first frame).
    const int64_t firstNeeded = floorDiv(stretchedStart - g, h) * h + h;
    if (!grains_.empty() && (grains_.front().stretchedStart > firstNeeded ||
                             grains_.back().stretchedStart + kMaxBridgedGrains * g < firstNeeded)) {
        grains_.clear();
    }
    // Grains that end before the block are dropped; the last one stays as the chain's link.
    if (!grains_.empty()) {
        auto keep = std::find_if(grains_.begin(), grains_.end(),
                                 [&](const Grain& grain) { return grain.stretchedStart >= firstNeeded; });
        if (keep == grains_.end()) --keep;
        grains_.erase(grains_.begin(), keep);
    }

    // A new chain starts one grain early, at its nominal start, so that every grain that sounds
    // is aligned to the one before it.
    int64_t next = grains_.empty() ? firstNeeded - h : grains_.back().stretchedStart + h;
    const int64_t sourceEnd = source.offsetFrames + source.frames;
    for (; next < stretchedStart + count; next += h) {
        const int64_t nominal = nominalSource(next, speed, g);
        if (nominal >= sourceEnd) break;
        const int64_t start =
            grains_.empty() ? nominal : align(source, grains_.back().sourceStart + h, nominal);
        grains_.push_back({next, start});
    }
}

int64_t GrainPlan::align(const SourceFrames& source, int64_t target, int64_t nominal) {
    const int64_t g = grainFrames_;
    const int64_t overlap = g - g / 2;
    const int64_t seek = seekFrames_;
    const int64_t d = decimation_;
    if (seek == 0) return nominal;

    // The target at the full rate; the candidates are read as each search needs them.
    mixDown(source, target, overlap, fineTarget_.data());
    const float* wanted = fineTarget_.data();

    // Among equal candidates the one nearest the nominal start wins (silence, a constant).
    struct Best {
        int64_t offset = 0;
        double value = 0;
        bool any = false;
        void consider(int64_t candidate, double candidateValue) {
            if (!any || candidateValue > value ||
                (candidateValue == value && std::abs(candidate) < std::abs(offset))) {
                offset = candidate;
                value = candidateValue;
                any = true;
            }
        }
    };
    // No match: the grain is placed so that what it reads is loudest under the middle of its
    // window, where a transient is heard at full weight instead of on a window's edge.
    auto loudestInTheMiddle = [&](const float* values, int64_t candidates, int64_t step) {
        const int64_t length = g / step;
        const double half = static_cast<double>(g / 2);
        Best best;
        for (int64_t m = 0; m < candidates; ++m) {
            double weighted = 0;
            for (int64_t q = 0; q < length; ++q) {
                const double at = static_cast<double>(q * step) + 0.5 * static_cast<double>(step);
                const double weight = at < half ? at / half : (static_cast<double>(g) - at) / half;
                weighted += weight * values[m + q] * values[m + q];
            }
            best.consider(-seek + m * step, weighted);
        }
        return nominal + best.offset;
    };

    Best best;
    int64_t fineFrom = -seek;
    int64_t fineTo = seek;
    const int64_t coarseLength = overlap / d;
    const bool coarseFirst = d > 1 && coarseLength >= 4;
    if (coarseFirst) {
        const int64_t candidates = 2 * seek / d + 1;
        decimate(wanted, coarseLength, d, coarseTarget_.data());
        mixDecimated(source, nominal - seek, candidates - 1 + g / d, d, coarseRegion_.data());
        const float* coarse = coarseRegion_.data();
        double energy = dot(coarse, coarse, coarseLength);
        for (int64_t m = 0; m < candidates; ++m) {
            if (m > 0) {
                const double leaving = coarse[m - 1];
                const double entering = coarse[m - 1 + coarseLength];
                energy += entering * entering - leaving * leaving;
            }
            best.consider(-seek + m * d, score(dot(coarseTarget_.data(), coarse + m, coarseLength), energy));
        }
        const double targetEnergy = dot(coarseTarget_.data(), coarseTarget_.data(), coarseLength);
        if (best.value < kMinLikeness * std::sqrt(targetEnergy) || targetEnergy < 1e-3)
            return loudestInTheMiddle(coarse, candidates, d);
        // The coarse grid steps by d frames: the best start at the full rate lies within about
        // half a step of the coarse best.
        fineFrom = std::max(-seek, best.offset - d / 2 - 1);
        fineTo = std::min(seek, best.offset + d / 2 + 1);
        best = Best{};
    }
    // Full rate over what the fine search reads (every frame of every candidate grain when
    // there was no coarse search, for the placement by loudness below).
    const int64_t regionFrames = coarseFirst ? fineTo - fineFrom + overlap : 2 * seek + g;
    mixDown(source, nominal + fineFrom, regionFrames, fineRegion_.data());
    const float* region = fineRegion_.data();  // region[i]: frame nominal + fineFrom + i
    double energy = dot(region, region, overlap);
    for (int64_t offset = fineFrom; offset <= fineTo; ++offset) {
        const float* candidate = region + (offset - fineFrom);
        if (offset > fineFrom)
            energy += candidate[overlap - 1] * candidate[overlap - 1] - candidate[-1] * candidate[-1];
        best.consider(offset, score(dot(wanted, candidate, overlap), energy));
    }
    if (!coarseFirst) {
        const double targetEnergy = dot(wanted, wanted, overlap);
        if (best.value < kMinLikeness * std::sqrt(targetEnergy) || targetEnergy < 1e-3)
            return loudestInTheMiddle(region, 2 * seek + 1, 1);
    }
    return nominal + best.offset;
}

void GrainPlan::render(const SourceFrames& source, int32_t* out, int64_t count) const {
    const int64_t g = grainFrames_;
    const int64_t channels = source.channels;
    const int64_t blockEnd = stretchedStart_ + count;  // one past the block's last frame
    const float* window = window_.data();
    for (const Grain& grain : grains_) {
        if (grain.stretchedStart < 0) continue;  // only grains that begin at or after 0 sound
        // Offsets d of this grain inside the block (start <= b <= start + g) whose source frame
        // lies in the data; the rest is silence.
        int64_t from = std::max(grain.stretchedStart, stretchedStart_) - grain.stretchedStart;
        int64_t to = std::min(grain.stretchedStart + g, blockEnd - 1) - grain.stretchedStart;
        const int64_t dataStart = grain.sourceStart - source.offsetFrames;
        from = std::max(from, -dataStart);
        to = std::min(to, source.frames - 1 - dataStart);
        const int16_t* in = source.samples + (dataStart + from) * channels;
        int32_t* o = out + (grain.stretchedStart + from - stretchedStart_) * channels;
        // Each contribution is truncated toward zero, as the sum of the window's parts.
        if (channels == 2) {
            for (int64_t d = from; d <= to; ++d, in += 2, o += 2) {
                o[0] += static_cast<int32_t>(static_cast<float>(in[0]) * window[d]);
                o[1] += static_cast<int32_t>(static_cast<float>(in[1]) * window[d]);
            }
            continue;
        }
        for (int64_t d = from; d <= to; ++d, in += channels, o += channels) {
            for (int64_t c = 0; c < channels; ++c)
                o[c] += static_cast<int32_t>(static_cast<float>(in[c]) * window[d]);
        }
    }
}

}  // namespace marqo
