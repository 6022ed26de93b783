/*
 * Runs two passes over small documents built from shape keys and checks the fields they write: the
 * lowest and highest fret of a measure, and the flag on a stroke that repeats the one before.
 * Strokes are appended and altered first, then the document is prepared for sharing, then the pass
 * calculates. The repeat cases mostly go through one helper that builds two strokes in a measure,
 * so each case differs from a known repeat in a single respect.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "document/postprocess/MeasureMinMaxFretPostprocessor.h"
#include "document/postprocess/StrokeRepeatsPostprocessor.h"
#include "tests/document/postprocess/PostprocessFixtures.h"

namespace marqo {
namespace {

using testing::appendShape;
using testing::makeDocument;

// Each case fills one measure of the first track. Open strings do not count as fretted: the
// strokes 0, 3 and 5 give the range 3 to 5, not 0 to 5. A measure with nothing fretted keeps the
// inverted limits INT_MAX and INT_MIN, so a reader must expect a minimum above the maximum.
TEST(MeasureMinMaxFretPostprocessor, StoresTheFrettedRangeOfEveryMeasureOfEveryTrack) {
    struct Case {
        std::vector<std::string> strokes;
        int32_t minFret;
        int32_t maxFret;
    };
    const std::vector<Case> cases = {
        {{}, INT_MAX, INT_MIN},                              // no notes
        {{""}, INT_MAX, INT_MIN},                            // a rest
        {{"0,x,x,x,x,0", "x,0,0,x,x,x"}, INT_MAX, INT_MIN},  // open strings only
        {{"0,x,x,x,x,x", "x,3,x,x,x,x", "x,x,5,x,x,x"}, 3, 5},
        {{"x,x,x,x,12,x", "x,7,x,x,x,x"}, 7, 12},
    };
    auto doc = makeDocument(std::vector<int64_t>(cases.size(), 2000), 0, 2);
    for (size_t m = 0; m < cases.size(); ++m) {
        for (size_t i = 0; i < cases[m].strokes.size(); ++i)
            appendShape(doc->tracks[0]->measures[m], static_cast<int32_t>(i) * 32768, cases[m].strokes[i]);
    }
    // The first track's measure 0 has no notes, so a range of 1 to 1 here also shows that the
    // tracks are not mixed up.
    appendShape(doc->tracks[1]->measures[0], 0, "x,1,x,x,x,x");
    // Values left from an earlier run are replaced.
    doc->tracks[0]->measures[4]->minFret = 1;
    doc->prepareForSharing();

    MeasureMinMaxFretPostprocessor().calculate(doc);
    for (size_t m = 0; m < cases.size(); ++m) {
        EXPECT_EQ(doc->tracks[0]->measures[m]->minFret, cases[m].minFret) << m;
        EXPECT_EQ(doc->tracks[0]->measures[m]->maxFret, cases[m].maxFret) << m;
    }
    EXPECT_EQ(doc->tracks[1]->measures[0]->minFret, 1);
    EXPECT_EQ(doc->tracks[1]->measures[0]->maxFret, 1);
}

// Two strokes in one measure, the second `gap` ticks after the first; `change` alters the
// second stroke (or both) before the pass runs. Returns the second stroke's flag.
bool secondIsRepeat(const std::string& first, const std::string& second, int32_t gap,
                    const std::function<void(Event& before, Event& after)>& change = {}) {
    auto doc = makeDocument({4000});
    const auto& measure = doc->tracks[0]->measures[0];
    auto a = appendShape(measure, 0, first);
    auto b = appendShape(measure, gap, second);
    if (change) change(*a, *b);
    doc->prepareForSharing();
    StrokeRepeatsPostprocessor().calculate(doc);
    // Checked on every call: the opening stroke has nothing before it in its measure, whatever
    // `change` did to it.
    EXPECT_FALSE(a->strokeRepeat);
    return b->strokeRepeat;
}

// The limit is inclusive: a gap of 32768 ticks, half the 65536 of a quarter, still repeats, and
// one tick more does not.
TEST(StrokeRepeatsPostprocessor, MarksTheSameChordStruckAgainCloseBehind) {
    constexpr const char* kChord = "3,2,0,x,x,x";
    EXPECT_TRUE(secondIsRepeat(kChord, kChord, 32768));
    EXPECT_FALSE(secondIsRepeat(kChord, kChord, 32769));
    EXPECT_TRUE(secondIsRepeat("x,3,2,0,1,0", "x,3,2,0,1,0", 16384));
}

TEST(StrokeRepeatsPostprocessor, ADifferentOrEqualFrettedStrokeIsNoRepeat) {
    struct Case {
        const char* what;
        const char* first;
        const char* second;
    };
    // The last three pairs are identical strokes that still do not count: a chord needs more than
    // one note, and its notes must not all share a fret, open strings included.
    const std::vector<Case> cases = {
        {"another fret", "3,2,0,x,x,x", "3,2,1,x,x,x"},
        {"another string", "3,2,0,x,x,x", "3,2,x,0,x,x"},
        {"a note more", "3,2,0,x,x,x", "3,2,0,0,x,x"},
        {"all on one fret", "x,x,5,5,x,x", "x,x,5,5,x,x"},
        {"a pair of open strings", "0,0,x,x,x,x", "0,0,x,x,x,x"},
        {"a single note", "x,x,7,x,x,x", "x,x,7,x,x,x"},
    };
    // The gap is the largest that still allows a repeat, so the shape alone decides.
    for (const auto& c : cases) EXPECT_FALSE(secondIsRepeat(c.first, c.second, 32768)) << c.what;
}

TEST(StrokeRepeatsPostprocessor, AnArticulationOrAnotherPalmMuteIsNoRepeat) {
    using Change = std::function<void(Event&, Event&)>;
    // Alters the second note of the later stroke, leaving the earlier one plain. `f` is captured
    // by value because the returned function outlives this call.
    auto onSecond = [](std::function<void(Note&)> f) -> Change {
        return [f](Event&, Event& after) { f(*after.notes[1]); };
    };
    const std::vector<std::pair<const char*, Change>> cases = {
        {"hammer-on", onSecond([](Note& n) { n.hammerOn = true; })},
        {"pull-off", onSecond([](Note& n) { n.pullOff = true; })},
        {"slide in", onSecond([](Note& n) { n.slideInFret = 1; })},
        {"slide out", onSecond([](Note& n) { n.slideOutFret = 1; })},
        {"harmonic", onSecond([](Note& n) { n.harmonicType = 1; })},
        {"bend", onSecond([](Note& n) {
             n.addBendPoint({1.0F, 1.0F, false});
         })},
        {"vibrato", onSecond([](Note& n) { n.vibrato = true; })},
        {"tremolo picking", onSecond([](Note& n) { n.tremoloPicking = true; })},
        {"sustained (a quarter long)", [](Event&, Event& after) { after.durationTicks = 65536; }},
        {"palm mute", [](Event&, Event& after) { after.palmMute = true; }},
        {"dead note", onSecond([](Note& n) { n.dead = true; })},
    };
    // Unchanged, this chord at this gap is a repeat, so each false result comes from the change
    // alone.
    for (const auto& [what, change] : cases)
        EXPECT_FALSE(secondIsRepeat("3,2,0,x,x,x", "3,2,0,x,x,x", 32768, change)) << what;
    // Both strokes palm-muted, or the same dead note in both, still repeat.
    EXPECT_TRUE(secondIsRepeat("3,2,0,x,x,x", "3,2,0,x,x,x", 32768, [](Event& before, Event& after) {
        // Palm mute and dead notes are compared between the two strokes; it is the difference that
        // prevents a repeat, not the marking itself.
        before.palmMute = after.palmMute = true;
        before.notes[1]->dead = after.notes[1]->dead = true;
    }));
}

TEST(StrokeRepeatsPostprocessor, TheFirstStrokeOfAMeasureIsNeverComparedAcrossTheBarLine) {
    auto doc = makeDocument({2000, 2000});
    const auto& track = doc->tracks[0];
    auto last = appendShape(track->measures[0], 3 * 32768, "3,2,0,x,x,x");
    auto first = appendShape(track->measures[1], 0, "3,2,0,x,x,x");
    auto second = appendShape(track->measures[1], 32768, "3,2,0,x,x,x");
    // A flag set before stays on the first stroke; the pass does not touch it.
    first->strokeRepeat = true;
    last->strokeRepeat = true;
    doc->prepareForSharing();
    StrokeRepeatsPostprocessor().calculate(doc);
    EXPECT_TRUE(last->strokeRepeat);
    EXPECT_TRUE(first->strokeRepeat);
    // Flagged because it follows `first` by 32768 ticks within the same measure.
    EXPECT_TRUE(second->strokeRepeat);

    // And a first stroke that was not flagged is not flagged by the stroke over the bar line.
    first->strokeRepeat = false;
    // `last` holds the same chord and is still flagged, yet neither its shape nor its flag carries
    // over into the next measure.
    StrokeRepeatsPostprocessor().calculate(doc);
    EXPECT_FALSE(first->strokeRepeat);
}

}  // namespace
}  // namespace marqo
