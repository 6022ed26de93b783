/*
 * Converts measure lengths and beats per minute to ticks per second and ticks back to
 * milliseconds, multiplying in 64 bits.
 */
#include "document/model/Tempo.h"

#include "document/model/TimeMath.h"

namespace marqo {

Tempo Tempo::fromMeasure(int32_t measureTicks, int64_t lenMs) {
    Tempo tempo;
    if (lenMs != 0) tempo.ticksPerSecond = static_cast<int32_t>(int64_t{measureTicks} * 1000 / lenMs);
    return tempo;
}

Tempo Tempo::fromBpm(int32_t bpm) {
    // 120 bpm gives 120 * 65536 / 60 = 131072.
    return Tempo{static_cast<int32_t>(int64_t{bpm} * timemath::kTicksPerQuarter / 60)};
}

int64_t Tempo::ticksToMs(int32_t ticks) const {
    if (ticksPerSecond == 0) return 0;
    return int64_t{ticks} * 1000 / ticksPerSecond;
}

}  // namespace marqo
