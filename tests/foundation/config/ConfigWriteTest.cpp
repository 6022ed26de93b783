/*
 * Checks how a Config is changed: plain setters, values kept per document, the list of recent
 * documents and the removal of a document. Writes go into the user data and make the store dirty;
 * onChange fires when a clean store becomes dirty, and saveUserData() makes it clean again. Values
 * of a document lie under "documents/" plus its UUID, while "recentDocs" is a separate list
 * trimmed to "maxDocLibrarySize". The tests also hold refused writes to leaving values, dirty flag
 * and callback count as they were.
 */
#include "ConfigFixture.h"
#include "foundation/json/Writer.h"

namespace marqo::testing {
namespace {

using nimbjson::json;
using nimbjson::Type;

// The accepted form of a document id: lower-case hexadecimal digits in dashed groups of 8, 4, 4, 4
// and 12.
const std::string kUuid1 = "0f8fad5b-d9cb-469f-a165-70867728950e";
const std::string kUuid2 = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
const std::string kUuid3 = "16fd2706-8baf-433b-82eb-8c7fada847da";
const std::string kUuid4 = "886313e1-3b8a-5372-9b90-0c9aee199e5d";

TEST_F(ConfigFixture, OnlyTheCleanToDirtyTransitionCallsOnChange) {
    asset("config/a.json", R"({"a": 1})");
    auto config = makeConfig();
    int calls = 0;
    config->onChange = [&] { ++calls; };
    config->setInt("a", 2);
    config->setBool("b", true);
    config->setDocumentInt(kUuid1, "selected-track", 3);
    // Three writes, one call: the first made the store dirty, and the other two, including the one
    // for a document, found it dirty already.
    EXPECT_EQ(calls, 1);
    config->saveUserData();
    EXPECT_FALSE(config->isDirty());
    // The save has made the store clean, so this write counts as a new transition. The number is
    // above 2147483647, so it also shows that a value beyond 32 bits is stored as an integer.
    config->setInt64("c", int64_t{5000000000});
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(config->get("c").type(), Type::Integer);
}

TEST_F(ConfigFixture, SettersCreateIntermediateGroupsAndReplacePlainValuesOnTheWay) {
    asset("config/a.json", R"({"group": {"leaf": 1}, "plain": 5})");
    auto config = makeConfig();
    config->setInt("group/new/deep", 4);
    // "plain" holds 5 in the defaults, and a path that leads through it turns it into a group. The
    // opposite, a plain value put onto a group, is refused in the next test.
    config->setString("plain/now/a/group", "x");
    EXPECT_EQ(config->getInt("group/leaf", 0), 1);
    EXPECT_EQ(config->getInt("group/new/deep", 0), 4);
    EXPECT_EQ(config->getString("plain/now/a/group", ""), "x");
}

TEST_F(ConfigFixture, ASetOntoAGroupOfSettingsIsRefusedWithNothingChanged) {
    asset("config/a.json", R"({"group": {"leaf": 1}, "hidden": {"x": {"y": 1}}})");
    // The null hides the default group "hidden" from reads, but the defaults underneath still hold
    // "hidden/x" as an object. Storing 2 there would give a user file that clashes with them on
    // the next load.
    user(R"({"mine": {"k": 1}, "hidden": null})");
    auto config = makeConfig();
    int calls = 0;
    config->onChange = [&] { ++calls; };
    EXPECT_THROW(config->setInt("group", 2), nimbjson::InvalidType);  // an object of the defaults
    EXPECT_THROW(config->setInt("mine", 2), nimbjson::InvalidType);   // an object of the user data
    EXPECT_THROW(config->setInt("hidden/x", 2),
                 nimbjson::InvalidType);  // hidden, but the next load would fail
    // An empty path has no last step to store under, hence a different exception from the one for
    // a group.
    EXPECT_THROW(config->setInt("", 2), std::invalid_argument);
    // A refused write must not even pass through a dirty state, because the callback would already
    // have fired.
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(config->isDirty());
    EXPECT_EQ(config->getInt("group/leaf", 0), 1);
    EXPECT_EQ(config->getInt("mine/k", 0), 1);
}

TEST_F(ConfigFixture, ANullReplacesAGroupOfTheUserDataSoANumberCanFollow) {
    asset("config/a.json", R"({"pos": {"h": 0}})");
    // The default for "pos/h" is the plain value 0, so the group comes from the user data alone.
    // That is why clearing it is enough to let a number in; over a group of the defaults, a number
    // would still clash.
    user(R"({"pos": {"h": {"a": 1}}})");
    auto config = makeConfig();
    EXPECT_THROW(config->setInt("pos/h", 2), nimbjson::InvalidType);
    // setNull() is accepted where setInt() has just been refused, which makes it the way to
    // discard such a group.
    config->setNull("pos/h");
    EXPECT_EQ(config->get("pos/h").type(), nimbjson::Type::Null);
    // The null hides the default 0 as well, so the fallback 7 is returned.
    EXPECT_EQ(config->getInt("pos/h", 7), 7);
    config->setInt("pos/h", 2);
    config->saveUserData();
    // Loading again from disk proves that the saved number merges with the defaults.
    config->load();
    EXPECT_EQ(config->getInt("pos/h", 0), 2);
}

TEST_F(ConfigFixture, PerDocumentValuesLiveUnderTheDocumentsUuid) {
    asset("config/a.json", R"({"a": 1})");
    auto config = makeConfig();
    config->setDocumentString(kUuid1, "view", "Overview");
    config->setDocumentBool(kUuid1, "RunUpEnabled", true);
    config->setDocumentInt(kUuid1, "RunUpTimeMs", 1500);
    // The value does not fit in 32 bits, and the type check below makes sure it stays an integer.
    config->setDocumentInt64(kUuid1, "timestamp", int64_t{1735689600123});
    config->setDocumentText(kUuid1, "title", "@Home");
    // The general getter reaches the same value, so the layout "documents/<uuid>/<key>" is part of
    // what must not change.
    EXPECT_EQ(config->getString("documents/" + kUuid1 + "/view", ""), "Overview");
    EXPECT_TRUE(config->getDocumentBool(kUuid1, "RunUpEnabled", false));
    EXPECT_EQ(config->getDocumentInt(kUuid1, "RunUpTimeMs", 0), 1500);
    EXPECT_EQ(config->getDocumentValue(kUuid1, "timestamp").type(), Type::Integer);
    EXPECT_EQ(config->getDocumentValue(kUuid1, "title").asString(), "@Home");
    // The stored text "Overview" is not a number, so the fallback is returned, as with the general
    // getters.
    EXPECT_EQ(config->getDocumentInt(kUuid1, "view", -1), -1);
    EXPECT_FALSE(config->getDocumentBool(kUuid2, "RunUpEnabled", false));
}

TEST_F(ConfigFixture, DocumentIdsOutsideTheCanonicalFormAreRefused) {
    asset("config/a.json", R"({"maxDocLibrarySize": 5, "view": {"zoom": 1}})");
    auto config = makeConfig();
    // The id becomes a step of a key path. An id holding "/" would add steps and store values at
    // another depth, and the same document in upper case or without dashes would end up under a
    // second key.
    const std::string bad[] = {
        "",
        "../view",
        "x/../../view",
        "0F8FAD5B-D9CB-469F-A165-70867728950E",  // upper case
        "0f8fad5bd9cb469fa16570867728950e",      // no dashes
        "0f8fad5b-d9cb-469f-a165-70867728950e/zoom",
        "0f8fad5b-d9cb-469f-a165-70867728950g",
        "{0f8fad5b-d9cb-469f-a165-70867728950e}",
    };
    for (const std::string& uuid : bad) {
        // Emptied in every round, so that the three expected lines belong to the three writes
        // below.
        capture.lines.clear();
        config->setDocumentString(uuid, "view", "Overview");
        config->setDocumentInt(uuid, "zoom", 9);
        config->addRecentDocument(uuid, "/tmp/x.svd");
        EXPECT_EQ(linesStartingWith("Strumvane E: Config: refused").size(), 3u) << uuid;
        EXPECT_EQ(config->getDocumentValue(uuid, "view").type(), Type::Null);
    }
    // These writes are refused with a log line instead of an exception, and not even an empty
    // "documents" group is left behind.
    EXPECT_FALSE(config->isDirty());
    EXPECT_EQ(config->get("documents").type(), Type::Null);
    EXPECT_TRUE(config->getRecentDocuments().empty());
    EXPECT_EQ(config->getInt("view/zoom", 0), 1);
    EXPECT_TRUE(Config::isDocumentUuid(kUuid1));
}

TEST_F(ConfigFixture, RecentDocumentsAreKeptMostRecentFirstWithoutDuplicates) {
    asset("config/a.json", R"({"maxDocLibrarySize": 3})");
    auto config = makeConfig();
    config->addRecentDocument(kUuid1, "/music/one.svd");
    config->addRecentDocument(kUuid2, "/music/two.svd");
    config->addRecentDocument(kUuid3, u8"/music/trzy-\u017C.svd");
    // Adding a known document moves it to the front and updates its file. With 3 places the list
    // goes from 3, 2, 1 to 1, 3, 2, and the fourth document then makes it 4, 1, 3, pushing out the
    // second.
    config->addRecentDocument(kUuid1, "/music/one-moved.svd");
    EXPECT_EQ(config->getRecentDocuments(), (std::list<std::string>{kUuid1, kUuid3, kUuid2}));
    EXPECT_EQ(config->getString("documents/" + kUuid1 + "/file", ""), "/music/one-moved.svd");
    // U+017C is the two bytes C5 BC in UTF-8, the encoding in which the path is stored.
    EXPECT_EQ(config->getString("documents/" + kUuid3 + "/file", ""), "/music/trzy-\xC5\xBC.svd");
    config->addRecentDocument(kUuid4, "/music/four.svd");
    EXPECT_EQ(config->getRecentDocuments(), (std::list<std::string>{kUuid4, kUuid1, kUuid3}));
}

// Many at once end as one at a time would leave them: order, trimming, a repeated document,
// a refused uuid with its error line; one change, so one change callback.
TEST_F(ConfigFixture, RecentDocumentsAddedTogetherEndAsAddedOneAtATime) {
    asset("config/a.json", R"({"maxDocLibrarySize": 3})");
    user(R"({"recentDocs": [")" + kUuid4 + R"("], "documents": {")" + kUuid2 + R"(": {"view": "Marqo2d"}}})");
    // The last entry ends up as the most recent. Starting from 4, the list becomes 1, 4, then 2,
    // 1, 4, then 3, 2, 1 with 4 trimmed, and finally 1, 3, 2. The bad id is skipped and the rest
    // go on.
    const std::vector<Config::RecentDocument> documents{
        {kUuid1, "/music/one.svd"},           {"not-a-uuid", "/music/bad.svd"}, {kUuid2, "/music/two.svd"},
        {kUuid3, u8"/music/trzy-\u017C.svd"}, {kUuid1, "/music/one-moved.svd"},
    };
    auto single = makeConfig();
    for (const auto& document : documents) single->addRecentDocument(document.uuid, document.file);
    // The first store was never saved, so this one starts from the same user file.
    auto batched = makeConfig();
    int changes = 0;
    batched->onChange = [&changes] { ++changes; };
    // The first store has logged its own refusal of the bad id, which must not be counted for the
    // batch.
    capture.lines.clear();
    batched->addRecentDocuments(documents);
    EXPECT_EQ(linesStartingWith("Strumvane E: Config: refused").size(), 1u);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(batched->getRecentDocuments(), (std::list<std::string>{kUuid1, kUuid3, kUuid2}));
    EXPECT_EQ(batched->getRecentDocuments(), single->getRecentDocuments());
    EXPECT_EQ(nimbjson::Writer(batched->get("documents")).toString(2),
              nimbjson::Writer(single->get("documents")).toString(2));
    // Adding the file merges into the document's entry and does not replace it, so a "view" stored
    // earlier survives.
    EXPECT_EQ(batched->getString("documents/" + kUuid2 + "/view", ""), "Marqo2d");
}

// One document the configuration cannot take refuses the whole batch, with nothing changed.
TEST_F(ConfigFixture, ARefusedBatchOfRecentDocumentsChangesNothing) {
    asset("config/a.json", R"({"maxDocLibrarySize": 5})");
    user(R"({"recentDocs": [")" + kUuid2 + R"("], "documents": {")" + kUuid1 + R"(": {"file": {"x": 1}}}})");
    auto config = makeConfig();
    // The acceptable document comes first on purpose: adding one by one would have stored it
    // before the second one threw. A malformed id is skipped, but a clash with an existing group,
    // here the object under "file", stops the whole batch.
    EXPECT_THROW(config->addRecentDocuments({{kUuid3, "/three.svd"}, {kUuid1, "/x.svd"}}),
                 nimbjson::InvalidType);
    EXPECT_EQ(config->getRecentDocuments(), (std::list<std::string>{kUuid2}));
    EXPECT_EQ(config->getDocumentValue(kUuid3, "file").type(), Type::Null);
    EXPECT_FALSE(config->isDirty());
}

TEST_F(ConfigFixture, ARecentListOfZeroStillStoresTheFile) {
    asset("config/a.json", R"({"maxDocLibrarySize": 0})");
    auto config = makeConfig();
    config->addRecentDocument(kUuid1, "/music/one.svd");
    // With no places the new entry is trimmed away at once, yet the file is stored under the
    // document and the store becomes dirty.
    EXPECT_TRUE(config->getRecentDocuments().empty());
    EXPECT_EQ(config->getString("documents/" + kUuid1 + "/file", ""), "/music/one.svd");
    EXPECT_TRUE(config->isDirty());
}

TEST_F(ConfigFixture, AddingARecentDocumentNeedsTheLibrarySize) {
    asset("config/a.json", R"({"a": 1})");
    auto config = makeConfig();
    // There is no built-in size to fall back on, so the defaults must supply "maxDocLibrarySize".
    // The exception comes before the file is stored, as the null "documents" below shows.
    EXPECT_THROW(config->addRecentDocument(kUuid1, "/x.svd"), nimbjson::InvalidType);
    EXPECT_FALSE(config->isDirty());
    EXPECT_EQ(config->get("documents").type(), Type::Null);
}

// A user file holding an object where the document's file goes: the add is refused whole.
TEST_F(ConfigFixture, ARefusedRecentDocumentLeavesTheRecentListAsItWas) {
    asset("config/a.json", R"({"maxDocLibrarySize": 5})");
    user(R"({"recentDocs": [")" + kUuid2 + R"("], "documents": {")" + kUuid1 + R"(": {"file": {"x": 1}}}})");
    auto config = makeConfig();
    EXPECT_THROW(config->addRecentDocument(kUuid1, "/x.svd"), nimbjson::InvalidType);
    // The second document is still alone in the list: the clash over "file" is found before the
    // first one is put in front.
    EXPECT_EQ(config->getRecentDocuments(), (std::list<std::string>{kUuid2}));
    EXPECT_FALSE(config->isDirty());
}

TEST_F(ConfigFixture, RecentDocumentsSkipWhatIsNotAUuidString) {
    asset("config/a.json", R"({"maxDocLibrarySize": 5})");
    struct Case {
        const char* userFile;
        std::list<std::string> expected;
    } cases[] = {
        {R"({})", {}},
        {R"({"recentDocs": 5})", {}},
        {R"({"recentDocs": {"a": "b"}})", {}},
        {R"({"recentDocs": ["a", 5, null, {"x": 1}, "b"]})", {"a", "b"}},
    };
    // A list of the wrong kind reads as empty, and entries that are not texts are passed over. "a"
    // and "b" are returned although they are no UUIDs, so code using the list cannot count on the
    // canonical form.
    for (const Case& c : cases) {
        user(c.userFile);
        auto config = makeConfig();
        EXPECT_EQ(config->getRecentDocuments(), c.expected) << c.userFile;
    }
    // Adding to a list with junk keeps the strings and drops the rest.
    auto config = makeConfig();
    // The user file of the last case is still on disk, so this store starts with "a", 5, null, an
    // object and "b".
    config->addRecentDocument(kUuid1, "/x.svd");
    EXPECT_EQ(config->getRecentDocuments(), (std::list<std::string>{kUuid1, "a", "b"}));
}

TEST_F(ConfigFixture, RemovingADocumentForgetsItsValuesButNotItsRecentEntry) {
    asset("config/a.json", R"({"maxDocLibrarySize": 5})");
    auto config = makeConfig();
    config->addRecentDocument(kUuid1, "/x.svd");
    config->setDocumentString(kUuid1, "view", "Marqo3d");
    config->setDocumentString(kUuid2, "view", "Marqo2d");
    // Everything under the document's own key goes, including the file path, while other documents
    // keep theirs.
    config->removeDocument(kUuid1);
    EXPECT_EQ(config->getDocumentValue(kUuid1, "view").type(), Type::Null);
    EXPECT_EQ(config->getDocumentValue(kUuid1, "file").type(), Type::Null);
    EXPECT_EQ(config->getString("documents/" + kUuid2 + "/view", ""), "Marqo2d");
    // The id stays in the recent list, so a listed document may have no stored file, and readers
    // must cope with that.
    EXPECT_EQ(config->getRecentDocuments(), std::list<std::string>{kUuid1});
}

TEST_F(ConfigFixture, RemovingAnUnknownDocumentMakesTheStoreDirty) {
    asset("config/a.json", R"({"a": 1})");
    auto config = makeConfig();
    int calls = 0;
    config->onChange = [&] { ++calls; };
    // Nothing is stored for this document, yet the call counts as a change: the store becomes
    // dirty and the callback fires.
    config->removeDocument(kUuid1);
    EXPECT_TRUE(config->isDirty());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(config->getInt("a", 0), 1);
}

}  // namespace
}  // namespace marqo::testing
