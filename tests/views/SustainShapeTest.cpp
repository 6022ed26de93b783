// The sustain trail's shape and segment count.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/document/model/ModelBuilders.h"
#include "views/SustainShape.h"

namespace marqo {
namespace {

using testing::appendEvent;
using testing::appendNote;
using testing::makeDocument;

// A plain trail of one untied 1000 ms note. The two chain lists run in parallel, one entry per
// note, and each test switches on just the effect it checks.
SustainShape shape(float length, float halfSize) {
    SustainShape s;
    s.sustainLength = length;
    s.halfSize = halfSize;
    s.chainRemainingMs = {1000};
    s.chainVibrato = {false};
    return s;
}

TEST(SustainShapeTest, ShapeAtTrailDistances) {
    const float h = 0.4F;
    // The quarter points of a 4.8 long trail. offset takes the fraction t, while the waves depend
    // on the distance d.
    const float ds[] = {0, 1.2F, 2.4F, 3.6F, 4.8F};
    const float tremolo[] = {0, h, 0, -h, 0};  // a triangle of period 4.8 and amplitude h
    for (int i = 0; i < 5; ++i) {
        const float d = ds[i];
        const float t = d / 4.8F;

        auto trem = shape(4.8F, h);
        trem.tremolo = true;
        // The second component carries tremolo and slide, the first vibrato and bend; the flag
        // decides whether tremolo is added.
        EXPECT_NEAR(trem.offset(t, true).second, tremolo[i], 1e-5) << "tremolo at " << d;
        EXPECT_FLOAT_EQ(trem.offset(t, false).second, 0.0F) << "tremolo left out at " << d;

        auto vib = shape(4.8F, h);
        vib.chainVibrato = {true};
        EXPECT_NEAR(vib.offset(t, false).first, std::sin(d * 0.5F) * h * 0.5F, 1e-6) << "vibrato at " << d;

        auto slide = shape(4.8F, h);
        slide.slideDx = -3.0F;
        EXPECT_NEAR(slide.offset(t, false).second, -3.0F * t, 1e-6) << "slide at " << d;

        auto bent = shape(4.8F, h);
        bent.bend = std::vector<BendPoint>{{0.0F, 0.5F, false}, {0.5F, 1.0F, false}, {0.75F, 1.0F, true}};
        // The bend rises from 0.5 to 1 over the first half and then holds. At t = 0.25 the value
        // is 0.75 and the offset 0.4 x 0.75 x 2 = 0.6.
        const float value = t <= 0.5F ? 0.5F + t : 1.0F;
        const float wave = t >= 0.75F ? std::sin(d * 0.5F) * h * 0.5F : 0.0F;  // from the last point on
        EXPECT_NEAR(bent.offset(t, false).first, h * value * 2 + wave, 1e-5) << "bend at " << d;
    }
}

TEST(SustainShapeTest, NothingBeforeTheStartOrOnAnEmptyTrail) {
    auto s = shape(4.8F, 0.4F);
    // With a slide set, a zero result has to come from the guards: at t = 0.5 a normal trail would
    // give 1.
    s.slideDx = 2.0F;
    EXPECT_EQ(s.offset(-0.1F, true), std::make_pair(0.0F, 0.0F));
    // Not zero, but short enough to count as empty.
    s.sustainLength = 0.0005F;
    EXPECT_EQ(s.offset(0.5F, true), std::make_pair(0.0F, 0.0F));
}

TEST(SustainShapeTest, VibrateOnlyWhereTheTieReachesANoteWithVibrato) {
    auto doc = makeDocument({1000});
    const auto& measure = doc->tracks[0]->measures[0];
    std::vector<std::shared_ptr<Note>> chain;
    for (int i = 0; i < 4; ++i) {
        // Four quarters of 250 ms fill the 1000 ms measure, each tied to the one before it.
        chain.push_back(appendNote(appendEvent(measure, i * 65536, 65536), 0, 5));
        if (i > 0) chain.back()->linkTieToPrevious();
    }
    chain[2]->vibrato = true;
    SustainShape s;
    // Reading the first note follows the ties through the whole chain; each remaining time
    // includes the note's own length.
    s.readNote(*chain[0]);
    s.sustainLength = 10.0F;
    EXPECT_EQ(s.chainRemainingMs, (std::vector<int64_t>{1000, 750, 500, 250}));
    EXPECT_EQ(s.chainRemainingMs.front(), chain[0]->getDurationMs());
    EXPECT_EQ(s.chainVibrato, (std::vector<bool>{false, false, true, true}));
    // At t = 0.3 there are 700 of 1000 ms left, between 750 and 500, which is the second note. In
    // the same way 0.6 leaves 400 and 0.9 leaves 100.
    EXPECT_FLOAT_EQ(s.offset(0.3F, false).first, 0.0F);  // second note
    EXPECT_NE(s.offset(0.6F, false).first, 0.0F);        // third
    EXPECT_NE(s.offset(0.9F, false).first, 0.0F);        // fourth continues it
}

TEST(SustainShapeTest, SegmentCounts) {
    struct Case {
        float length;
        bool wavers, tremolo;
        int64_t count;
        float end;
    };
    // Wavering trails use steps of 0.3 and tremolo alone 0.6; with both, the finer step wins. Only
    // whole steps count, so a length of 5 ends at 16 x 0.3 = 4.8. A trail shorter than one step
    // becomes a single segment of its full length, and zero or negative lengths give none.
    const Case cases[] = {
        {5, false, false, 1, 5},   {5, true, false, 16, 4.8F},   {5, false, true, 8, 4.8F},
        {5, true, true, 16, 4.8F}, {0.2F, true, false, 1, 0.2F}, {0, false, false, 0, 0},
        {-1, true, false, 0, 0},
    };
    for (const Case& c : cases) {
        const TrailSegments s = trailSegments(c.length, c.wavers, c.tremolo);
        EXPECT_EQ(s.count, c.count) << c.length << c.wavers << c.tremolo;
        EXPECT_NEAR(static_cast<float>(s.count) * s.length, c.end, 1e-5) << c.length << c.wavers << c.tremolo;
    }
}

}  // namespace
}  // namespace marqo
