// Lyrics kept per track are placed on beats; beat syllables become lyric beats grouped into
// verses and lines.

#include "import/tab/TabImporter.h"

#include "document/model/Event.h"
#include "document/model/Lyrics.h"
#include "document/model/Measure.h"
#include "document/model/Track.h"
#include "tests/import/tab/SongBuilder.h"

#include <gtest/gtest.h>

namespace {

using namespace marqo::test;
using marqo::LyricBeat;
using marqo::TabImporter;

// Checks both sources of lyrics: text kept per track, which the importer cuts into syllables and
// lays on beats from a start measure, and syllables already attached to beats. Either way a
// syllable becomes a lyric beat on an event, and the same lyric beats are grouped into the
// document's verses and lines. Each test builds a small song, converts it and reads the result
// from the events, the lines or both. This helper creates the track's five lyric lines on first
// use, so later calls can fill other lines without losing the earlier ones; `line` must be below
// 5.
void setTrackLyrics(gpdoc::GPDocument& song, size_t line, std::u8string text, int32_t startMeasure = 0) {
    auto& lyrics = song.tracks[0].lyrics;
    if (!lyrics) {
        lyrics.emplace();
        lyrics->trackNumber = 1;
        lyrics->lines.resize(5);
    }
    lyrics->lines[line].text = std::move(text);
    lyrics->lines[line].startMeasure = startMeasure;
}

// Text and ending of the syllable of lyric line `line` on each event of track 0, in order.
std::vector<std::pair<std::wstring, int32_t>> syllables(const marqo::Document& doc, size_t line = 0) {
    std::vector<std::pair<std::wstring, int32_t>> out;
    for (const auto& measure : doc.tracks[0]->measures) {
        for (const auto& event : measure->events) {
            // Events without a syllable on this line are passed over, so the result shows order
            // but not position. A test that cares about position must look at the events
            // themselves.
            if (auto b = event->getLyricBeat(line)) out.emplace_back(b->text, b->ending);
        }
    }
    return out;
}

TEST(TabImporterLyrics, TrackLyricsBecomeSyllablesAndVerses) {
    auto song = makeSong(2);
    // Four beats for three syllables: the last beat stays without one.
    voice(*song, 0) = {beat({note(0, 1)}), beat({note(0, 2)}), beat({note(0, 3)}), beat({note(0, 4)})};
    setTrackLyrics(*song, 0, u8"Hel-lo world");
    auto doc = TabImporter().convertSong(song);
    using S = std::pair<std::wstring, int32_t>;
    // The separator is taken off the text and kept as the ending. "world" has none, and as the
    // last syllable of the text it gets a line break.
    EXPECT_EQ(syllables(*doc), (std::vector<S>{{L"Hel", LyricBeat::kEndingHyphen},
                                               {L"lo", LyricBeat::kEndingSpace},
                                               {L"world", LyricBeat::kEndingLineBreak}}));
    ASSERT_TRUE(doc->lyrics);
    ASSERT_TRUE(doc->hasLyricLine(0));
    const auto& line = doc->lyrics->lines[0];
    ASSERT_EQ(line->verses.size(), 1u);
    EXPECT_EQ(line->verses[0]->beats.size(), 3u);
    // Parents are held weakly, so lock() must give back the very object that owns the child.
    EXPECT_EQ(line->verses[0]->parent.lock(), line);
    EXPECT_EQ(line->verses[0]->beats[0]->parent.lock(), line->verses[0]);
}

TEST(TabImporterLyrics, PlacementSkipsRestsAndTiedBeatsAndCrossesMeasures) {
    auto song = makeSong(3);
    auto tied = note(0, 1);
    tied.tied = true;
    // A rest, a struck note and a tied note: only the middle beat can take a syllable here.
    voice(*song, 1) = {beat(), beat({note(0, 1)}), beat({tied})};
    voice(*song, 2) = {beat({note(0, 3)}), beat({note(0, 4)})};
    // Cleaning removes "[Verse]" and its line break, leaving "one two\nthree". Placement starts at
    // measure index 1.
    setTrackLyrics(*song, 1, u8"[Verse]\none two\nthree", 1);
    auto doc = TabImporter().convertSong(song);
    using S = std::pair<std::wstring, int32_t>;
    EXPECT_EQ(syllables(*doc, 1), (std::vector<S>{{L"one", LyricBeat::kEndingSpace},
                                                  {L"two", LyricBeat::kEndingLineBreak},
                                                  {L"three", LyricBeat::kEndingLineBreak}}));
    // Index 1, because the rest before it is an event too. The tied beat at index 2 is skipped, so
    // "two" moves on to the next measure.
    EXPECT_EQ(doc->tracks[0]->measures[1]->events[1]->getLyricBeat(1)->text, L"one");
    EXPECT_FALSE(doc->tracks[0]->measures[1]->events[2]->getLyricBeat(1));
    EXPECT_FALSE(doc->hasLyricLine(0));
    ASSERT_TRUE(doc->hasLyricLine(1));
    // The break after "two" closes the first verse, and "three" makes the second.
    EXPECT_EQ(doc->lyrics->lines[1]->verses.size(), 2u);
}

TEST(TabImporterLyrics, ScoreFilesPutSyllablesOnTiedBeatsToo) {
    auto song = makeSong(1);
    // makeSong gives version 400, where tied beats are skipped; with 700 the tied beat takes "b".
    song->version = 700;
    auto tied = note(0, 1);
    tied.tied = true;
    voice(*song, 0) = {beat({note(0, 1)}), beat({tied})};
    setTrackLyrics(*song, 0, u8"a b");
    auto doc = TabImporter().convertSong(song);
    EXPECT_EQ(syllables(*doc).size(), 2u);
}

TEST(TabImporterLyrics, SyllablesThatFindNoBeatAreDropped) {
    auto song = makeSong(1);
    voice(*song, 0) = {beat({note(0, 1)})};
    setTrackLyrics(*song, 0, u8"one two three");
    auto doc = TabImporter().convertSong(song);
    using S = std::pair<std::wstring, int32_t>;
    // "one" keeps the space that followed it: the line break ending belongs to the last syllable
    // of the text, which was never placed.
    EXPECT_EQ(syllables(*doc), (std::vector<S>{{L"one", LyricBeat::kEndingSpace}}));
    // The only verse never saw a line break; it is kept all the same.
    EXPECT_EQ(doc->lyrics->lines[0]->verses.size(), 1u);
}

TEST(TabImporterLyrics, StartMeasureOutOfRange) {
    auto song = makeSong(1);
    voice(*song, 0) = {beat({note(0, 1)})};
    // One start lies before the song and the other past its single measure; neither line may place
    // anything.
    setTrackLyrics(*song, 0, u8"before", -1);
    setTrackLyrics(*song, 1, u8"after", 5);
    LogCapture log;
    auto doc = TabImporter().convertSong(song);
    // No syllable was placed, so the document has no lyrics object at all, rather than an empty
    // one.
    EXPECT_FALSE(doc->lyrics);
    EXPECT_TRUE(log.contains("1 lyric lines skipped"));
}

TEST(TabImporterLyrics, BeatLyricsKeepWholeCharacters) {
    auto song = makeSong(1);
    song->version = 700;
    voice(*song, 0) = {beat({note(0, 1)}), beat({note(0, 2)}), beat({note(0, 3)})};
    auto& beats = voice(*song, 0);
    // A beat's lyrics are optional and must be created before their lines can be set.
    for (auto& b : beats) b.lyrics.emplace();
    beats[0].lyrics->lines = {{0, u8"Grü-"}};
    beats[1].lyrics->lines = {{0, u8"ße\n"}};
    beats[2].lyrics->lines = {{0, u8"\u00e9\u00e9"}};  // ends with a two-byte character
    auto doc = TabImporter().convertSong(song);
    using S = std::pair<std::wstring, int32_t>;
    EXPECT_EQ(syllables(*doc), (std::vector<S>{{L"Grü", LyricBeat::kEndingHyphen},
                                               {L"ße", LyricBeat::kEndingLineBreak},
                                               {L"\u00e9", LyricBeat::kEndingOther}}));
    // The line break after the second syllable ends the first verse; the third syllable starts
    // another.
    EXPECT_EQ(doc->lyrics->lines[0]->verses.size(), 2u);
}

TEST(TabImporterLyrics, LinesBeyondTheLimitAreSkipped) {
    auto song = makeSong(1);
    song->version = 700;
    voice(*song, 0) = {beat({note(0, 1)})};
    voice(*song, 0)[0].lyrics.emplace();
    voice(*song, 0)[0].lyrics->lines.assign(100000, {0, u8"la "});
    LogCapture log;
    auto doc = TabImporter().convertSong(song);
    // Five lines are kept and 100000 - 5 = 99995 are counted as skipped. The limit holds on the
    // event and in the document alike.
    EXPECT_EQ(doc->tracks[0]->measures[0]->events[0]->lyricBeats.size(), 5u);
    EXPECT_EQ(doc->lyrics->lines.size(), 5u);
    EXPECT_TRUE(log.contains("99995 lyric lines skipped"));
}

TEST(TabImporterLyrics, NoSyllablesNoLyrics) {
    auto song = makeSong(1);
    voice(*song, 0) = {beat({note(0, 1)})};
    auto doc = TabImporter().convertSong(song);
    EXPECT_FALSE(doc->lyrics);
}

}  // namespace
