#pragma once
// A tempo as ticks per second (65536 ticks per quarter note), used while importing to give each
// measure header its length in milliseconds.

#include <cstdint>

namespace marqo {

struct Tempo {
    // The tempo at which `measureTicks` last `lenMs`: (measureTicks * 1000) / lenMs, truncating.
    // A measure of no length has no tempo: the result is 0.
    static Tempo fromMeasure(int32_t measureTicks, int64_t lenMs);

    // The tempo of `bpm` quarter notes per minute: bpm * kTicksPerQuarter / 60, truncating.
    static Tempo fromBpm(int32_t bpm);

    // (ticks * 1000) / ticksPerSecond, truncating; 0 for a tempo of 0.
    int64_t ticksToMs(int32_t ticks) const;

    int32_t ticksPerSecond = 0;
};

}  // namespace marqo
