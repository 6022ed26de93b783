// Every corpus file of a format the importer reads becomes a document that keeps the model's
// invariants; what it gives agrees with the second opinion in "reference-summary.jsonl"; and
// every file imports exactly as its reference dump says.

#include "import/tab/TabImporter.h"

#include "document/model/Event.h"
#include "document/model/Measure.h"
#include "document/model/MeasureHeader.h"
#include "document/model/Note.h"
#include "document/model/Track.h"
#include "foundation/json/Json.h"
#include "foundation/json/Parser.h"
#include "tests/import/tab/SongBuilder.h"
#include "tests/support/Corpus.h"
#include "tools/tabdump/TabDump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using marqo::TabImporter;

const fs::path kCorpus = marqo::testing::corpusGpDir();
const fs::path kReferenceDir = fs::path(SV_SOURCE_DIR) / "tests" / "import" / "tab" / "reference";

// The corpus folders of the formats whose readers the importer uses.
const char* const kFormats[] = {"gp3", "gp4", "gp5", "gp6", "gp7", "gp8"};

std::vector<fs::path> corpusFiles() {
    std::vector<fs::path> files;
    for (const char* dir : kFormats) {
        if (!fs::is_directory(kCorpus / dir)) continue;
        for (const auto& entry : fs::directory_iterator(kCorpus / dir)) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The summary line of each corpus file, by its path below the corpus folder ("gp5/canon.gp5").
std::map<std::string, nimbjson::json> summaries() {
    std::map<std::string, nimbjson::json> out;
    std::ifstream in(kCorpus / "reference-summary.jsonl");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        nimbjson::json value = nimbjson::Parser(line).parse();
        out[value.at("file").asString()] = value;
    }
    return out;
}

void checkInvariants(marqo::Document& doc) {
    for (size_t i = 0; i < doc.measureHeaders.size(); ++i) {
        EXPECT_EQ(doc.measureHeaders[i]->index, i);
        EXPECT_GT(doc.measureHeaders[i]->lenMs.load(), 0) << "header " << i;
    }
    for (size_t t = 0; t < doc.tracks.size(); ++t) {
        const auto& track = *doc.tracks[t];
        ASSERT_FALSE(track.tuning.empty()) << "track " << t;
        for (const int32_t pitch : track.tuning) {
            EXPECT_GE(pitch, 0) << "track " << t;
            EXPECT_LE(pitch, 127) << "track " << t;
        }
        ASSERT_EQ(track.measures.size(), doc.measureHeaders.size());
        int64_t lastBegin = std::numeric_limits<int64_t>::min();
        for (size_t m = 0; m < track.measures.size(); ++m) {
            const auto& measure = track.measures[m];
            EXPECT_EQ(measure->header, doc.measureHeaders[m]);
            const int32_t measureTicks = measure->header->getMeasureTicks();
            for (const auto& event : measure->events) {
                SCOPED_TRACE("track " + std::to_string(t) + " measure " + std::to_string(m));
                EXPECT_EQ(event->measure.lock(), measure);
                EXPECT_GE(event->positionTicks, 0);
                EXPECT_LT(event->positionTicks, measureTicks);
                EXPECT_GE(event->durationTicks, 0);
                const int64_t begin = event->getBeginMs();
                EXPECT_GE(begin, lastBegin);
                lastBegin = begin;
                for (const auto& note : event->notes) {
                    EXPECT_EQ(note->event.lock(), event);
                    EXPECT_GE(note->string, 0);
                    EXPECT_LT(note->string, static_cast<int32_t>(track.tuning.size()));
                }
            }
        }
    }
}

// Compares with the other reader's view where both must agree: tracks, their tunings (which
// it lists highest string first) and the play order. The order is compared only for songs
// without direction signs (the other reader plays D.C. and D.S. jumps, our play order has none).
void compareWithSummary(const marqo::Document& doc, const nimbjson::json& summary) {
    const auto& tracks = summary.at("tracks");
    ASSERT_EQ(doc.tracks.size(), tracks.size());
    for (size_t t = 0; t < doc.tracks.size(); ++t) {
        SCOPED_TRACE("track " + std::to_string(t));
        const auto& expected = tracks.at(t);
        EXPECT_EQ(doc.tracks[t]->name, expected.at("name").asString());
        std::vector<int32_t> tuning;
        for (const auto& pitch : expected.at("tuning").asArray())
            tuning.insert(tuning.begin(), pitch.asInt());
        if (expected.at("percussion").asBool()) continue;
        EXPECT_EQ(doc.tracks[t]->tuning, tuning);
    }
    if (summary.at("directions").size() == 0) {
        std::vector<int32_t> order, expectedOrder;
        for (const auto& header : doc.measureHeaders) order.push_back(header->sourceMeasureIndex);
        for (const auto& index : summary.at("playOrder").asArray()) expectedOrder.push_back(index.asInt());
        EXPECT_EQ(order, expectedOrder);
    }
}

TEST(TabImporterCorpus, EveryFileImportsAndKeepsTheInvariants) {
    SV_REQUIRE_CORPUS();
    const auto files = corpusFiles();
    ASSERT_FALSE(files.empty()) << "no corpus under " << kCorpus;
    const auto expected = summaries();
    for (const auto& path : files) {
        SCOPED_TRACE(path.string());
        marqo::test::LogCapture log;  // the importer's warnings are expected here
        std::shared_ptr<marqo::Document> doc;
        try {
            doc = TabImporter().importFromFile(path);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "import failed: " << e.what();
            continue;
        }
        ASSERT_TRUE(doc);
        EXPECT_FALSE(doc->tabFileData.empty());
        checkInvariants(*doc);
        const std::string key = path.parent_path().filename().string() + "/" + path.filename().string();
        auto found = expected.find(key);
        if (found != expected.end()) compareWithSummary(*doc, found->second);
    }
}

// Songs the corpus holds in several formats whose readers give the same music: the documents
// must agree in everything but the file type.
TEST(TabImporterCorpus, SameSongSameDocumentAcrossFormats) {
    SV_REQUIRE_CORPUS();
    const char* const songs[] = {"accentuations",
                                 "dead",
                                 "fingering",
                                 "hammer",
                                 "notes",
                                 "repeat-close",
                                 "repeat-close-alternate-endings",
                                 "slides",
                                 "strokes",
                                 "tremolo",
                                 "vibrato"};
    const std::pair<const char*, const char*> formats[] = {{"gp5", ".gp5"}, {"gp6", ".gpx"}, {"gp7", ".gp"}};
    marqo::test::LogCapture log;
    for (const char* song : songs) {
        SCOPED_TRACE(song);
        std::vector<std::string> dumps;
        for (const auto& [dir, ext] : formats) {
            auto doc = TabImporter().importFromFile(kCorpus / dir / (std::string(song) + ext));
            ASSERT_TRUE(doc) << dir;
            doc->tabFileType.clear();
            dumps.push_back(marqo::dumpDocument(*doc));
        }
        EXPECT_EQ(dumps[0], dumps[1]);
        EXPECT_EQ(dumps[0], dumps[2]);
    }
}

// Every corpus file's whole import is kept as a dump beside the tests, one test case per file:
// "reference/gp5/bends.gp5.txt" holds the dump of "gp5/bends.gp5". After a deliberate change of
// the import, run the cases with SV_UPDATE_REFS=1 in the environment: they write the dumps they
// make instead of comparing; review the diff before committing it.
bool updatingReferences() {
    const char* update = std::getenv("SV_UPDATE_REFS");
    return update && std::string(update) == "1";
}

// The corpus files by their path below the corpus folder ("gp5/bends.gp5").
std::vector<std::string> corpusNames() {
    std::vector<std::string> names;
    for (const auto& path : corpusFiles())
        names.push_back(path.parent_path().filename().string() + "/" + path.filename().string());
    return names;
}

// Where two texts first differ, as "line N" with both lines, for a readable failure.
std::string firstDifference(const std::string& expected, const std::string& actual) {
    std::istringstream a(expected), b(actual);
    std::string lineA, lineB;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, lineA));
        const bool moreB = static_cast<bool>(std::getline(b, lineB));
        if (!moreA && !moreB) return "the texts differ only in their last end of line";
        if (!moreA || !moreB || lineA != lineB) {
            return "first difference at line " + std::to_string(line) +
                   ":\n  reference: " + (moreA ? lineA : "(end)") +
                   "\n  import:    " + (moreB ? lineB : "(end)");
        }
    }
}

class TabImporterReferenceDump : public ::testing::TestWithParam<std::string> {};

TEST_P(TabImporterReferenceDump, ImportMatchesTheDump) {
    const std::string name = GetParam();
    const fs::path reference = kReferenceDir / (name + ".txt");
    marqo::test::LogCapture log;  // the importer's warnings are expected here
    auto doc = TabImporter().importFromFile(kCorpus / name);
    ASSERT_TRUE(doc);
    const std::string dump = marqo::dumpDocument(*doc);
    if (updatingReferences()) {
        fs::create_directories(reference.parent_path());
        std::ofstream(reference, std::ios::binary) << dump;
        return;
    }
    ASSERT_TRUE(fs::exists(reference))
        << "no reference dump " << reference << " (make it with SV_UPDATE_REFS=1)";
    const std::string expected = readText(reference);
    EXPECT_TRUE(dump == expected) << reference.string() << " differs from the import; "
                                  << firstDifference(expected, dump);
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(TabImporterReferenceDump);
INSTANTIATE_TEST_SUITE_P(Corpus, TabImporterReferenceDump, ::testing::ValuesIn(corpusNames()),
                         marqo::testing::corpusCaseName<::testing::TestParamInfo<std::string>>);

// Without the corpus the cases above are not made; say so instead of passing quietly. Every
// reference dump belongs to a corpus file, so a renamed or removed file leaves no stale dump.
TEST(TabImporterReferenceDumps, EveryCorpusFileHasOneAndEveryDumpItsFile) {
    SV_REQUIRE_CORPUS();
    const auto names = corpusNames();
    ASSERT_FALSE(names.empty()) << "no corpus under " << kCorpus;
    for (const auto& entry : fs::recursive_directory_iterator(kReferenceDir)) {
        if (entry.path().extension() != ".txt") continue;
        const std::string name =
            fs::relative(entry.path(), kReferenceDir).replace_extension().generic_string();
        EXPECT_TRUE(std::find(names.begin(), names.end(), name) != names.end())
            << entry.path() << " belongs to no corpus file";
    }
    if (updatingReferences()) return;
    for (const auto& name : names) EXPECT_TRUE(fs::exists(kReferenceDir / (name + ".txt"))) << name;
}

}  // namespace
