// Every GP3, GP4 and GP5 file of the shared corpus reads, and what it gives agrees with the
// invariants the importer relies on.

#include "import/gpdoc/GPBinaryReader.h"
#include "import/gpdoc/GPExceptions.h"
#include "tests/support/Corpus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> corpusFiles() {
    std::vector<fs::path> files;
    const fs::path root = marqo::testing::corpusGpDir();
    for (const char* dir : {"gp3", "gp4", "gp5"}) {
        if (!fs::is_directory(root / dir)) continue;
        for (const auto& entry : fs::directory_iterator(root / dir)) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(GPBinaryCorpus, EveryFileReads) {
    SV_REQUIRE_CORPUS();
    const auto files = corpusFiles();
    ASSERT_FALSE(files.empty()) << "no GP3/GP4/GP5 files under " << marqo::testing::corpusGpDir();
    for (const auto& path : files) {
        SCOPED_TRACE(path.string());
        std::shared_ptr<gpdoc::GPDocument> doc;
        try {
            gpdoc::GPBinaryReader reader(path);
            doc = reader.read();
            // The whole stream is consumed: nothing left over means every gate matched.
        } catch (const std::exception& e) {
            ADD_FAILURE() << "read failed: " << e.what();
            continue;
        }
        const std::string ext = path.extension().string();
        const int major = doc->version / 100;
        EXPECT_EQ("." + std::string("gp") + std::to_string(major), ext);
        EXPECT_FALSE(doc->tracks.empty());
        for (const auto& track : doc->tracks) {
            ASSERT_EQ(track.staves.size(), 1u);
            const auto& staff = track.staves[0];
            EXPECT_EQ(staff.measures.size(), doc->measureHeaders.size());
            ASSERT_TRUE(staff.stringCount.has_value());
            for (const auto& measure : staff.measures) {
                EXPECT_EQ(measure.size(), doc->version >= 500 ? 2u : 1u);
                for (const auto& voice : measure) {
                    for (const auto& beat : voice) {
                        for (const auto& note : beat.notes) {
                            ASSERT_TRUE(note.string.has_value());
                            EXPECT_GE(*note.string, 0);
                            EXPECT_LT(*note.string, *staff.stringCount);
                        }
                    }
                }
            }
        }
    }
}

// GP4 stores one slide kind per note as a number, GP5 as bit flags; the same song saved in
// both formats gives the same slides.
TEST(GPBinaryCorpus, Gp4SlidesMatchTheSameSongInGp5) {
    SV_REQUIRE_CORPUS();
    const fs::path root = marqo::testing::corpusGpDir();
    const auto gp4 = gpdoc::GPBinaryReader(root / "gp4" / "slides.gp4").read();
    const auto gp5 = gpdoc::GPBinaryReader(root / "gp5" / "slides.gp5").read();
    auto slides = [](const gpdoc::GPDocument& doc) {
        std::vector<std::string> out;
        for (const auto& measure : doc.tracks.at(0).staves.at(0).measures) {
            for (const auto& beat : measure.at(0)) {
                for (const auto& n : beat.notes) {
                    std::string s = "s" + std::to_string(n.string.value_or(-1)) + ":";
                    for (bool flag : {n.shiftSlide, n.legatoSlide, n.slideOutDown, n.slideOutUp,
                                      n.slideInFromBelow, n.slideInFromAbove}) {
                        s += flag ? '1' : '0';
                    }
                    out.push_back(s);
                }
            }
        }
        return out;
    };
    const auto expected = slides(*gp5);
    ASSERT_EQ(expected.size(), 10u);
    EXPECT_EQ(slides(*gp4), expected);
}

// Cutting a real file short anywhere ends in a gpdoc error. A cut that leaves a read succeeding
// may only have removed bytes the reader never looks at (padding some writers leave at the end),
// so the song must then be the same as from the whole file.
TEST(GPBinaryCorpus, EveryTruncationThrowsAGpdocError) {
    SV_REQUIRE_CORPUS();
    for (const auto& path : corpusFiles()) {
        SCOPED_TRACE(path.string());
        gpdoc::GPBinaryReader full(path);
        const auto whole = full.read();
        const std::vector<char>& bytes = full.data();
        // Every length near both ends and about 200 spread over the rest (an odd step, so that
        // the cuts fall on every kind of field across the corpus).
        const size_t size = bytes.size();
        const size_t step = std::max<size_t>(1, size / 200) | 1;
        size_t successes = 0;
        for (size_t length = 0; length < size; length += (length < 32 || length + 32 > size) ? 1 : step) {
            const std::vector<char> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
            gpdoc::GPBinaryReader reader(cut);
            try {
                const auto doc = reader.read();
                ++successes;
                EXPECT_TRUE(*doc == *whole)
                    << "cut at " << length << " of " << size << " reads a different song";
            } catch (const gpdoc::GPError&) {
            } catch (const std::exception& e) {
                ADD_FAILURE() << "cut at " << length << " threw a non-gpdoc error: " << e.what();
            }
        }
        EXPECT_LE(successes, 4u);
    }
}

}  // namespace
