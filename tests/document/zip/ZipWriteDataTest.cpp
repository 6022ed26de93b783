/*
 * Saves archives with ZipWriteData into a temporary folder and checks them by reading them back
 * through ZipReadData, through libzip itself and through the DocZipContainerFile handle. A writer
 * takes entries first and is saved once; after that it refuses both another save and more entries.
 * Saving goes through a "<path>.tmp" neighbour of the target, so the tests look at the folder as
 * well as the archive: the target must be either complete or unchanged, and the neighbour must be
 * gone. The failure tests break one stage each: creating the file, writing it, and putting it in
 * the target's place.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>

#include "ZipTestSupport.h"
#include "document/zip/DocZipContainerFile.h"
#include "document/zip/ZipExceptions.h"
#include "document/zip/ZipReadData.h"
#include "document/zip/ZipWriteData.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using namespace ziptest;
using ziparch::ZipReadData;
using ziparch::ZipWriteData;

namespace {

class ZipWriteDataTest : public ::testing::Test {
  protected:
    static void writeText(const fs::path& p, const std::string& text) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the next line of a test sees the full file.
        std::ofstream(p, std::ios::binary) << text;
    }
    static std::string readText(const fs::path& p) {
        // readFile throws when the file cannot be opened, so a target that vanished fails the test
        // instead of comparing as empty text.
        auto bytes = readFile(p.string());
        return {bytes.begin(), bytes.end()};
    }
    // A writer holding two entries; the bytes live in the fixture until save.
    std::shared_ptr<ZipWriteData> twoEntries() {
        auto writer = ZipWriteData::create();
        writer->addTextEntry("index.json", indexText);
        writer->addBinaryEntry("doc.json", docBytes);
        return writer;
    }

    marqo::testing::TempDir dir{"sv_ziparch"};
    std::string indexText = "{\"version\": 1}";
    // 500 lines of "doc.json line i\n" come to 8890 bytes of repetitive text: 15 fixed bytes a
    // line plus 1390 digits.
    std::vector<uint8_t> docBytes = entryContent("doc.json", 500);
};

}  // namespace

TEST_F(ZipWriteDataTest, SavedEntriesReadBackInTheOrderAddedEachDeflated) {
    // A named variable, not a temporary in the call below, so that it still exists when save runs.
    const std::vector<uint8_t> empty;
    const std::string cover = "\x89PNG\r\n\x1a\n\0\0binary";
    auto writer = ZipWriteData::create();
    writer->addTextEntry("index.json", indexText);
    writer->addBinaryEntry("doc.json", docBytes);
    writer->addBinaryEntry("empty.bin", empty);
    writer->addTextEntry("covers/cover.png", cover);
    const fs::path target = dir / "song.svd";
    writer->save(target.string());

    // After a successful save only the target may remain in the folder.
    EXPECT_FALSE(fs::exists(dir / "song.svd.tmp"));
    auto reader = ZipReadData::openFile(target.string());
    EXPECT_EQ(reader->entryNames(),
              (std::vector<std::string>{"index.json", "doc.json", "empty.bin", "covers/cover.png"}));
    EXPECT_EQ(reader->readEntry("index.json"), std::vector<uint8_t>(indexText.begin(), indexText.end()));
    EXPECT_EQ(reader->readEntry("doc.json"), docBytes);
    EXPECT_TRUE(reader->readEntry("empty.bin").empty());
    EXPECT_EQ(reader->readEntry("covers/cover.png"), std::vector<uint8_t>(cover.begin(), cover.end()));

    int error = 0;
    // Opening with libzip directly checks the file independently of ZipReadData. ZIP_CHECKCONS
    // adds stricter consistency checks and makes the open fail when they do not hold.
    zip_t* archive = zip_open(target.string().c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    ASSERT_NE(archive, nullptr) << error;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        ASSERT_EQ(zip_stat_index(archive, i, 0, &st), 0);
        // This covers "empty.bin" too: an entry of zero bytes is also expected to be marked as
        // deflated.
        EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE) << st.name;
    }
    // Closes the archive without writing anything back.
    zip_discard(archive);
}

TEST_F(ZipWriteDataTest, SavingOverAnExistingFileReplacesItWhole) {
    const fs::path target = dir / "song.svd";
    // The old file is longer than the new archive, whose entries hold 8904 bytes before
    // compression. Bytes left over from overwriting in place would therefore remain behind the
    // archive's end.
    writeText(target, std::string(100000, 'x'));
    twoEntries()->save(target.string());
    auto reader = ZipReadData::openFile(target.string());
    EXPECT_EQ(reader->entryNames(), (std::vector<std::string>{"index.json", "doc.json"}));
    EXPECT_EQ(reader->readEntry("doc.json"), docBytes);
}

TEST_F(ZipWriteDataTest, AnArchiveWithoutEntriesIsStillAnArchive) {
    const fs::path target = dir / "empty.zip";
    // libzip by default leaves no file behind for an archive without entries, so the file's
    // existence is asserted before it is opened.
    ZipWriteData::create()->save(target.string());
    ASSERT_TRUE(fs::exists(target));
    int error = 0;
    zip_t* archive = zip_open(target.string().c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    ASSERT_NE(archive, nullptr) << error;
    EXPECT_EQ(zip_get_num_entries(archive, 0), 0);
    zip_discard(archive);
}

// Every failure while saving is an exception; the file that was there stays as it was and no
// temporary file is left behind.
TEST_F(ZipWriteDataTest, SavingIntoAMissingFolderThrowsAndCreatesNothing) {
    const fs::path target = dir / "missing" / "song.svd";
    // A try block instead of EXPECT_THROW, because the message is compared too. An exception of
    // another type leaves the test body and fails the test.
    try {
        twoEntries()->save(target.string());
        FAIL() << "save succeeded";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "cannot save zip file");
    }
    // The save must not create the missing parent folder either.
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST_F(ZipWriteDataTest, AFullDiskLeavesTheOldFileIntact) {
    // The device exists on Linux; elsewhere the test is skipped, not passed.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const fs::path target = dir / "song.svd";
    writeText(target, "the old document");
    // Every write to "<path>.tmp" fails with "no space left on device".
    fs::create_symlink("/dev/full", dir / "song.svd.tmp");
    EXPECT_THROW(twoEntries()->save(target.string()), std::runtime_error);
    EXPECT_EQ(readText(target), "the old document");
    // symlink_status looks at the link itself and not at the device behind it, so this asks
    // whether the name is gone from the folder.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "song.svd.tmp")));
}

TEST_F(ZipWriteDataTest, AFailedReplacementLeavesTheTargetIntact) {
    // A folder with content cannot be replaced by a file.
    const fs::path target = dir / "song.svd";
    // The target's own name becomes a folder. Unlike with the full disk, the temporary file can be
    // written here, and the failure comes when it should take the target's place.
    fs::create_directories(target);
    writeText(target / "keep.txt", "kept");
    EXPECT_THROW(twoEntries()->save(target.string()), std::runtime_error);
    EXPECT_EQ(readText(target / "keep.txt"), "kept");
    EXPECT_FALSE(fs::exists(dir / "song.svd.tmp"));
}

TEST_F(ZipWriteDataTest, CallerErrorsAreRefused) {
    auto writer = twoEntries();
    // The name is already taken by twoEntries, and a duplicate is refused at the add, not at the
    // save.
    EXPECT_THROW(writer->addTextEntry("index.json", indexText), std::invalid_argument);
    writer->save((dir / "a.zip").string());
    // One save uses the writer up, even when the second one names another path.
    EXPECT_THROW(writer->save((dir / "b.zip").string()), std::logic_error);
    EXPECT_THROW(writer->addTextEntry("late.json", indexText), std::logic_error);
    EXPECT_FALSE(fs::exists(dir / "b.zip"));
}

TEST_F(ZipWriteDataTest, ContainerHandleRefusesTheOtherKindOfOperation) {
    // A writing handle gets its path only at save, a reading handle when it is made. Each refuses
    // the other's operations with the same exception type.
    auto writing = marqo::DocZipContainerFile::forWriting();
    EXPECT_THROW(writing.readEntry("index.json"), marqo::DocZipContainerFile::UnsupportedOperation);
    EXPECT_THROW(writing.hasEntry("index.json"), marqo::DocZipContainerFile::UnsupportedOperation);
    writing.addTextEntry("index.json", indexText);
    writing.save(dir / "song.svd");

    auto reading = marqo::DocZipContainerFile::forReading(dir / "song.svd");
    EXPECT_THROW(reading.save(dir / "other.svd"), marqo::DocZipContainerFile::UnsupportedOperation);
    EXPECT_THROW(reading.addTextEntry("x", indexText), marqo::DocZipContainerFile::UnsupportedOperation);
    EXPECT_THROW(reading.addBinaryEntry("x", docBytes), marqo::DocZipContainerFile::UnsupportedOperation);
    // The refused save must not have touched the disk.
    EXPECT_FALSE(fs::exists(dir / "other.svd"));
    EXPECT_TRUE(reading.hasEntry("index.json"));
    EXPECT_EQ(reading.readEntry("index.json"), std::vector<uint8_t>(indexText.begin(), indexText.end()));
    // The second argument limits the size: the entry holds 14 bytes, more than the 3 allowed, so
    // the read throws instead of returning a shortened entry.
    EXPECT_THROW(reading.readEntry("index.json", 3), ziparch::EntryTooLarge);
    EXPECT_STREQ(marqo::DocZipContainerFile::UnsupportedOperation().what(), "Unknown exception");
}
