// Every GPX and zipped GP file of the shared corpus reads into a song, checked against the
// second opinion of reference-summary.jsonl (what another open reader makes of each file).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "foundation/json/Parser.h"
#include "import/gpdoc/GPContainerReader.h"
#include "tests/support/Corpus.h"

namespace fs = std::filesystem;

namespace {

const fs::path kCorpus = marqo::testing::corpusGpDir();

std::vector<std::string> corpusFiles() {
    std::vector<std::string> files;
    for (const char* folder : {"gp6", "gp7", "gp8"}) {
        if (!fs::is_directory(kCorpus / folder)) continue;
        for (const auto& entry : fs::directory_iterator(kCorpus / folder)) {
            const auto ext = entry.path().extension();
            if (ext == ".gpx" || ext == ".gp")
                files.push_back(std::string(folder) + "/" + entry.path().filename().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

const std::map<std::string, nimbjson::json>& references() {
    static const std::map<std::string, nimbjson::json> refs = [] {
        std::map<std::string, nimbjson::json> out;
        std::ifstream in(kCorpus / "reference-summary.jsonl");
        std::string line;
        while (std::getline(in, line)) {
            nimbjson::json value = nimbjson::Parser(line).parse();
            out[value.at("file").asString()] = value;
        }
        return out;
    }();
    return refs;
}

std::string str(const std::u8string& s) {
    return {s.begin(), s.end()};
}

}  // namespace

class GPContainerCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(GPContainerCorpus, ReadsIntoASongMatchingTheReference) {
    const std::string& file = GetParam();
    gpdoc::GPContainerReader reader(kCorpus / file);
    std::shared_ptr<gpdoc::GPDocument> doc;
    ASSERT_NO_THROW(doc = fs::path(file).extension() == ".gpx" ? reader.readGpx() : reader.readGp7());
    ASSERT_TRUE(doc);
    // GP6 scores carry no "GPVersion"; their version stays 0.
    if (fs::path(file).extension() == ".gp") {
        EXPECT_GE(doc->version, 700);
    }

    // Every staff has one measure per header.
    for (const auto& track : doc->tracks) {
        ASSERT_FALSE(track.staves.empty());
        for (const auto& staff : track.staves) EXPECT_EQ(staff.measures.size(), doc->measureHeaders.size());
    }

    const auto found = references().find(file);
    ASSERT_NE(found, references().end()) << "no reference line";
    const nimbjson::json& ref = found->second;
    EXPECT_EQ(str(doc->title), ref.at("title").asString());
    EXPECT_EQ(str(doc->artist), ref.at("artist").asString());
    EXPECT_EQ(doc->measureHeaders.size(), size_t(ref.at("masterBars").asInt()));
    const auto& refTracks = ref.at("tracks");
    ASSERT_EQ(doc->tracks.size(), refTracks.size());
    for (size_t t = 0; t < doc->tracks.size(); ++t) {
        const auto& track = doc->tracks[t];
        const auto& refTrack = refTracks.at(t);
        SCOPED_TRACE("track " + std::to_string(t));
        EXPECT_EQ(str(track.name), refTrack.at("name").asString());
        EXPECT_EQ(track.staves.size(), size_t(refTrack.at("staves").asInt()));
        const auto& staff = track.staves[0];
        if (!refTrack.at("percussion").asBool()) {
            // The reference lists the highest string first; we keep the lowest first.
            std::vector<int32_t> refTuning;
            for (const auto& pitch : refTrack.at("tuning").asArray())
                refTuning.insert(refTuning.begin(), pitch.asInt());
            EXPECT_EQ(staff.tuning, refTuning);
            EXPECT_EQ(staff.capo, refTrack.at("capo").asInt());
        }
        size_t beats = 0, notes = 0;
        for (const auto& measure : staff.measures) {
            // The reference gives a bar without beats one rest; our song keeps it empty.
            if (measure.empty() || measure[0].empty()) {
                ++beats;
                continue;
            }
            beats += measure[0].size();
            for (const auto& beat : measure[0]) notes += beat.notes.size();
        }
        EXPECT_EQ(beats, size_t(refTrack.at("beats").asInt())) << "beats";
        EXPECT_EQ(notes, size_t(refTrack.at("notes").asInt())) << "notes";
    }
}

// Without the corpus there are no cases; the test below says why.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(GPContainerCorpus);
INSTANTIATE_TEST_SUITE_P(Corpus, GPContainerCorpus, ::testing::ValuesIn(corpusFiles()),
                         marqo::testing::corpusCaseName<::testing::TestParamInfo<std::string>>);

TEST(GPContainerCorpusFiles, TheCorpusIsThere) {
    // Without the corpus the walk above runs no case; say so instead of passing quietly.
    SV_REQUIRE_CORPUS();
    EXPECT_GE(corpusFiles().size(), 100u) << "corpus missing under " << kCorpus;
}
