/*
 * Runs AssetManager on real files in a temporary root: opening and reading assets, listing
 * folders, and the errors for names that are missing or of the wrong kind. The tests write files
 * under the root and then ask for them by names relative to it. The later tests need no files:
 * they check that resource ids grow and never repeat, also across threads, and that the engine's
 * exceptions build their messages from class and subject.
 */
#include "engine/assets/AssetManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/assets/Exceptions.h"
#include "engine/assets/ResourceId.h"
#include "tests/support/TempDir.h"

namespace brisel {
namespace {

namespace fs = std::filesystem;

// A fresh asset root under the temporary folder, removed afterwards.
class TempAssets : public ::testing::Test {
  protected:
    // Creates the parent folders as needed, so tests can name nested paths directly. The temporary
    // stream closes at the end of its statement, so the content is on disk before a manager opens
    // it.
    void write(const fs::path& relative, const std::string& content) {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative, std::ios::binary) << content;
    }
    // Makes a new manager at each call. In the tests it is gone by the end of the statement, so an
    // opened asset has to stay usable without its manager.
    AssetManager manager() const { return AssetManager(root.path().wstring()); }

    marqo::testing::TempDir root{"sv_assets"};
};

TEST_F(TempAssets, OpenReadsTheWholeFile) {
    // The length is given because the text has a zero byte inside: 7 bytes of JSON, the zero and
    // "tail" make 12. Without it the string would end at the zero.
    write("config/a.json", std::string("{\"a\":1}\0tail", 12));
    auto asset = manager().open(L"config/a.json");
    EXPECT_EQ(asset->size(), 12u);
    EXPECT_EQ(asset->readAll(), std::string("{\"a\":1}\0tail", 12));
}

TEST_F(TempAssets, ReadContinuesWhereThePreviousReadEnded) {
    write("mesh.bin", "abcdefgh");
    auto asset = manager().open(L"mesh.bin");
    char buffer[8] = {};
    // The asset keeps its own position, which moves through 0, 3, 6 and 8 in this test.
    EXPECT_EQ(asset->read(buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    EXPECT_EQ(asset->read(buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "def");
    // Only two bytes remain.
    EXPECT_EQ(asset->read(buffer, 8), 2u);
    EXPECT_EQ(std::string(buffer, 2), "gh");
    // At the end a read gives 0 bytes; it is not an error.
    EXPECT_EQ(asset->read(buffer, 8), 0u);
}

TEST_F(TempAssets, ReadAllAfterAPartialReadGivesTheRest) {
    write("f.txt", "headerbody");
    auto asset = manager().open(L"f.txt");
    char buffer[6];
    asset->read(buffer, 6);
    // The position is shared between read and readAll: 6 of the 10 bytes are gone, so only the
    // last 4 come back.
    EXPECT_EQ(asset->readAll(), "body");
}

TEST_F(TempAssets, EmptyFileHasSizeZero) {
    write("empty.json", "");
    auto asset = manager().open(L"empty.json");
    EXPECT_EQ(asset->size(), 0u);
    EXPECT_EQ(asset->readAll(), "");
}

TEST_F(TempAssets, OpeningWhatIsNoFileThrowsFileNotFoundWithTheAskedName) {
    fs::create_directories(root / "folder");
    // Three ways to be no file: a missing name, an existing folder, and a name whose folder is
    // missing. The folder needs refusing explicitly, since POSIX systems let a directory be opened
    // for reading.
    for (const std::wstring name : {L"missing.json", L"folder", L"nested/missing.txt"}) {
        try {
            manager().open(name);
            ADD_FAILURE() << "no exception for " << std::string(name.begin(), name.end());
        } catch (const FileNotFound& e) {
            // Copying character by character is enough here because the names are plain ASCII.
            std::string narrow(name.begin(), name.end());
            // The message carries the name as it was asked for, without the root in front.
            EXPECT_EQ(std::string(e.what()), "brisel::FileNotFound {" + narrow + "}");
            EXPECT_EQ(e.path(), name);
        }
    }
}

TEST_F(TempAssets, ListGivesRegularFilesSortedByNameWithoutDescending) {
    write("config/b.json", "{}");
    write("config/a.json", "{}");
    write("config/C.txt", "");
    write("config/linux/x.json", "{}");
    fs::create_directories(root / "config/empty");
    // Sorting goes by character code, so the capital "C" comes before "a". The subfolders "linux"
    // and "empty" do not appear, and each name keeps its folder, so it can be passed to open as it
    // is.
    std::list<std::wstring> expected{L"config/C.txt", L"config/a.json", L"config/b.json"};
    EXPECT_EQ(manager().list(L"config"), expected);
    EXPECT_EQ(manager().list(L"config/linux"), std::list<std::wstring>{L"config/linux/x.json"});
}

TEST_F(TempAssets, ListingWhatIsNoFolderThrowsAFileSystemError) {
    write("file.json", "{}");
    EXPECT_THROW(manager().list(L"missing"), fs::filesystem_error);
    // An existing file is no folder either and gives the same error type, not an empty list.
    EXPECT_THROW(manager().list(L"file.json"), fs::filesystem_error);
}

TEST_F(TempAssets, NonAsciiNamesSurviveTheRoundTrip) {
    write(fs::path(u8"i18n/pl-żółw.json"), "{}");
    auto names = manager().list(L"i18n");
    ASSERT_EQ(names.size(), 1u);
    // The expected name is spelled with code points, so it does not depend on how this source file
    // is read. Opening the listed name closes the circle.
    EXPECT_EQ(names.front(), L"i18n/pl-\u017C\u00F3\u0142w.json");
    EXPECT_EQ(manager().open(names.front())->readAll(), "{}");
}

TEST(AssetManagerIds, TwoManagersHaveDifferentIdsAndEveryTakeAdvances) {
    AssetManager first(L"a");
    // A manager draws its id from the same counter as takeResourceId, so a number taken between
    // two managers lies between their ids.
    std::uint64_t between = takeResourceId();
    AssetManager second(L"b");
    EXPECT_GT(between, first.id());
    EXPECT_GT(second.id(), between);
}

TEST(ResourceIdConcurrent, NumbersNeverRepeatAcrossThreads) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    // Each thread appends to its own list and the outer vector is sized before the threads start,
    // so no lock is needed.
    std::vector<std::vector<std::uint64_t>> taken(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&taken, t] {
            for (int i = 0; i < kPerThread; ++i) taken[t].push_back(takeResourceId());
        });
    }
    for (auto& thread : threads) thread.join();
    std::vector<std::uint64_t> all;
    for (auto& list : taken) all.insert(all.end(), list.begin(), list.end());
    std::sort(all.begin(), all.end());
    // After sorting, equal numbers would be neighbours, so finding no such pair proves all 8000
    // distinct.
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    // Zero is never handed out.
    EXPECT_GE(all.front(), 1u);
}

TEST(EngineExceptions, MessagesNameClassAndSubject) {
    EXPECT_STREQ(IncorrectFileFormat(L"mesh/a.mesh").what(), "brisel::IncorrectFileFormat {mesh/a.mesh}");
    // The wide subject turns into UTF-8 in the message: U+00E9 becomes the bytes C3 A9.
    EXPECT_STREQ(UnsupportedFileVersion(L"mesh/\u00E9.mesh").what(),
                 "brisel::UnsupportedFileVersion {mesh/\xC3\xA9.mesh}");
    EXPECT_STREQ(MaterialNotFound("hud.button").what(), "brisel::MaterialNotFound {hud.button}");
    EXPECT_STREQ(NotFoundException().what(), "Unknown exception");
    // Copies keep subject and message.
    FileNotFound original(L"x.png");
    FileNotFound copy = original;
    EXPECT_STREQ(copy.what(), "brisel::FileNotFound {x.png}");
    EXPECT_EQ(copy.path(), L"x.png");
}

}  // namespace
}  // namespace brisel
