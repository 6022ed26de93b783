#pragma once
// Where the shared corpus of real Guitar Pro files lives, and what a test that reads it does when
// it is not there. The folder is the CMake cache variable SV_TESTDATA_DIR (by default
// ../shared/testdata beside the source folder); its gp/ holds the files and the reference
// summary. Without it a corpus test skips with one line naming the folder, except under CI=true,
// where a missing corpus is a failure: CI always has it, so a skip there would hide a fault.
//
// Use at the top of a corpus test's body (or its fixture's SetUp):
//     SV_REQUIRE_CORPUS();

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace marqo::testing {

// The corpus folder (holds gp/).
inline std::filesystem::path corpusDir() {
    return std::filesystem::path(SV_TESTDATA_DIR);
}

// The folder of the Guitar Pro files: gp3/ .. gp8/ and "reference-summary.jsonl".
inline std::filesystem::path corpusGpDir() {
    return corpusDir() / "gp";
}

// Whether the environment says this is CI (CI=true), where nothing may skip for want of data.
inline bool runningUnderCi() {
    const char* ci = std::getenv("CI");
    return ci && std::strcmp(ci, "true") == 0;
}

// Empty when the corpus is there; otherwise the one line a corpus test reports instead of running.
inline std::string corpusMissing() {
    std::error_code error;
    if (std::filesystem::is_directory(corpusGpDir(), error)) return {};
    return "corpus folder missing: " + corpusGpDir().string() +
           " (configure with -DSV_TESTDATA_DIR=<folder holding gp/> to run the corpus tests)";
}

// A parameterised corpus case's name: the file's path below the corpus folder ("gp5/bends.gp5")
// with every byte that is not a letter or digit made '_' ("gp5_bends_gp5").
template <typename Info>
std::string corpusCaseName(const Info& info) {
    std::string name = info.param;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

}  // namespace marqo::testing

// Skips the calling test with one line when the corpus is missing; fails instead under CI=true.
#define SV_REQUIRE_CORPUS()                                                     \
    do {                                                                        \
        const std::string svCorpusMissing_ = ::marqo::testing::corpusMissing(); \
        if (!svCorpusMissing_.empty()) {                                        \
            if (::marqo::testing::runningUnderCi()) FAIL() << svCorpusMissing_; \
            GTEST_SKIP() << svCorpusMissing_;                                   \
        }                                                                       \
    } while (false)
