#include "document/postprocess/ChordHeuristic.h"

#include <gtest/gtest.h>

#include "tests/document/postprocess/PostprocessFixtures.h"

namespace marqo {
namespace {

using testing::LogCapture;
using testing::ScratchAssets;

using NameMap = std::map<std::string, std::string>;

TEST(ChordHeuristic, KeysEachShapeByTheSortedDistinctNotesItSounds) {
    ScratchAssets assets;
    assets.writeTable("EADGBE", R"({
        "0,2,2,1,0,0": {"name": "E", "fingering": "ignored"},
        "x,3,2,0,1,0": {"name": "C"}
    })");
    ChordHeuristic heuristic;
    LogCapture log;
    heuristic.load(*assets.manager(), "EADGBE");
    // E B E G# B E and C E G C E.
    EXPECT_EQ(heuristic.chordsByNotes, (NameMap{{"BEG#", "E"}, {"CEG", "C"}}));
    ASSERT_NE(heuristic.find("CEG"), nullptr);
    EXPECT_EQ(*heuristic.find("CEG"), "C");
    EXPECT_EQ(heuristic.find("CE"), nullptr);
    EXPECT_TRUE(log.lines.empty());
}

TEST(ChordHeuristic, OnlyPartsBeginningWithADigitAreFrets) {
    // One string of each kind of part in a six-string shape; only "0" (E), "12" (A at fret 12 of
    // the A string) and "3x" (F: its leading digits) sound.
    ScratchAssets assets;
    assets.writeTable("EADGBE", R"({"0,12,,x,?3,3x": {"name": "odd"}, "x,x,x,x,x,x": {"name": "none"}})");
    ChordHeuristic heuristic;
    heuristic.load(*assets.manager(), "EADGBE");
    EXPECT_EQ(heuristic.chordsByNotes, (NameMap{{"AEG", "odd"}, {"", "none"}}));
}

TEST(ChordHeuristic, PartsBeyondTheTuningAndHugeFretsAreSafe) {
    ScratchAssets assets;
    // Four strings (E A D G): the fifth and sixth parts are ignored. 1200000000000000000000000
    // is a multiple of 12, so it sounds the open string.
    assets.writeTable("EADG", R"({"1200000000000000000000000,x,x,x,5,7": {"name": "E1"}})");
    ChordHeuristic heuristic;
    heuristic.load(*assets.manager(), "EADG");
    EXPECT_EQ(heuristic.chordsByNotes, (NameMap{{"E", "E1"}}));
}

TEST(ChordHeuristic, TheFirstNameInKeyOrderWinsAConflictAndTheOtherIsLogged) {
    ScratchAssets assets;
    // Keys are visited in byte order, "0,..." before "x,...". Four shapes sound A, B and E; the
    // two E5 shapes sound B and E and repeat their name without a conflict.
    assets.writeTable("EADGBE", R"({
        "x,0,2,2,0,0": {"name": "Asus2"},
        "0,2,2,x,x,x": {"name": "E5"},
        "0,2,2,x,0,x": {"name": "E5"},
        "x,x,7,4,5,x": {"name": "Esus4"},
        "0,0,2,2,0,x": {"name": "Esus4"},
        "x,x,2,2,0,0": {"name": "Asus2/E"}
    })");
    ChordHeuristic heuristic;
    LogCapture log;
    heuristic.load(*assets.manager(), "EADGBE");
    EXPECT_EQ(heuristic.chordsByNotes, (NameMap{{"ABE", "Esus4"}, {"BE", "E5"}}));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Strumvane I: Chords conflict Asus2 Esus4",
                                                   "Strumvane I: Chords conflict Asus2/E Esus4"}));
}

TEST(ChordHeuristic, AMissingOrUnreadableTableLogsAWarningAndLeavesTheMapEmpty) {
    struct Case {
        const char* what;
        std::string text;  // empty: no file
        std::string line;
    };
    const std::vector<Case> cases = {
        {"missing", "",
         "Strumvane W: Error generating chord heuristic: brisel::FileNotFound {chords/EADGBE.json}"},
        {"not JSON",
         "{\"x,3\": ", "Strumvane W: Error generating chord heuristic: nimbjson::InvalidParseToken"},
        {"top level an array", "[1]",
         "Strumvane W: Error generating chord heuristic: nimbjson::InvalidParseToken"},
    };
    for (const auto& c : cases) {
        ScratchAssets assets;
        if (!c.text.empty()) assets.writeTable("EADGBE", c.text);
        ChordHeuristic heuristic;
        LogCapture log;
        heuristic.load(*assets.manager(), "EADGBE");
        EXPECT_TRUE(heuristic.chordsByNotes.empty()) << c.what;
        EXPECT_EQ(log.lines, std::vector<std::string>{c.line}) << c.what;
    }
}

TEST(ChordHeuristic, AMalformedEntryEndsTheLoadAndKeepsWhatWasReadBeforeIt) {
    // Not an object; an object without "name"; a "name" that is no string.
    for (const char* badEntry : {R"("5": 1)", R"("5": {"label": "F"})", R"("5": {"name": 7})"}) {
        ScratchAssets assets;
        // "3" comes before "5", "7" after it.
        assets.writeTable("E",
                          std::string(R"({"3": {"name": "G"}, )") + badEntry + R"(, "7": {"name": "B"}})");
        ChordHeuristic heuristic;
        LogCapture log;
        heuristic.load(*assets.manager(), "E");
        EXPECT_EQ(heuristic.chordsByNotes, (NameMap{{"G", "G"}})) << badEntry;
        ASSERT_EQ(log.lines.size(), 1u) << badEntry;
        EXPECT_EQ(log.lines[0].rfind("Strumvane W: Error generating chord heuristic: ", 0), 0u)
            << log.lines[0];
    }
}

}  // namespace
}  // namespace marqo
