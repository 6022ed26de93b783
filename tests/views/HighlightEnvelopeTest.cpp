// The light envelope of the 3D fretboard and the note brightness ramp.

#include <gtest/gtest.h>

#include "views/HighlightEnvelope.h"

namespace marqo {
namespace {

HighlightEnvelope envelope(int64_t extinguishMs = 1000) {
    HighlightEnvelope e;
    e.init({0.2F, 1.0F}, {1000, 2000}, extinguishMs);
    return e;
}

TEST(HighlightEnvelopeTest, HighlightRaisesByDistanceAndNeverLowers) {
    struct Case {
        int64_t distance;
        bool raised;
        float light;
    };
    const Case cases[] = {
        {-50, true, 1.0F},    // sounding
        {0, true, 1.0F},      // struck now
        {999, true, 1.0F},    // nearer than the full-light distance
        {1000, true, 1.0F},   // at it
        {1500, true, 0.6F},   // half way
        {2000, false, 0.2F},  // at the far distance: nothing, but the time is taken
        {5000, false, 0.2F},
    };
    for (const Case& c : cases) {
        auto e = envelope();
        EXPECT_EQ(e.highlight(700, c.distance), c.raised) << c.distance;
        EXPECT_FLOAT_EQ(e.light, c.light) << c.distance;
        EXPECT_EQ(e.lastHighlightMs, 700) << c.distance;
    }
    auto e = envelope();
    e.highlight(0, 1500);
    EXPECT_FALSE(e.highlight(10, 1800));
    EXPECT_FLOAT_EQ(e.light, 0.6F);
}

TEST(HighlightEnvelopeTest, FadeFollowsTheLineFromTheLatestHighlight) {
    struct Case {
        float raisedTo;  // distance giving it
        int64_t distance;
        int64_t extinguishMs;
        int64_t later;  // update at T + later
        bool changed;
        float light;
    };
    const Case cases[] = {
        {1.0F, 0, 1000, 500, true, 0.6F},      // midpoint
        {1.0F, 0, 1000, 1001, true, 0.2F},     // past the fade time
        {1.0F, 0, 1000, 0, false, 1.0F},       // same frame
        {0.6F, 1500, 1000, 400, false, 0.6F},  // the line still above a partial light
        {0.6F, 1500, 1000, 501, true, 0.5992F},
        {1.0F, 0, 0, 0, false, 1.0F},  // no fade time: elapsed 0 keeps it
        {1.0F, 0, 0, 1, true, 0.2F},   // and anything later rests at once
    };
    for (const Case& c : cases) {
        auto e = envelope(c.extinguishMs);
        const int64_t t = 10000;
        e.highlight(t, c.distance);
        ASSERT_FLOAT_EQ(e.light, c.raisedTo);
        EXPECT_EQ(e.update(t + c.later), c.changed) << c.later;
        EXPECT_NEAR(e.light, c.light, 1e-4) << c.later;
    }
}

TEST(HighlightEnvelopeTest, TimeGoingBackResetsEvenAtRest) {
    auto e = envelope();
    e.highlight(5000, 3000);  // too far: light stays at rest, time taken
    EXPECT_TRUE(e.update(4000));
    EXPECT_FLOAT_EQ(e.light, 0.2F);
    EXPECT_EQ(e.lastHighlightMs, 0);
    EXPECT_FALSE(e.update(4000));  // at rest nothing changes

    e.highlight(6000, 0);
    EXPECT_TRUE(e.update(5999));
    EXPECT_FLOAT_EQ(e.light, 0.2F);
}

TEST(HighlightEnvelopeTest, EqualDistancesNeverDivide) {
    HighlightEnvelope e;
    e.init({0.1F, 0.9F}, {500, 500}, 100);
    EXPECT_TRUE(e.highlight(0, 499));
    EXPECT_FLOAT_EQ(e.light, 0.9F);
    e.init({0.1F, 0.9F}, {500, 500}, 100);
    EXPECT_FALSE(e.highlight(0, 500));
    EXPECT_FLOAT_EQ(e.light, 0.1F);
}

TEST(HighlightEnvelopeTest, NoteBrightnessRampsOverAttackAndRelease) {
    struct Case {
        int64_t now, attack, release;
        float brightness;
    };
    const Case cases[] = {
        {0, 100, 200, 0.5F},    {50, 100, 200, 0.75F},  {100, 100, 200, 1.0F}, {800, 100, 200, 1.0F},
        {900, 100, 200, 0.75F}, {1000, 100, 200, 0.5F}, {0, 0, 200, 1.0F},  // no attack: full at once
        {1000, 0, 0, 1.0F},                                                 // neither side
        {0, -5, -5, 1.0F},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(noteBrightness(0, 1000, c.now, c.attack, c.release), c.brightness)
            << c.now << " attack " << c.attack;
}

}  // namespace
}  // namespace marqo
