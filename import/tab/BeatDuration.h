#pragma once
// The length of a Guitar Pro beat in ticks (65536 per quarter note), from its duration code,
// dots and tuplet, with what had to be mended on the way.

#include "import/gpdoc/GPDocument.h"

#include <cstdint>

namespace marqo {

struct BeatLength {
    int32_t ticks = 0;
    bool codeClamped = false;    // the code lay outside kMinDurationCode..kMaxDurationCode
    bool tupletIgnored = false;  // the tuplet's enters or times was 0 or less
    bool lengthClamped = false;  // longer than limits::kImportMaxBeatTicks
};

// Whole note and 128th note: the codes the readers give.
inline constexpr int32_t kMinDurationCode = -2;
inline constexpr int32_t kMaxDurationCode = 5;

// base = 65536 >> code (65536 << -code for a negative code); every dot adds half of the previous
// addition; a tuplet scales by times / enters (integer division).
BeatLength beatDurationTicks(const gpdoc::Beat& beat);

}  // namespace marqo
