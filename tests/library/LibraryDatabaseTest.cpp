/*
 * Runs the library's update against real files in temporary folders and checks the entries, the
 * configuration and the log afterwards. An update first reads the recent documents from the
 * configuration, then walks the library folder and writes what it finds back to the recent list,
 * so a later update meets the same documents by the first way. Covers follow on worker threads and
 * have to be waited for. The remaining tests cover the update lock, and the listeners and ids of
 * single entries.
 */
#include "library/LibraryDatabase.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "engine/image/GenericBitmap.h"
#include "foundation/json/Json.h"
#include "tests/library/LibraryTestSupport.h"
#include "tests/support/LogCapture.h"

namespace marqo {
namespace {

using namespace librarytest;

// The scan accepts a uuid only in canonical form, lower-case hexadecimal in groups of 8, 4, 4, 4
// and 12; these constants keep to it so that tests can fail for other reasons.
constexpr const char* kU1 = "11111111-1111-4111-8111-111111111111";
constexpr const char* kU2 = "22222222-2222-4222-8222-222222222222";
constexpr const char* kU3 = "33333333-3333-4333-8333-333333333333";
constexpr const char* kU4 = "44444444-4444-4444-8444-444444444444";
constexpr const char* kU5 = "55555555-5555-4555-8555-555555555555";

// 2040-04-17: past the signed 32-bit range of seconds.
constexpr int64_t k2040 = 2218233600LL;

// Takes a snapshot keyed by uuid, so tests do not depend on the order of the entries. The shared
// pointers keep the entries alive, and a change made to one later, such as a cover arriving, shows
// through them.
std::map<std::string, std::shared_ptr<LibraryDatabaseEntry>> entriesOf(LibraryDatabase& db) {
    std::map<std::string, std::shared_ptr<LibraryDatabaseEntry>> out;
    db.forEachEntry([&out](const std::shared_ptr<LibraryDatabaseEntry>& e) { out[e->getUuid()] = e; });
    return out;
}

void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before a test goes on to read it.
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> recentDocs(AppContext& ctx) {
    std::vector<std::string> out;
    // A missing list and one that is not an array both come back as empty; a test that needs to
    // tell them apart has to ask the configuration itself.
    const nimbjson::json recent = ctx.config.get("recentDocs");
    if (recent.type() != nimbjson::Type::Array) return out;
    for (const auto& element : recent.asArray()) out.push_back(element.asString());
    return out;
}

std::string fileValue(AppContext& ctx, const std::string& uuid) {
    const nimbjson::json file = ctx.config.getDocumentValue(uuid, "file");
    // Any value that is not a string gives the marker, so a comparison with a path fails with a
    // readable message.
    return file.type() == nimbjson::Type::String ? file.asStringRef() : std::string("<none>");
}

// Recent documents are read from the configuration; their files here are not containers, so the
// metadata step keeps what the configuration gave.
TEST(LibraryDatabase, RecentDocumentsTakeTheirValuesAndFallbacksFromTheConfiguration) {
    TempDir dir;
    const fs::path song = dir / "docs/Song.svd";
    const fs::path other = dir / "docs/other.svd";
    writeText(song, "not a zip");
    writeText(other, "not a zip");
    // The list holds the five uuids and the number 42, which names no document and must be passed
    // over. The first and the last uuid share one existing file, so two entries may point to the
    // same path.
    const std::string user =
        R"({"recentDocs": [")" + std::string(kU1) + R"(", 42, ")" + kU2 + R"(", ")" + kU3 + R"(", ")" + kU4 +
        R"(", ")" + kU5 + R"("], "documents": {")" + kU1 + R"(": {"file": ")" + song.string() + R"("}, ")" +
        kU2 + R"(": {"file": ")" + other.string() + R"(", "title": "T2", "artist": "A2", "timestamp": )" +
        std::to_string(k2040) + R"(}, ")" + kU3 + R"(": {"file": ")" + (dir / "docs/deleted.svd").string() +
        R"("}, ")" + kU4 + R"(": {"file": 7}, ")" + kU5 + R"(": {"file": ")" + song.string() +
        R"(", "title": "", "artist": 3, "timestamp": "x"}}})";
    writeText(dir / "config.json", user);
    auto ctx = makeContext(dir.path());
    LibraryDatabase db;
    db.update(ctx);

    struct Expected {
        const char* uuid;
        std::string title, artist;
        int64_t timestamp;
    };
    const Expected expected[] = {
        {kU1, "Song.svd", "Unknown", 0},  // no title, artist or time stamp stored
        {kU2, "T2", "A2", k2040},         // a 2040 time stamp keeps all 64 bits
        {kU5, "Song.svd", "Unknown", 0},  // empty title, non-string artist and time stamp
    };
    auto entries = entriesOf(db);
    ASSERT_EQ(entries.size(), 3u);  // the deleted file (kU3) and the non-string file (kU4) give none
    for (const Expected& e : expected) {
        ASSERT_TRUE(entries.count(e.uuid)) << e.uuid;
        const auto info = entries[e.uuid]->getInfo();
        EXPECT_EQ(info.title, e.title) << e.uuid;
        EXPECT_EQ(info.artist, e.artist) << e.uuid;
        EXPECT_EQ(entries[e.uuid]->getTimestamp(), e.timestamp) << e.uuid;
    }
    EXPECT_EQ(entries[kU2]->getPath(), other);
    // The version went up once for each entry listed, and not for the element or the two documents
    // that gave none.
    EXPECT_EQ(db.getVersion(), 3);
}

TEST(LibraryDatabase, ARecentListThatIsNotAnArrayGivesNoEntriesAndTheScanStillRuns) {
    TempDir dir;
    SvdWriter writer;
    const std::string uuid = writer.write(dir / "lib/a.svd", "Alpha", "Band");
    writeText(dir / "config.json",
              R"({"recentDocs": {"x": 1}, "LibraryFolder": ")" + (dir / "lib").string() + R"("})");
    auto ctx = makeContext(dir.path());
    LibraryDatabase db;
    db.update(ctx);
    auto entries = entriesOf(db);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.begin()->first, uuid);
}

TEST(LibraryDatabase, TheScanFindsDocumentsBelowTheFolderAndMakesThemRecent) {
    TempDir dir;
    SvdWriter writer;
    const fs::path lib = dir / "lib";
    const std::string alpha = writer.write(lib / "a.svd", "Alpha", "Band");
    const std::string deep = writer.write(lib / "sub/subsub/deep.svd", "Deep", "");
    // The extension is compared with its case, so .SVD is passed over; in the next file the last
    // extension is .bak and not .svd.
    writer.write(lib / "upper.SVD", "Upper", "Band");
    writer.write(lib / "backup.svd.bak", "Backup", "Band");
    writeIndexOnly(lib / "empty-title.svd",
                   R"({"uuid": ")" + std::string(kU1) + R"(", "title": "", "artist": ""})");
    // A missing title and an empty one are treated differently: the empty one is replaced by the
    // file name, the missing one leaves the title empty.
    writeIndexOnly(lib / "no-title.svd", R"({"uuid": ")" + std::string(kU2) + R"("})");
    writeIndexOnly(lib / "no-uuid.svd", R"({"title": "Nobody"})");
    writeText(lib / "junk.svd", "not a zip");
    writeText(dir / "config.json", R"({"LibraryFolder": ")" + lib.string() + R"("})");
    auto ctx = makeContext(dir.path());
    LibraryDatabase db;
    db.update(ctx);

    struct Expected {
        std::string uuid, title, artist, file;
    };
    const Expected expected[] = {
        {alpha, "Alpha", "Band", "a.svd"},
        {deep, "Deep", "", "deep.svd"},  // a sub-sub-folder is walked; an empty artist is not set
        {kU1, "empty-title.svd", "", "empty-title.svd"},  // an empty title falls back to the file name
        {kU2, "", "", "no-title.svd"},                    // no title member: the title stays empty
    };
    auto entries = entriesOf(db);
    EXPECT_EQ(entries.size(), 4u);  // not ".SVD", ".svd.bak", an index without uuid or a non-zip
    const std::vector<std::string> recent = recentDocs(*ctx);
    for (const Expected& e : expected) {
        ASSERT_TRUE(entries.count(e.uuid)) << e.title;
        const auto info = entries[e.uuid]->getInfo();
        EXPECT_EQ(info.title, e.title);
        EXPECT_EQ(info.artist, e.artist);
        EXPECT_EQ(info.fileName, e.file);
        EXPECT_EQ(entries[e.uuid]->getTimestamp(), 0);
        // Only membership is checked, because the order of a directory walk is not specified and
        // so the order of the new recent documents is not either.
        EXPECT_NE(std::find(recent.begin(), recent.end(), e.uuid), recent.end()) << e.title;
        EXPECT_EQ(fileValue(*ctx, e.uuid), entries[e.uuid]->getPath().string());
    }
    // Every document found is put at the front, so the front is one of them.
    ASSERT_FALSE(recent.empty());
    EXPECT_TRUE(entries.count(recent.front()));
}

TEST(LibraryDatabase, ADocumentFoundByTheScanGoesToTheFrontOfOlderRecentDocuments) {
    TempDir dir;
    SvdWriter writer;
    const fs::path file = dir / "lib/found.svd";
    const std::string uuid = writer.write(file, "Found", "Band");
    // The older uuid has no stored file, so it can give no entry, yet it must keep its place in
    // the list behind the new one.
    writeText(dir / "config.json", R"({"recentDocs": [")" + std::string(kU1) + R"("], "LibraryFolder": ")" +
                                       (dir / "lib").string() + R"("})");
    auto ctx = makeContext(dir.path());
    LibraryDatabase db;
    db.update(ctx);
    EXPECT_EQ(recentDocs(*ctx), (std::vector<std::string>{uuid, kU1}));
    EXPECT_EQ(fileValue(*ctx, uuid), file.string());
    // The change to the list is only in memory so far; the dirty mark is what tells that the
    // configuration needs saving.
    EXPECT_TRUE(ctx->config.isDirty());
}

TEST(LibraryDatabase, OfTwoFilesWithOneUuidTheOneWalkedLaterWins) {
    TempDir dir;
    const fs::path lib = dir / "lib";
    writeIndexOnly(lib / "first.svd", R"({"uuid": ")" + std::string(kU1) + R"(", "title": "First"})");
    writeIndexOnly(lib / "second.svd", R"({"uuid": ")" + std::string(kU1) + R"(", "title": "Second"})");
    fs::path later;
    // Walks the folder just as a scan would, because the order is up to the file system: the last
    // path seen is the one expected to win. Nothing may be written below lib after this, or the
    // order could change. The configuration file lies outside it.
    for (const auto& item : fs::recursive_directory_iterator(lib)) later = item.path();
    writeText(dir / "config.json", R"({"LibraryFolder": ")" + lib.string() + R"("})");
    auto ctx = makeContext(dir.path());
    LibraryDatabase db;
    db.update(ctx);
    auto entries = entriesOf(db);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[kU1]->getPath(), later);
    EXPECT_EQ(fileValue(*ctx, kU1), later.string());
}

// The walk makes its documents recent in batches; one the configuration refuses (its stored
// "file" is a group) is skipped alone, the others of its batch are listed and made recent.
TEST(LibraryDatabase, ADocumentTheConfigurationRefusesIsSkippedAloneByTheScan) {
    TempDir dir;
    const fs::path lib = dir / "lib";
    writeIndexOnly(lib / "refused.svd", R"({"uuid": ")" + std::string(kU1) + R"(", "title": "Refused"})");
    writeIndexOnly(lib / "taken.svd", R"({"uuid": ")" + std::string(kU2) + R"(", "title": "Taken"})");
    // An object is stored under "file" where a path should go, so the document's path cannot be
    // set there. The failure must not take the other document of the batch with it.
    writeText(dir / "config.json", R"({"documents": {")" + std::string(kU1) + R"(": {"file": {"x": 1}}}, )" +
                                       R"("LibraryFolder": ")" + lib.string() + R"("})");
    auto ctx = makeContext(dir.path());
    LibraryDatabase db;
    db.update(ctx);
    auto entries = entriesOf(db);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.count(kU2), 1u);
    // The refused uuid must not be left in the recent list either, or it would stand there without
    // an entry.
    EXPECT_EQ(recentDocs(*ctx), (std::vector<std::string>{kU2}));
    EXPECT_EQ(fileValue(*ctx, kU2), (lib / "taken.svd").string());
}

TEST(LibraryDatabase, ARecentFileHoldingAnotherUuidLosesItsStoredValuesButStaysListed) {
    TempDir dir;
    SvdWriter writer;
    const fs::path file = dir / "docs/moved.svd";
    // The writer gives the file a uuid of its own, so it no longer matches the one under which the
    // configuration stores this path.
    writer.write(file, "Someone else", "Band");
    writeText(dir / "config.json", R"({"recentDocs": [")" + std::string(kU1) + R"("], "documents": {")" +
                                       kU1 + R"(": {"file": ")" + file.string() + R"(", "title": "Old"}}})");
    auto ctx = makeContext(dir.path());
    LibraryDatabase db;
    db.update(ctx);
    auto entries = entriesOf(db);
    ASSERT_EQ(entries.size(), 1u);
    // The entry had its title from the configuration before the file was opened, and keeps it.
    // Only the stored values are removed, which is why "file" reads as null while the uuid is
    // still in the list.
    EXPECT_EQ(entries[kU1]->getInfo().title, "Old");
    EXPECT_EQ(ctx->config.getDocumentValue(kU1, "file").type(), nimbjson::Type::Null);
    EXPECT_EQ(recentDocs(*ctx), (std::vector<std::string>{kU1}));
}

TEST(LibraryDatabase, AFileWhoseUuidIsNotCanonicalIsSkippedBeforeAnyConfigurationChange) {
    TempDir dir;
    const fs::path lib = dir / "lib";
    // Each is wrong in its own way: a relative path, a G in the last group, a 13th digit in the
    // last group, capital letters, and plain text. A uuid serves as a key in the configuration, so
    // the check has to come before anything is stored.
    const char* uuids[] = {"../../evil", "11111111-1111-4111-8111-11111111111G",
                           "11111111-1111-4111-8111-1111111111111", "AAAAAAAA-1111-4111-8111-111111111111",
                           "x; Quit"};
    int n = 0;
    for (const char* uuid : uuids)
        writeIndexOnly(lib / ("bad" + std::to_string(n++) + ".svd"),
                       R"({"uuid": ")" + std::string(uuid) + R"("})");
    writeText(dir / "config.json", R"({"LibraryFolder": ")" + lib.string() + R"("})");
    auto ctx = makeContext(dir.path());
    testing::LogCapture log;
    LibraryDatabase db;
    db.update(ctx);
    EXPECT_TRUE(entriesOf(db).empty());
    EXPECT_FALSE(ctx->config.isDirty());
    EXPECT_TRUE(recentDocs(*ctx).empty());
    EXPECT_EQ(db.getVersion(), 0);
    int warnings = 0;
    for (const std::string& line : log.snapshot())
        warnings += line.find("not in canonical form") != std::string::npos;
    // One warning for each file: a bad uuid does not end the walk, and none of them is passed over
    // in silence.
    EXPECT_EQ(warnings, n);
}

// Drops the powers that let root read any folder from this thread's effective set while it lives,
// so that an unreadable folder is unreadable to the test too.
class NoDacOverride {
  public:
    // The process id 0 in the header means the calling thread, so the object has to be made and
    // destroyed on the thread that runs the update. The raw system calls are used because glibc
    // offers no wrappers for them.
    NoDacOverride() {
        syscall(SYS_capget, &header, saved);
        __user_cap_data_struct reduced[2] = {saved[0], saved[1]};
        // Both capability numbers are below 32, so their bits lie in the first of the two
        // structures. Only the effective set is cleared; the permitted set keeps them, and that is
        // what allows the destructor to put them back.
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        syscall(SYS_capset, &header, reduced);
    }
    ~NoDacOverride() { syscall(SYS_capset, &header, saved); }

  private:
    // Version 3 of the interface spreads 64 capability bits over two structures of 32, so the
    // arrays must have two elements.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved[2]{};
};

TEST(LibraryDatabase, AnUnreadableSubFolderAndANonUtf8NameDoNotEndTheUpdate) {
    TempDir dir;
    SvdWriter writer;
    const fs::path lib = dir / "lib";
    const std::string locked = writer.write(lib / "locked/hidden.svd", "Hidden", "Band");
    // The byte 0xff never occurs in valid UTF-8. The space after it also ends the escape, which
    // would otherwise go on taking hexadecimal digits.
    const fs::path oddName = lib / std::string("odd\xff name.svd");
    const std::string odd = writer.write(oddName, "Odd", "Band");
    const std::string after = writer.write(lib / "zz/after.svd", "After", "Band");
    // The mode is changed only after the file inside has been written, since the folder could not
    // be entered afterwards without the powers dropped below.
    fs::permissions(lib / "locked", fs::perms::none);
    writeText(dir / "config.json", R"({"LibraryFolder": ")" + lib.string() + R"("})");
    auto ctx = makeContext(dir.path());
    testing::LogCapture log;
    LibraryDatabase db;
    {
        // Kept to this block so that the powers are back for the checks and for the second update.
        NoDacOverride unprivileged;
        db.update(ctx);
    }
    auto entries = entriesOf(db);
    EXPECT_FALSE(entries.count(locked));
    ASSERT_TRUE(entries.count(odd));
    EXPECT_TRUE(entries.count(after));
    // The path keeps the raw byte, since only that opens the file; the name meant for display has
    // it replaced.
    EXPECT_EQ(entries[odd]->getPath(), oddName);
    EXPECT_EQ(entries[odd]->getInfo().fileName, "odd\xEF\xBF\xBD name.svd");  // U+FFFD for the bad byte
    int warnings = 0;
    for (const std::string& line : log.snapshot())
        warnings += line.starts_with("Strumvane W: LibraryDatabase: skipped folder");
    EXPECT_EQ(warnings, 1);

    // The next update finds the odd name again through the recent list it was written to.
    LibraryDatabase again;
    again.update(ctx);
    ASSERT_TRUE(entriesOf(again).count(odd));
    EXPECT_EQ(entriesOf(again)[odd]->getPath(), oddName);
}

TEST(LibraryDatabase, CoversArriveOnWorkersWithoutTheUiOrRenderingQueues) {
    TempDir dir;
    SvdWriter writer;
    const fs::path lib = dir / "lib";
    std::vector<std::string> covered;
    for (int i = 0; i < 3; ++i)
        covered.push_back(
            writer.write(lib / ("c" + std::to_string(i) + ".svd"), "C", "B", solidPng(40 + i, 220, 20, 20)));
    const std::string plain = writer.write(lib / "plain.svd", "Plain", "B");
    writeIndexOnly(lib / "broken-cover.svd",
                   R"({"uuid": ")" + std::string(kU1) + R"(", "cover": "cover.png", "cover-type": "png"})",
                   std::vector<uint8_t>{1, 2, 3});
    writeText(dir / "config.json", R"({"LibraryFolder": ")" + lib.string() + R"("})");
    auto ctx = makeContext(dir.path());
    LibraryDatabase db;
    db.update(ctx);
    auto entries = entriesOf(db);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto allCovered = [&] {
        for (const std::string& uuid : covered)
            if (!entries[uuid]->getCover()) return false;
        return true;
    };
    // This test has no signal to wait on, so it polls every 5 ms for at most 10 seconds. If the
    // time runs out, the assertion in the loop below reports which check failed instead of the
    // test hanging.
    while (!allCovered() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (const std::string& uuid : covered) {
        const auto cover = entries[uuid]->getCover();
        ASSERT_TRUE(cover);
        EXPECT_EQ(cover->width, 256u);
        EXPECT_EQ(cover->height, 256u);
        // The first two bytes are the red and green of the solid colour, so the picture's channels
        // arrive in their order.
        EXPECT_EQ(cover->pixels[0], 220);
        EXPECT_EQ(cover->pixels[1], 20);
    }
    EXPECT_FALSE(entries[plain]->getCover());
    EXPECT_FALSE(entries[kU1]->getCover());
}

// A database whose update lock the test can hold.
class HeldDatabase : public LibraryDatabase {
  public:
    // Hands out the base class's own mutex, not a copy, so holding it really stops update().
    std::mutex& lock() { return updateMutex; }
};

TEST(LibraryDatabaseConcurrent, TwoUpdatesRunOneAfterTheOtherNeverInterleaved) {
    TempDir dir;
    SvdWriter writer;
    for (int i = 0; i < 5; ++i) writer.write(dir / ("lib/d" + std::to_string(i) + ".svd"), "T", "A");
    writeText(dir / "config.json", R"({"LibraryFolder": ")" + (dir / "lib").string() + R"("})");
    auto ctx = makeContext(dir.path());
    auto db = std::make_shared<HeldDatabase>();
    {
        // Taken before the threads start, so neither update can get in early. The pause then gives
        // both the time to reach the lock.
        std::unique_lock held(db->lock());
        std::vector<std::thread> updates;
        for (int i = 0; i < 2; ++i) updates.emplace_back([&] { db->update(ctx); });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(db->getVersion(), 0);  // both wait for the update lock
        // Must come before the joins: both threads need this lock to finish, so joining while it
        // is held would wait for ever.
        held.unlock();
        for (auto& t : updates) t.join();
    }
    // The first update adds the five it finds; the second reads them as recent documents.
    EXPECT_EQ(db->getVersion(), 10);
    EXPECT_EQ(entriesOf(*db).size(), 5u);
}

TEST(LibraryDatabaseEntry, ListenersGetDistinctIdsAndEveryChange) {
    auto a = LibraryDatabaseEntry::create(nullptr, kU1);
    auto b = LibraryDatabaseEntry::create(nullptr, kU2);
    int calls = 0;
    // The entry is captured by reference. A copy of the shared pointer in its own listener would
    // make the entry keep itself alive.
    const int id1 = a->addListener([&](const auto& e) {
        EXPECT_EQ(e, a);
        ++calls;
    });
    const int id2 = b->addListener([&](const auto&) { ++calls; });
    EXPECT_GT(id1, 0);
    // Two different entries get consecutive ids, so the counter is shared by the entries and an id
    // is not reused between them.
    EXPECT_EQ(id2, id1 + 1);
    a->setTitle("x");
    a->setTitle("x");  // the same value notifies again
    a->setArtist("y");
    a->setPath("/p/Song.svd");
    a->setTimestamp(k2040);
    a->setCover(nullptr);
    // Title twice, artist, path, time stamp and cover make six calls. The listener on the other
    // entry adds none.
    EXPECT_EQ(calls, 6);
    a->removeListener(0);
    // This is why ids have to be distinct between entries: with a counter in each, id2 would equal
    // id1 and remove the wrong listener.
    a->removeListener(id2);  // another entry's id removes nothing here
    a->setTitle("z");
    EXPECT_EQ(calls, 7);
    a->removeListener(id1);
    a->setTitle("w");
    EXPECT_EQ(calls, 7);
    EXPECT_EQ(a->getInfo().fileName, "Song.svd");
    EXPECT_EQ(a->getTimestamp(), k2040);
}

TEST(LibraryDatabaseEntryConcurrent, ListenerIdsStayDistinctAcrossThreads) {
    std::vector<std::vector<int>> ids(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &ids] {
            // Each thread has its own entry, so the only thing the threads share is the source of
            // the ids.
            auto entry = LibraryDatabaseEntry::create(nullptr, kU1);
            // Each thread appends to its own list, and the outer vector had its four elements from
            // the start, so the lists need no lock.
            for (int i = 0; i < 200; ++i) ids[t].push_back(entry->addListener([](const auto&) {}));
        });
    for (auto& t : threads) t.join();
    std::set<int> all;
    for (const auto& list : ids) all.insert(list.begin(), list.end());
    // 4 threads with 200 listeners each give 800 ids; a set drops duplicates, so a single id
    // handed out twice would make it smaller.
    EXPECT_EQ(all.size(), 800u);
    EXPECT_EQ(all.count(0), 0u);
}

TEST(LibraryDatabase, ForEachEntryRefusesAnEmptyFunction) {
    LibraryDatabase db;
    // The database is empty, so a loop over the entries would never call the function and never
    // throw. The function must therefore be checked before the loop.
    EXPECT_THROW(db.forEachEntry({}), std::bad_function_call);
}

}  // namespace
}  // namespace marqo
