// Beat lengths in ticks from duration codes, dots and tuplets, and the mends of bad values.

#include "import/tab/BeatDuration.h"

#include "foundation/base/Limits.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Table-driven test of marqo::beatDurationTicks. Each row holds the fields of one beat, the
// expected ticks and the three flags that tell which bad value was mended. The loop builds a beat
// from the row, converts it and compares all four results, so a mend that gives the right length
// but the wrong flag still fails. A quarter is 65536 ticks, and each step of the duration code
// halves or doubles that.
struct Case {
    const char* name;
    int duration;
    int dots;
    // The length is multiplied by the second number and divided by the first, with the fraction
    // dropped: a quarter under {3, 2} is 65536 * 2 / 3 = 43690.
    std::optional<gpdoc::Tuplet> tuplet;
    int32_t ticks;
    bool codeClamped;
    // Set when either number of the tuplet is zero or negative; the beat then keeps its plain
    // length.
    bool tupletIgnored;
    bool lengthClamped;
};

TEST(BeatDuration, LengthsAndMends) {
    // Every dot adds half of what was added before: a double-dotted half is 131072 + 65536 + 32768
    // = 229376. For a quarter the additions run down to 1 tick, so a million dots stop at 131071.
    const Case cases[] = {
        {"whole", -2, 0, std::nullopt, 262144, false, false, false},
        {"half", -1, 0, std::nullopt, 131072, false, false, false},
        {"quarter", 0, 0, std::nullopt, 65536, false, false, false},
        {"dotted eighth", 1, 1, std::nullopt, 49152, false, false, false},
        {"double-dotted half", -1, 2, std::nullopt, 229376, false, false, false},
        {"quarter triplet", 0, 0, gpdoc::Tuplet{3, 2}, 43690, false, false, false},
        {"eighth quintuplet", 1, 0, gpdoc::Tuplet{5, 4}, 26214, false, false, false},
        {"128th", 5, 0, std::nullopt, 2048, false, false, false},
        {"code above 128th clamps", 9, 0, std::nullopt, 2048, true, false, false},
        {"code below whole clamps", -7, 0, std::nullopt, 262144, true, false, false},
        {"many dots stop adding", 0, 1000000, std::nullopt, 131071, false, false, false},
        {"negative dots add nothing", 0, -3, std::nullopt, 65536, false, false, false},
        {"tuplet with zero enters", 0, 0, gpdoc::Tuplet{0, 2}, 65536, false, true, false},
        {"tuplet with negative times", 0, 0, gpdoc::Tuplet{3, -2}, 65536, false, true, false},
        {"tuplet far too long", -2, 2, gpdoc::Tuplet{1, 2147483647}, marqo::limits::kImportMaxBeatTicks,
         false, false, true},
        {"tuplet shorter than a tick", 5, 0, gpdoc::Tuplet{100000, 1}, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh beat for every row, so no tuplet or dots carry over from the row before.
        gpdoc::Beat beat;
        beat.duration = c.duration;
        beat.dots = c.dots;
        beat.tuplet = c.tuplet;
        const marqo::BeatLength length = marqo::beatDurationTicks(beat);
        EXPECT_EQ(length.ticks, c.ticks);
        EXPECT_EQ(length.codeClamped, c.codeClamped);
        EXPECT_EQ(length.tupletIgnored, c.tupletIgnored);
        EXPECT_EQ(length.lengthClamped, c.lengthClamped);
    }
}

}  // namespace
