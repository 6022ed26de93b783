/*
 * Turns a beat's code, dots and tuplet into ticks, in that order, and flags each input it had to
 * override. The sum runs in 64 bits and is capped before it is narrowed to int32.
 */
#include "import/tab/BeatDuration.h"

#include "document/model/TimeMath.h"
#include "foundation/base/Limits.h"

#include <algorithm>

namespace marqo {

BeatLength beatDurationTicks(const gpdoc::Beat& beat) {
    BeatLength result;
    const int32_t code = std::clamp(beat.duration, kMinDurationCode, kMaxDurationCode);
    result.codeClamped = code != beat.duration;
    constexpr int64_t kQuarter = timemath::kTicksPerQuarter;
    // The sign picks the shift direction, since a negative shift count is undefined: -2 gives
    // 262144, 5 gives 2048.
    const int64_t base = code >= 0 ? (kQuarter >> code) : (kQuarter << -code);

    int64_t value = base;
    int64_t half = base;
    // Each dot adds half of the previous addition; once that is 0 further dots add nothing.
    for (int32_t dot = 0; dot < beat.dots && half > 0; ++dot) {
        half /= 2;
        value += half;
    }

    int64_t ticks = value;
    if (beat.tuplet) {
        if (beat.tuplet->enters > 0 && beat.tuplet->times > 0) {
            // Multiplying first loses less to rounding: a dotted eighth of 49152 with enters 3 and
            // times 2 gives 32768.
            ticks = int64_t{beat.tuplet->times} * value / beat.tuplet->enters;
        } else {
            result.tupletIgnored = true;
        }
    }
    if (ticks > limits::kImportMaxBeatTicks) {
        ticks = limits::kImportMaxBeatTicks;
        result.lengthClamped = true;
    }
    result.ticks = static_cast<int32_t>(ticks);
    return result;
}

}  // namespace marqo
