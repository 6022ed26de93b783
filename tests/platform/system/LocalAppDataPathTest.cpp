/*
 * Checks where getLocalAppDataPath puts the user data folder, which access rights it gets and what
 * comes back when it cannot be made. The tests steer it with environment variables that point into
 * a temporary folder, then look at the file system and at the log lines the fixture caught.
 */
#include "platform/system/LocalAppDataPath.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "foundation/base/Log.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace nimbwin {
namespace {

namespace fs = std::filesystem;

using marqo::testing::ScopedEnv;

class LocalAppDataPath : public ::testing::Test {
  protected:
    void SetUp() override {
        // The sink holds a pointer to this fixture, so TearDown must replace it before lines is
        // destroyed.
        marqo::setLogSink([this](std::string_view line) { lines.emplace_back(line); });
    }
    void TearDown() override { marqo::setLogSink({}); }
    // Keeps only the permission bits. The struct starts zeroed, so a path that cannot be read
    // gives 0.
    static unsigned mode(const fs::path& p) {
        struct stat s {};
        ::stat(p.c_str(), &s);
        return s.st_mode & 0777;
    }

    marqo::testing::TempDir base{"sv_appdata"};
    std::vector<std::string> lines;
};

TEST_F(LocalAppDataPath, CreatesTheFolderUnderXdgDataHomeWithOwnerOnlyAccess) {
    // Neither "data" nor "deeper" exists yet, so the call has to create the parents as well, also
    // with mode 0700.
    fs::path dataHome = base / "data" / "deeper";
    ScopedEnv xdg("XDG_DATA_HOME", dataHome.c_str());
    fs::path folder = getLocalAppDataPath("Strumvane");
    EXPECT_EQ(folder, dataHome / "Strumvane");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(mode(folder), 0700u);
    EXPECT_EQ(mode(dataHome), 0700u);
    // A second call finds the folder that exists.
    EXPECT_EQ(getLocalAppDataPath("Strumvane"), folder);
    EXPECT_TRUE(lines.empty());
}

TEST_F(LocalAppDataPath, FallsBackToHomeWhenXdgDataHomeIsUnsetEmptyOrRelative) {
    ScopedEnv home("HOME", base.path().c_str());
    // The cast gives the three list elements one type; a bare nullptr would keep the compiler from
    // deducing it.
    for (const char* value : {static_cast<const char*>(nullptr), "", "relative/data"}) {
        ScopedEnv xdg("XDG_DATA_HOME", value);
        EXPECT_EQ(getLocalAppDataPath("Strumvane"), base / ".local" / "share" / "Strumvane");
    }
    EXPECT_FALSE(fs::exists(fs::current_path() / "relative"));
}

TEST_F(LocalAppDataPath, AFileInTheWayGivesAnEmptyPathAndAnErrorLine) {
    // The temporary stream closes at the end of this statement, so the file is in place before the
    // call.
    std::ofstream(base / "Strumvane") << "not a folder";
    ScopedEnv xdg("XDG_DATA_HOME", base.path().c_str());
    EXPECT_TRUE(getLocalAppDataPath("Strumvane").empty());
    ASSERT_EQ(lines.size(), 1u);
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(lines[0].rfind("Strumvane E: Unable to create the user data folder \"", 0), 0u) << lines[0];
}

}  // namespace
}  // namespace nimbwin
