/*
 * Checks how lyric verses and beats get their times from the events they sit on. verseOver hangs
 * one beat on a new event per listed measure, and the tests then read begins, ends and tied ends
 * through the beats and look verses up by time. Beats store no times of their own here, so what a
 * test does to an event or its measure decides what the verse reports.
 */
#include "document/model/Lyrics.h"

#include <gtest/gtest.h>

#include "document/model/Document.h"
#include "tests/document/model/ModelBuilders.h"

namespace marqo {
namespace {

using testing::appendEvent;
using testing::appendNote;
using testing::makeDocument;

// A verse of beats on events of the given measures (each event a whole 1000 ms measure).
std::shared_ptr<LyricVerse> verseOver(const std::shared_ptr<Document>& doc, std::vector<size_t> measures) {
    auto verse = LyricVerse::create();
    for (size_t m : measures) {
        // 262144 ticks are four quarters of 65536, so in 4/4 the event fills its measure: one in
        // measure 3 runs from 3000 to 4000 ms.
        auto event = appendEvent(doc->tracks[0]->measures[m], 0, 262144);
        auto beat = LyricBeat::create(event, L"la", LyricBeat::kEndingSpace);
        beat->parent = verse;
        event->setLyricBeat(0, beat);
        verse->beats.push_back(beat);
    }
    return verse;
}

TEST(LyricsTest, VerseLookupByTime) {
    auto doc = makeDocument(std::vector<int64_t>(30, 1000));
    auto line = LyricLine::create();
    line->verses.push_back(verseOver(doc, {3, 11}));   // ends at 12000
    line->verses.push_back(verseOver(doc, {20, 29}));  // ends at 30000
    const auto& v = line->verses;
    EXPECT_EQ(v[0]->getBeginMs(), 3000);
    EXPECT_EQ(v[0]->getEndMs(), 12000);
    EXPECT_EQ(line->getVerseAtMs(0), v[0]);
    EXPECT_EQ(line->getVerseAtMs(11999), v[0]);
    // A verse's end is exclusive. The gap from 12000 to 20000 already belongs to the coming verse,
    // and times after the last end stay with the last verse.
    EXPECT_EQ(line->getVerseAtMs(12000), v[1]);
    EXPECT_EQ(line->getVerseAtMs(45000), v[1]);
    EXPECT_EQ(line->getNextVerse(v[0]), v[1]);
    EXPECT_EQ(line->getNextVerse(v[1]), nullptr);
    EXPECT_EQ(line->getNextVerse(LyricVerse::create()), nullptr);
    EXPECT_EQ(LyricLine::create()->getVerseAtMs(0), nullptr);
}

TEST(LyricsTest, BeatTimesComeFromTheirEvent) {
    auto doc = makeDocument({1000, 1000});
    auto verse = verseOver(doc, {1});
    EXPECT_EQ(verse->beats[0]->getBeginMs(), 1000);
    EXPECT_EQ(verse->beats[0]->getTiedEndMs(), 1000);  // a stroke without notes: its own begin
    appendNote(doc->tracks[0]->measures[1]->events[0], 0, 3);
    // The tied end was already read while the stroke had no notes, so the cached value has to be
    // dropped before the new note can count.
    doc->tracks[0]->measures[1]->events[0]->tieEndCache.reset();
    EXPECT_EQ(verse->beats[0]->getTiedEndMs(), 2000);

    // A beat on something that is not an event, or on nothing, reads 0.
    auto onTrack = LyricBeat::create(doc->tracks[0], L"x", LyricBeat::kEndingOther);
    EXPECT_EQ(onTrack->getBeginMs(), 0);
    EXPECT_EQ(onTrack->getTiedEndMs(), 0);
}

TEST(LyricsTest, GoneEventsAndEmptyVersesReadZero) {
    auto verse = LyricVerse::create();
    EXPECT_EQ(verse->getBeginMs(), 0);
    EXPECT_EQ(verse->getEndMs(), 0);
    {
        auto event = Event::create(0, 65536);
        verse->beats.push_back(LyricBeat::create(event, L"gone", LyricBeat::kEndingLineBreak));
    }
    EXPECT_EQ(verse->getBeginMs(), 0);
    EXPECT_EQ(verse->getEndMs(), 0);
}

}  // namespace
}  // namespace marqo
