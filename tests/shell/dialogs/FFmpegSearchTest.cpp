/*
 * Tests how an ffmpeg program is looked up: which directories a PATH text yields, which files are
 * accepted, and how the search passes over one file for the next or ends on a flag. The tests that
 * need files create real ones with real permission bits, in a temporary folder that is emptied
 * before each test and removed after it.
 */
#include "shell/dialogs/FFmpegSearch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace marqo {
namespace {

namespace fs = std::filesystem;

class FFmpegSearchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        base = fs::temp_directory_path() / ("sv_ffsearch_" + std::to_string(::getpid()));
        fs::remove_all(base);
        fs::create_directories(base);
    }
    void TearDown() override { fs::remove_all(base); }

    // A file "ffmpeg" in a new folder `name`, with the permission bits given.
    fs::path program(const std::string& name, mode_t mode) {
        fs::create_directories(base / name);
        fs::path file = base / name / "ffmpeg";
        // The temporary stream closes the file at the end of this statement. The mode is set
        // afterwards with chmod because the umask, which applies at creation, could drop the write
        // bits some cases depend on.
        std::ofstream(file) << "#!/bin/sh\n";
        ::chmod(file.c_str(), mode);
        return file;
    }

    fs::path base;
};

TEST_F(FFmpegSearchTest, DirectoriesKeepPathOrderSkipRelativeEntriesAndEndWithTheSystemOnes) {
    // The empty entry, "bin" and "./x" drop out; /a and /b stay in order ahead of the two fixed
    // directories.
    const auto dirs = ffmpegSearchDirectories("/a::bin:./x:/b");
    const std::vector<fs::path> expected{"/a", "/b", "/usr/local/bin", "/usr/bin"};
    EXPECT_EQ(dirs, expected);
    EXPECT_EQ(ffmpegSearchDirectories("").size(), 2u);
}

TEST_F(FFmpegSearchTest, TrustedExecutableTable) {
    struct Case {
        const char* name;
        mode_t mode;
        bool trusted;
    };
    // 0775 and 0757 each add a single write bit to 0755, for the group and for others; 0644 has no
    // execute bit.
    const Case cases[] = {
        {"plain", 0755, true},           {"owner-only", 0700, true},      {"group-writable", 0775, false},
        {"world-writable", 0757, false}, {"not-executable", 0644, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isTrustedExecutable(program(c.name, c.mode)), c.trusted);
    }
    // Directories usually carry execute bits too, so the mode alone would not rule this one out.
    fs::create_directories(base / "dir" / "ffmpeg");
    EXPECT_FALSE(isTrustedExecutable(base / "dir" / "ffmpeg")) << "a directory";
    EXPECT_FALSE(isTrustedExecutable(base / "missing" / "ffmpeg"));
}

TEST_F(FFmpegSearchTest, SkipsAnFFmpegOthersCanWriteAndFindsTheNextOne) {
    // Executable and first in the path, so it would win if order and the execute bit were all that
    // counted.
    program("planted", 0777);
    const fs::path good = program("good", 0755);
    const std::atomic<bool> running{false};
    const std::string path = (base / "planted").string() + ":" + (base / "good").string();
    EXPECT_EQ(findFFmpeg(path, running), good);
}

TEST_F(FFmpegSearchTest, StopFlagEndsTheSearch) {
    program("good", 0755);
    // The file is acceptable, so only the flag, set before the call, can account for the empty
    // result.
    const std::atomic<bool> stopped{true};
    EXPECT_FALSE(findFFmpeg((base / "good").string(), stopped));
}

}  // namespace
}  // namespace marqo
