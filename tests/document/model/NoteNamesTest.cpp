/*
 * Checks the conversions between pitch numbers and note names, from the tables and the tuning
 * parser up to a track's own tuning. A pitch is reduced modulo 12 with C at 0, and the result
 * picks the name. The track tests rely on the same rule, reading strings in the order the tuning
 * lists them.
 */
#include "document/model/NoteNames.h"

#include <gtest/gtest.h>

#include "document/model/Track.h"

namespace marqo {
namespace {

struct ParseCase {
    std::string text;
    std::vector<int32_t> notes;
};

TEST(NoteNamesTest, ParseTuningNotes) {
    // A sharp raises the note before it and is ignored when there is none; lowercase letters and
    // other characters are skipped. The result is not wrapped, so B# gives 12 and not 0.
    for (const ParseCase& c : {
             ParseCase{"EADGBE", {4, 9, 2, 7, 11, 4}},
             ParseCase{"DADGBE", {2, 9, 2, 7, 11, 4}},
             ParseCase{"C#F#", {1, 6}},
             ParseCase{"E#", {5}},
             ParseCase{"#E", {4}},
             ParseCase{"B#", {12}},
             ParseCase{"eadgbe", {}},
             ParseCase{"E A-D", {4, 9, 2}},
         }) {
        EXPECT_EQ(parseTuningNotes(c.text), c.notes) << c.text;
    }
}

TEST(NoteNamesTest, TablesAgree) {
    ASSERT_EQ(noteNames.size(), 12U);
    ASSERT_EQ(noteNamesWide.size(), 12U);
    ASSERT_EQ(noteNameIndex.size(), 12U);
    for (int32_t i = 0; i < 12; ++i) {
        EXPECT_EQ(noteNameIndex.at(noteNames[i]), i);
        EXPECT_EQ(noteNamesWide[i], std::wstring(noteNames[i].begin(), noteNames[i].end()));
    }
}

TEST(NoteNamesTest, NoteNameAtStaysInsideItsTables) {
    const std::vector<int32_t> standard{40, 45, 50, 55, 59, 64};
    // 40 + 3 = 43, and 43 modulo 12 is 7, which is G.
    EXPECT_EQ(noteNameAt(standard, 0, 3), "G");
    EXPECT_EQ(noteNameAt(standard, 5, 12), "E");
    // Negative sums count down from C; missing strings have no name.
    EXPECT_EQ(noteNameAt({0}, 0, -1), "B");
    EXPECT_EQ(noteNameAt({-13}, 0, 0), "B");
    // The sum must be formed in 64 bits: 4294967294 modulo 12 is 2, whereas a wrapped 32-bit sum
    // of -2 would give 10.
    EXPECT_EQ(noteNameAt({INT32_MAX}, 0, INT32_MAX), noteNames[noteIndexOf(int64_t{INT32_MAX} * 2)]);
    EXPECT_EQ(noteNameAt(standard, 6, 0), "");
    EXPECT_EQ(noteNameAt(standard, -1, 0), "");
}

TEST(NoteNamesTest, TrackTuningNames) {
    auto track = Track::create({}, {});
    EXPECT_EQ(track->getTuningName(), "");
    track->tuning = {40, 45, 50, 55, 59, 64};
    EXPECT_EQ(track->getTuningName(), "EADGBE");
    EXPECT_EQ(track->getStringNoteName(1), L"A");
    EXPECT_EQ(track->getStringNoteName(6), L"");
    EXPECT_EQ(track->getStringNoteName(-1), L"");

    track->tuning = {35, 40, 45, 50, 55, 59, 64};
    EXPECT_EQ(track->getTuningName(), "BEADGBE");

    track->tuning = {40, 45, 50, 55, 59, 64};
    // Shrinking drops strings from the end, growing adds strings of pitch 0, which read as C, and
    // a negative count leaves none.
    track->setStringCount(4);
    EXPECT_EQ(track->tuning, (std::vector<int32_t>{40, 45, 50, 55}));
    track->setStringCount(7);
    EXPECT_EQ(track->tuning.size(), 7U);
    EXPECT_EQ(track->tuning[6], 0);
    EXPECT_EQ(track->getStringNoteName(6), L"C");
    track->setStringCount(-3);
    EXPECT_TRUE(track->tuning.empty());

    track->tuning = {-1};
    EXPECT_EQ(track->getTuningName(), "B");
}

}  // namespace
}  // namespace marqo
