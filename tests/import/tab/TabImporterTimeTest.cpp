// Time signatures, tempi, measure lengths and events in play order.

#include "import/tab/TabImporter.h"

#include "document/model/Event.h"
#include "document/model/Measure.h"
#include "document/model/MeasureHeader.h"
#include "document/model/Track.h"
#include "tests/import/tab/SongBuilder.h"

#include <gtest/gtest.h>

namespace {

using namespace marqo::test;
using marqo::TabImporter;

// Reads the lengths in milliseconds from the document's headers. These are in play order, so a
// repeated measure would appear once for each pass.
std::vector<int64_t> lengths(const marqo::Document& doc) {
    std::vector<int64_t> out;
    for (const auto& h : doc.measureHeaders) out.push_back(h->lenMs.load());
    return out;
}

TEST(TabImporterTime, TimeSignatureCarriesForward) {
    // Only the first header gets a signature here; the other two must take over 3/4 from it.
    auto song = makeSong(3);
    song->measureHeaders[0].numerator = 3;
    song->measureHeaders[0].denominator = 4;
    auto doc = TabImporter().convertSong(song);
    for (const auto& h : doc->measureHeaders) {
        EXPECT_EQ(h->numerator.load(), 3);
        EXPECT_EQ(h->denominator.load(), 4);
    }

    auto plain = makeSong(2);
    // An emptied first header leaves nothing to carry forward, and the document then starts in
    // 4/4.
    plain->measureHeaders[0] = {};
    doc = TabImporter().convertSong(plain);
    for (const auto& h : doc->measureHeaders) {
        EXPECT_EQ(h->numerator.load(), 4);
        EXPECT_EQ(h->denominator.load(), 4);
    }
}

// Numerator and denominator are kept separately: a 0 in one of them is ignored and the last good
// value stays in force. Each bad header here spoils a different half, and both still come out as
// 6/8. A denominator of 0 would otherwise leave nothing to divide by when the length is worked
// out.
TEST(TabImporterTime, ZeroTimeSignatureValuesKeepThePreviousOnes) {
    auto song = makeSong(3);
    song->measureHeaders[0].numerator = 6;
    song->measureHeaders[0].denominator = 8;
    song->measureHeaders[1].denominator = 0;
    song->measureHeaders[2].numerator = 0;
    LogCapture log;
    auto doc = TabImporter().convertSong(song);
    for (const auto& h : doc->measureHeaders) {
        EXPECT_EQ(h->numerator.load(), 6);
        EXPECT_EQ(h->denominator.load(), 8);
        EXPECT_GT(h->lenMs.load(), 0);
    }
    EXPECT_TRUE(log.contains("2 time-signature values of 0 ignored"));
}

TEST(TabImporterTime, TempoFromSongHeaderAndMixTable) {
    // A tempo stays in force until the next change. At 120 a 4/4 measure lasts 2000 ms, at 60 it
    // lasts 4000 and at 90 it lasts 2666, with the fraction cut off.
    auto song = makeSong(7);
    song->measureHeaders[2].tempo = 60;
    // Measure 5 changes to 90 on its second beat; measures 6 and 7 carry that tempo on.
    song->measureHeaders[4].tempo = std::nullopt;
    voice(*song, 4) = {beat({note(0, 1)}), beat({note(0, 2)})};
    voice(*song, 4)[1].mixTableChange.emplace();
    voice(*song, 4)[1].mixTableChange->tempo = 90;
    auto doc = TabImporter().convertSong(song);
    // The change on the second beat counts for the whole of its measure. Splitting it would give
    // 1000 ms for one quarter at 60 and 2000 for three at 90, so 3000 instead of 2666.
    EXPECT_EQ(lengths(*doc), (std::vector<int64_t>{2000, 2000, 4000, 4000, 2666, 2666, 2666}));
    // A measure begins at the sum of the lengths before it, already cut to whole milliseconds, so
    // the lost fractions are not made up later: 17332.
    EXPECT_EQ(doc->measureHeaders[6]->getBeginMs(), 2000 + 2000 + 4000 + 4000 + 2666 + 2666);
}

TEST(TabImporterTime, NegativeMixTableTempoChangesNothing) {
    auto song = makeSong(2);
    voice(*song, 0) = {beat()};
    voice(*song, 0)[0].mixTableChange.emplace();
    // The mix table is there but its tempo is negative, so the song's 120 goes on through this
    // measure and the next.
    voice(*song, 0)[0].mixTableChange->tempo = -1;
    auto doc = TabImporter().convertSong(song);
    EXPECT_EQ(lengths(*doc), (std::vector<int64_t>{2000, 2000}));
}

TEST(TabImporterTime, MissingAndUnusableTempi) {
    {
        SCOPED_TRACE("no tempo anywhere: 120");
        auto song = makeSong(2);
        song->tempo.reset();
        LogCapture log;
        auto doc = TabImporter().convertSong(song);
        EXPECT_EQ(lengths(*doc), (std::vector<int64_t>{2000, 2000}));
        EXPECT_TRUE(log.contains("songs without a first tempo given 120"));
    }
    {
        SCOPED_TRACE("song tempo 0 gives way to the first header's");
        auto song = makeSong(2);
        song->tempo = 0;
        // The header's tempo can only take over because the song's own 0 is ignored; both measures
        // then last 4000 ms.
        song->measureHeaders[0].tempo = 60;
        LogCapture log;
        auto doc = TabImporter().convertSong(song);
        EXPECT_EQ(lengths(*doc), (std::vector<int64_t>{4000, 4000}));
        EXPECT_TRUE(log.contains("tempi of 0 or less ignored"));
    }
    {
        SCOPED_TRACE("a tempo far too high is held at the limit");
        auto song = makeSong(1);
        song->tempo = 2147483647;
        auto doc = TabImporter().convertSong(song);
        // 1000 quarters per minute: 1092266 ticks per second.
        EXPECT_EQ(lengths(*doc), (std::vector<int64_t>{262144 * 1000 / 1092266}));
    }
    {
        SCOPED_TRACE("a measure too short for a length passes its tempo on");
        auto song = makeSong(2);
        song->tempo = 1000;
        song->measureHeaders[0].numerator = 1;
        // 262144 / 255 is 1028 ticks, and 1028 * 1000 / 1092266 is below 1, so the measure's
        // length is cut to 0 ms. The next measure must still get the tempo of 1000.
        song->measureHeaders[0].denominator = 255;
        song->measureHeaders[1].numerator = 4;
        song->measureHeaders[1].denominator = 4;
        auto doc = TabImporter().convertSong(song);
        EXPECT_EQ(lengths(*doc), (std::vector<int64_t>{0, 262144 * 1000 / 1092266}));
    }
}

// Played twice, the first measure gives two headers that both name source measure 0. The events
// are checked on the second pass, where positions must start again at 0.
TEST(TabImporterTime, EventsFollowEachOtherInPlayOrder) {
    auto song = makeSong(2);
    song->measureHeaders[0].repeatOpen = true;
    song->measureHeaders[0].repeatClose = true;
    // A half, a dotted eighth, a sixteenth and a quarter fill the bar exactly: 131072 + 49152 +
    // 16384 + 65536 = 262144 ticks, with 65536 to the quarter. Each event begins where the one
    // before it ends.
    voice(*song, 0) = {beat({note(0, 1)}, -1), beat({note(0, 2)}, 1), beat({note(0, 3)}, 1),
                       beat({note(0, 4)}, 0)};
    voice(*song, 0)[1].dots = 1;
    voice(*song, 0)[2].duration = 2;
    auto doc = TabImporter().convertSong(song);
    ASSERT_EQ(doc->measureHeaders.size(), 3u);
    EXPECT_EQ(doc->measureHeaders[0]->sourceMeasureIndex, 0);
    EXPECT_EQ(doc->measureHeaders[1]->sourceMeasureIndex, 0);
    EXPECT_EQ(doc->measureHeaders[2]->sourceMeasureIndex, 1);
    const auto& events = doc->tracks[0]->measures[1]->events;
    ASSERT_EQ(events.size(), 4u);
    const std::pair<int32_t, int32_t> expected[] = {
        {0, 131072}, {131072, 49152}, {180224, 16384}, {196608, 65536}};
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i]->positionTicks, expected[i].first);
        EXPECT_EQ(events[i]->durationTicks, expected[i].second);
        // The link back must lead to the measure of this pass, not to the one it repeats.
        EXPECT_EQ(events[i]->measure.lock(), doc->tracks[0]->measures[1]);
    }
}

TEST(TabImporterTime, OverfullBarKeepsBeatsThatBeginInside) {
    auto song = makeSong(1);
    // A quarter, a dotted quarter and a half in 4/4: the half ends past the bar line; the
    // quarter after it begins past it.
    voice(*song, 0) = {beat({note(0, 1)}, 0), beat({note(0, 2)}, 0), beat({note(0, 3)}, -1),
                       beat({note(0, 4)}, 0)};
    voice(*song, 0)[1].dots = 1;
    LogCapture log;
    auto doc = TabImporter().convertSong(song);
    const auto& events = doc->tracks[0]->measures[0]->events;
    // The half begins at 65536 + 98304 = 163840, inside the bar's 262144 ticks, and keeps its full
    // length although it ends at 294912. The last quarter would begin there, past the bar line,
    // and is left out.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2]->positionTicks, 163840);
    EXPECT_EQ(events[2]->durationTicks, 131072);
    EXPECT_TRUE(log.contains("1 beats beginning at or after their bar line skipped"));
    EXPECT_TRUE(log.contains("1 measures whose events run past the bar line"));
}

TEST(TabImporterTime, SecondVoiceIsNotImported) {
    auto song = makeSong(1);
    auto& measure = song->tracks[0].staves[0].measures[0];
    measure[0] = {beat({note(0, 1)}, -2)};
    // A second voice with other frets on another string; if it were merged in, there would be more
    // events or a second note in the first one.
    measure.push_back({beat({note(5, 9)}, 0), beat({note(5, 10)}, 0)});
    auto doc = TabImporter().convertSong(song);
    const auto& events = doc->tracks[0]->measures[0]->events;
    ASSERT_EQ(events.size(), 1u);
    ASSERT_EQ(events[0]->notes.size(), 1u);
    EXPECT_EQ(events[0]->notes[0]->fret, 1);
}

TEST(TabImporterTime, StavesWithoutVoicesOrMeasuresGiveEmptyMeasures) {
    auto song = makeSong(3, 2);
    song->tracks[0].staves[0].measures[1].clear();  // no voice at all
    // The second staff now lacks its last two measures. The document still gets three for each
    // track, so both tracks stay in step with the headers.
    song->tracks[1].staves[0].measures.resize(1);   // shorter than the header list
    voice(*song, 0, 1) = {beat({note(0, 5)})};
    LogCapture log;
    auto doc = TabImporter().convertSong(song);
    ASSERT_EQ(doc->measureHeaders.size(), 3u);
    EXPECT_TRUE(doc->tracks[0]->measures[1]->events.empty());
    EXPECT_EQ(doc->tracks[1]->measures[0]->events.size(), 1u);
    EXPECT_TRUE(doc->tracks[1]->measures[2]->events.empty());
    EXPECT_TRUE(log.contains("1 staff measures without a voice left empty"));
    EXPECT_TRUE(log.contains("2 measures missing from a staff left empty"));
}

TEST(TabImporterTime, SectionsFromMarkers) {
    auto song = makeSong(5);
    song->measureHeaders[0].markerName = u8"Intro";
    song->measureHeaders[2].markerName = u8"Verse";
    // Sections are cut where the text changes, not at each marker. The first one runs up to the
    // measure before Verse, and the last one to the end of the song.
    song->measureHeaders[3].markerName = u8"Verse";  // the same text continues the section
    auto doc = TabImporter().convertSong(song);
    ASSERT_EQ(doc->sections.size(), 2u);
    EXPECT_EQ(doc->sections[0]->name, "Intro");
    EXPECT_EQ(doc->sections[0]->firstMeasure, 0u);
    EXPECT_EQ(doc->sections[0]->lastMeasure, 1u);
    EXPECT_EQ(doc->sections[1]->name, "Verse");
    EXPECT_EQ(doc->sections[1]->firstMeasure, 2u);
    EXPECT_EQ(doc->sections[1]->lastMeasure, 4u);
    EXPECT_TRUE(doc->measureHeaders[2]->isSectionStart());
    EXPECT_FALSE(doc->measureHeaders[3]->isSectionStart());
}

TEST(TabImporterTime, TooLargeSongsAreRefusedBeforeBuilding) {
    // 25 tracks of 1280 beats played 127 times: more events than the limit allows.
    auto song = makeSong(1, 25);
    song->measureHeaders[0].repeatOpen = true;
    song->measureHeaders[0].repeatClose = true;
    song->measureHeaders[0].repeatCount = 127;
    // 25 * 1280 * 127 gives 4064000 events. The beats carry no notes, so it is the beats that must
    // be counted.
    for (int t = 0; t < 25; ++t) voice(*song, 0, t).assign(1280, beat({}, 4));
    EXPECT_THROW(TabImporter().convertSong(song), marqo::ImportTooLarge);
}

TEST(TabImporterTime, SongsOfTooManyTrackMeasuresAreRefusedBeforeBuilding) {
    // 50 tracks of 700 empty measures played 127 times: no events, but more measures than the
    // limit allows.
    auto song = makeSong(700, 50);
    // The repeat opens on the first measure and closes on the last, so the whole song is played
    // 127 times: 50 * 700 * 127 = 4445000 track measures. A limit on events alone would let this
    // through.
    song->measureHeaders.front().repeatOpen = true;
    song->measureHeaders.back().repeatClose = true;
    song->measureHeaders.back().repeatCount = 127;
    EXPECT_THROW(TabImporter().convertSong(song), marqo::ImportTooLarge);
}

}  // namespace
