#include "document/postprocess/ChordNamesPostprocesor.h"

#include <gtest/gtest.h>

#include "document/postprocess/PostprocessPasses.h"
#include "tests/document/postprocess/PostprocessFixtures.h"

namespace marqo {
namespace {

using testing::appendShape;
using testing::makeDocument;
using testing::ScratchAssets;
using testing::shippedAssets;

// A small standard-tuning table: C and G by shape, and an A minor shape whose notes the
// heuristic below names differently, to tell which lookup named a stroke.
constexpr const char* kStandardTable = R"json({
    "x,3,2,0,1,0": {"name": "C"},
    "3,2,0,0,0,3": {"name": "G"},
    "x,0,2,2,1,0": {"name": "Am (table)"},
    "x,x,0,2,3,2": {"name": 5}
})json";
constexpr const char* kHeuristicTable = R"json({
    "x,0,2,2,1,0": {"name": "Am (notes)"},
    "0,2,2,0,0,0": {"name": "Em"},
    "x,x,0,2,3,2": {"name": "D"}
})json";

struct Named {
    std::string name;
    bool repeated;
    bool operator==(const Named&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Named& n) {
    return out << n.name << (n.repeated ? "*" : "");
}

std::vector<Named> namesOf(const std::shared_ptr<Track>& track) {
    std::vector<Named> names;
    for (const auto& measure : track->measures)
        for (const auto& event : measure->events)
            names.push_back({event->getChordName(), event->chordNameRepeated});
    return names;
}

// A document of one track (standard tuning unless given) whose strokes are the shape keys, two
// per measure; "" is a rest.
std::shared_ptr<Document> songOf(const std::vector<std::string>& shapes, std::vector<int32_t> tuning = {}) {
    auto doc = makeDocument(std::vector<int64_t>((shapes.size() + 1) / 2, 2000));
    auto track = doc->tracks[0];
    if (!tuning.empty()) track->tuning = std::move(tuning);
    for (size_t i = 0; i < shapes.size(); ++i)
        appendShape(track->measures[i / 2], static_cast<int32_t>(i % 2) * 65536, shapes[i]);
    doc->prepareForSharing();
    return doc;
}

class ChordNames : public ::testing::Test {
  protected:
    ChordNames() {
        assets.writeTable("EADGBE", kStandardTable);
        ScratchAssets heuristicAssets;
        heuristicAssets.writeTable("EADGBE", kHeuristicTable);
        heuristic.load(*heuristicAssets.manager(), "EADGBE");
    }

    std::vector<Named> name(const std::shared_ptr<Document>& doc) {
        ChordNamesPostprocesor(assets.manager(), doc->tracks[0]).process(heuristic);
        return namesOf(doc->tracks[0]);
    }

    ScratchAssets assets;
    ChordHeuristic heuristic;
};

TEST_F(ChordNames, TheExactShapeComesFirstAndTheNotesAreTheFallback) {
    // Am is in both tables, the track's own wins; Em is only in the heuristic's; the pair G B
    // is in neither.
    auto doc = songOf({"x,0,2,2,1,0", "0,2,2,0,0,0", "x,x,x,x,8,7", "x,3,2,0,1,0"});
    EXPECT_EQ(name(doc),
              (std::vector<Named>{{"Am (table)", false}, {"Em", false}, {"", false}, {"C", false}}));
}

TEST_F(ChordNames, AShapeElsewhereOnTheNeckIsNamedByTheNotesItSounds) {
    // E minor barred at the seventh fret of the A string: E B E G B.
    auto doc = songOf({"x,7,9,9,8,7"});
    EXPECT_EQ(name(doc), (std::vector<Named>{{"Em", false}}));
}

TEST_F(ChordNames, EqualNamesInARowAreRepeatsAndRestsDoNotBreakThem) {
    auto doc = songOf({"x,3,2,0,1,0", "x,3,2,0,1,0", "", "x,3,2,0,1,0", "3,2,0,0,0,3", "x,3,2,0,1,0"});
    EXPECT_EQ(name(doc),
              (std::vector<Named>{
                  {"C", false}, {"C", true}, {"", false}, {"C", true}, {"G", false}, {"C", false}}));
}

TEST_F(ChordNames, AnUnnamedStrokeBreaksARepetitionAndKeepsItsOldName) {
    // A single F on the D string is in no table; a listed shape whose "name" is no string
    // counts as unnamed too (without falling back on the heuristic's "D").
    auto doc = songOf({"x,3,2,0,1,0", "x,x,3,x,x,x", "x,3,2,0,1,0", "x,x,0,2,3,2", "x,3,2,0,1,0"});
    doc->tracks[0]->measures[0]->events[1]->setChordName("old", true);
    EXPECT_EQ(name(doc),
              (std::vector<Named>{{"C", false}, {"old", true}, {"C", false}, {"", false}, {"C", false}}));
}

TEST_F(ChordNames, ATuningWithoutATableGetsNoNamesNotEvenFromTheNotes) {
    // Drop D has no table here; the strokes sound C and Em.
    auto doc = songOf({"x,3,2,0,1,0", "2,2,2,0,0,0"}, {38, 45, 50, 55, 59, 64});
    const auto& track = doc->tracks[0];
    track->measures[0]->events[0]->setChordName("kept", false);
    ChordNamesPostprocesor processor(assets.manager(), track);
    EXPECT_FALSE(processor.loadTuningChords());
    processor.process(heuristic);
    EXPECT_EQ(namesOf(track), (std::vector<Named>{{"kept", false}, {"", false}}));
}

TEST_F(ChordNames, ATableThatIsNoJsonObjectIsNotLoaded) {
    auto doc = songOf({"x,3,2,0,1,0"});
    for (const char* text : {"", "{\"x\": ", "[]"}) {
        assets.writeTable("EADGBE", text);
        ChordNamesPostprocesor processor(assets.manager(), doc->tracks[0]);
        EXPECT_FALSE(processor.loadTuningChords()) << text;
    }
}

TEST_F(ChordNames, DeadNotesAreNotPartOfTheShape) {
    // C with a dead note on the low E string is still the listed "x,3,2,0,1,0".
    auto doc = songOf({"0,3,2,0,1,0"});
    doc->tracks[0]->measures[0]->events[0]->notes[0]->dead = true;
    EXPECT_EQ(name(doc), (std::vector<Named>{{"C", false}}));
}

// The open and barre chords every guitarist plays, named with the shipped tables as the
// application names them: the heuristic from "EADGBE", then the track's own table.
TEST(ChordNamesShipped, CommonShapesGetTheirNames) {
    const std::vector<std::pair<std::string, std::string>> shapes = {
        {"x,3,2,0,1,0", "C"},     {"x,0,2,2,1,0", "Am"}, {"3,2,0,0,0,3", "G"},     {"0,2,2,1,0,0", "E"},
        {"x,x,0,2,3,2", "D"},     {"0,2,2,0,0,0", "Em"}, {"x,x,0,2,3,1", "Dm"},    {"x,0,2,2,2,0", "A"},
        {"1,3,3,2,1,1", "F"},     {"x,2,4,4,3,2", "Bm"}, {"3,2,0,0,0,1", "G7"},    {"x,3,2,3,1,0", "C7"},
        {"0,2,0,1,0,0", "E7"},    {"x,0,2,0,2,0", "A7"}, {"x,x,0,2,1,2", "D7"},    {"x,x,0,2,3,3", "Dsus4"},
        {"x,0,2,2,0,0", "Asus2"}, {"0,2,2,x,x,x", "E5"}, {"x,3,2,0,3,0", "Cadd9"}, {"2,x,2,2,1,x", "F#m7b5"},
    };
    auto run = startChordNaming(shippedAssets());
    // Rests between the strokes, so equal neighbours could not hide a missing name.
    std::vector<std::string> strokes;
    for (const auto& [shape, expected] : shapes) strokes.insert(strokes.end(), {shape, ""});
    auto doc = songOf(strokes);
    runChordNamesPass(*run, doc->tracks[0], nullptr);
    const auto names = namesOf(doc->tracks[0]);
    for (size_t i = 0; i < shapes.size(); ++i)
        EXPECT_EQ(names[2 * i], (Named{shapes[i].second, false})) << shapes[i].first;
}

TEST(ChordNamesShipped, EveryShippedTableLoadsAndTheHeuristicIsComplete) {
    auto assets = shippedAssets();
    testing::LogCapture log;
    auto run = startChordNaming(assets);
    EXPECT_GT(run->heuristic->chordsByNotes.size(), 100u);
    for (const auto& line : log.lines) EXPECT_EQ(line.rfind("Strumvane I: Chords conflict ", 0), 0u) << line;
    // One track per shipped tuning: standard, drop D, half step down, seven strings, bass.
    const std::vector<std::vector<int32_t>> tunings = {{40, 45, 50, 55, 59, 64}, {38, 45, 50, 55, 59, 64},
                                                       {39, 44, 49, 54, 58, 63}, {35, 40, 45, 50, 55, 59, 64},
                                                       {28, 33, 38, 43},         {23, 28, 33, 38, 43}};
    for (const auto& tuning : tunings) {
        auto doc = songOf({"x,3,2,0,1,0"}, tuning);
        EXPECT_TRUE(ChordNamesPostprocesor(assets, doc->tracks[0]).loadTuningChords())
            << doc->tracks[0]->getTuningName();
    }
}

}  // namespace
}  // namespace marqo
