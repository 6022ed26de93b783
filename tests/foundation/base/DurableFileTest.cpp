/*
 * Writes files through DurableFile and checks the bytes, the permission bits and the error text.
 * The object is created, written in pieces and then finished; after a failed write, further calls
 * return false and error() keeps the first message. writeFileDurably does it in one call and
 * returns the message.
 */
#include "foundation/base/DurableFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/TempDir.h"

namespace marqo {
namespace {

namespace fs = std::filesystem;

class DurableFileTest : public ::testing::Test {
  protected:
    static std::string read(const fs::path& p) {
        std::ostringstream out;
        out << std::ifstream(p, std::ios::binary).rdbuf();
        return out.str();
    }
    testing::TempDir dir{"sv_durable"};
};

TEST_F(DurableFileTest, ContentWrittenInPiecesArrivesWholeWithTheModeAsked) {
    const std::string big(300 * 1024, 'x');
    DurableFile file(dir / "a", 0600);
    EXPECT_TRUE(file.write("head "));
    EXPECT_TRUE(file.write(big));
    EXPECT_TRUE(file.finish());
    EXPECT_EQ(file.error(), "");
    EXPECT_EQ(read(dir / "a"), "head " + big);
    struct stat info {};
    ASSERT_EQ(::stat((dir / "a").c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    syncFolder(dir.path());
}

// Each failing step is reported once, naming the step and the path; later steps do nothing.
TEST_F(DurableFileTest, FailuresNameTheStepAndThePath) {
    const fs::path missing = dir / "no-folder" / "a";
    EXPECT_EQ(writeFileDurably(missing, "x"),
              "cannot create \"" + missing.string() + "\": No such file or directory");

    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // On Linux this device can be opened but refuses each write for lack of space, so the failure
    // comes at the write step and not at creation.
    fs::create_symlink("/dev/full", dir / "full");
    DurableFile file(dir / "full");
    EXPECT_FALSE(file.write("bytes"));
    EXPECT_FALSE(file.write("more"));
    EXPECT_FALSE(file.finish());
    EXPECT_EQ(file.error(), "cannot write \"" + (dir / "full").string() + "\": No space left on device");
}

}  // namespace
}  // namespace marqo
