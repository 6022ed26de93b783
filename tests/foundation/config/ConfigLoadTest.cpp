/*
 * Builds Config stores from default JSON files and an optional user file, then checks the merged
 * values, the log lines and the files left on disk. The inputs are written first, with asset() and
 * user(), because makeConfig() loads them as it builds the store. Defaults merge first and user
 * data goes on top. A broken default file is skipped, while a user file that cannot be used is
 * moved to "config.json_bad" and the store goes on with the defaults.
 */
#include "ConfigFixture.h"

namespace marqo::testing {
namespace {

using nimbjson::json;
using nimbjson::Type;

TEST_F(ConfigFixture, FirstStartWithoutUserFileReadsTheDefaultsAndIsClean) {
    asset("config/a.json", R"({"view": {"zoom": 3}})");
    auto config = makeConfig();
    EXPECT_TRUE(logged("Strumvane I: Loading config: " + quoted(userFile)));
    // A user file that does not exist yet is reported at information level, so the check for error
    // lines further down must find none.
    EXPECT_TRUE(logged("Strumvane I: Unable to load: " + quoted(userFile)));
    EXPECT_EQ(config->getInt("view/zoom", -1), 3);
    EXPECT_FALSE(config->isDirty());
    EXPECT_TRUE(linesStartingWith("Strumvane E:").empty());
}

TEST_F(ConfigFixture, AssetFilesMergeInNameOrderAndThePlatformFolderLast) {
    // Written in the order b, a, so the order of creation cannot pass for the order of names.
    asset("config/b.json", R"({"x": {"from": "b", "b": 1}})");
    asset("config/a.json", R"({"x": {"from": "a", "a": 1}})");
    asset("config/linux/z.json", R"({"x": {"from": "linux"}})");
    asset("config/c.JSON", R"({"x": {"from": "capitals"}})");
    asset("config/d.txt", R"({"x": {"from": "txt"}})");
    auto config = makeConfig();
    // "from" goes from "a" to "b" to "linux" as the files merge. This value alone would not show
    // whether c.JSON was read, since the platform folder would overwrite "capitals" too; the list
    // of logged files below settles that.
    EXPECT_EQ(config->getString("x/from", ""), "linux");
    // Objects merge member by member: a.json and b.json both define "x", and the members that just
    // one of them has survive.
    EXPECT_EQ(config->getInt("x/a", 0), 1);
    EXPECT_EQ(config->getInt("x/b", 0), 1);
    std::vector<std::string> loading = linesStartingWith("Strumvane I: Loading config: \"config/");
    EXPECT_EQ(loading, (std::vector<std::string>{"Strumvane I: Loading config: \"config/a.json\"",
                                                 "Strumvane I: Loading config: \"config/b.json\"",
                                                 "Strumvane I: Loading config: \"config/linux/z.json\""}));
}

TEST_F(ConfigFixture, ABrokenAssetFileIsLoggedAndTheOthersStillLoad) {
    asset("config/a.json", R"({"a": 1})");
    asset("config/b.json", R"({"b": )");
    // This is valid JSON, but its top level is an array rather than an object, so it is refused
    // like the unparsable b.json.
    asset("config/c.json", R"([1, 2])");
    asset("config/d.json", R"({"d": 4})");
    auto config = makeConfig();
    EXPECT_TRUE(logged("Strumvane E: Error loading config: \"config/b.json\""));
    EXPECT_TRUE(logged("Strumvane E: Error loading config: \"config/c.json\""));
    // One good file sorts before the broken pair and one after it, which shows that loading
    // neither undoes earlier files nor stops at the first error.
    EXPECT_EQ(config->getInt("a", 0), 1);
    EXPECT_EQ(config->getInt("d", 0), 4);
}

TEST_F(ConfigFixture, AMissingConfigFolderFailsTheLoad) {
    fs::remove_all(assetRoot / "config");
    // A broken file is logged and skipped, but without the folder the exception leaves
    // makeConfig() and there is no store at all.
    EXPECT_THROW(makeConfig(), fs::filesystem_error);
}

TEST_F(ConfigFixture, UserValuesOverrideDefaultsAndNullHidesThem) {
    asset("config/a.json", R"({"top": 5, "group": {"inner": 7, "kept": 1}, "list": [1, 2, 3]})");
    user(R"({"top": null, "group": {"inner": null}, "list": [9]})");
    auto config = makeConfig();
    EXPECT_EQ(config->get("top").type(), Type::Null);
    // A null from the user reads as missing, so the caller's fallback -1 comes back and not the 5
    // of the defaults.
    EXPECT_EQ(config->getInt("top", -1), -1);
    EXPECT_EQ(config->get("group/inner").type(), Type::Null);
    EXPECT_EQ(config->getInt("group/inner", -1), -1);
    // The user's "group" does not mention "kept", so the default shows through.
    EXPECT_EQ(config->getInt("group/kept", -1), 1);
    // Arrays are replaced whole, never merged element by element.
    EXPECT_EQ(config->get("list").size(), 1u);
    // The top-level null is gone from the effective tree; the nested one stays as a null member.
    EXPECT_FALSE(config->get("").has("top"));
    EXPECT_TRUE(config->get("group").has("inner"));
}

TEST_F(ConfigFixture, AnUnparsableUserFileIsSetAsideAndTheProgramGoesOnWithEmptyUserData) {
    asset("config/a.json", R"({"a": 1})");
    user("{\"a\": 2,");
    auto config = makeConfig();
    EXPECT_TRUE(logged("Strumvane E: Error loading " + quoted(userFile)));
    EXPECT_EQ(config->getInt("a", 0), 1);
    // Setting the file aside does not count as a change, so there is nothing to save yet.
    EXPECT_FALSE(config->isDirty());
    EXPECT_FALSE(fs::exists(userFile));
    // The content survives byte for byte under the new name, and the user can still recover it.
    EXPECT_EQ(readFile(userFolder / "config.json_bad"), "{\"a\": 2,");
}

TEST_F(ConfigFixture, UserDataTheDefaultsCannotTakeIsSetAsideInsteadOfFailingTheLoad) {
    // A plain value where the defaults hold a group of settings.
    asset("config/a.json", R"({"overview": {"height": 10}, "b": 1})");
    user(R"({"overview": 5, "b": 2})");
    auto config = makeConfig();
    EXPECT_TRUE(logged("Strumvane E: Error loading " + quoted(userFile)));
    EXPECT_EQ(config->getInt("overview/height", 0), 10);
    // The user's "b": 2 is harmless by itself, yet 1 is read: one conflict drops the user data
    // whole, not just the member that clashes.
    EXPECT_EQ(config->getInt("b", 0), 1);
    EXPECT_EQ(readFile(userFolder / "config.json_bad"), R"({"overview": 5, "b": 2})");
    // What the user sets from now on is kept as usual.
    config->setInt("b", 3);
    config->saveUserData();
    EXPECT_EQ(makeConfig()->getInt("b", 0), 3);
}

TEST_F(ConfigFixture, AnOversizedUserFileIsNotParsed) {
    asset("config/a.json", R"({"a": 1})");
    // The text of "a" fills the limit by itself, and the 9 characters around it take the file
    // over. It is well-formed JSON, so a syntax error cannot be the reason for the refusal.
    std::string huge = "{\"a\": \"" + std::string(limits::kConfigMaxUserFileBytes, 'x') + "\"}";
    user(huge);
    auto config = makeConfig();
    EXPECT_TRUE(logged("Strumvane E: Error loading " + quoted(userFile)));
    EXPECT_EQ(config->getInt("a", 0), 1);
}

// Telling that a file is too large must not take reading it whole: a sparse terabyte costs no
// disk, but would cost a terabyte of memory.
TEST_F(ConfigFixture, AHugeUserFileIsSetAsideWithoutBeingReadWhole) {
    asset("config/a.json", R"({"a": 1})");
    user("{");
    // The cast comes before the shift because shifting a 32-bit int by 40 is undefined.
    const std::uintmax_t huge = std::uintmax_t(1) << 40;
    std::error_code ec;
    fs::resize_file(userFile, huge, ec);
    if (ec) GTEST_SKIP() << "no sparse file here: " << ec.message();
    auto config = makeConfig();
    EXPECT_TRUE(logged("Strumvane E: Error loading " + quoted(userFile)));
    EXPECT_EQ(config->getInt("a", 0), 1);
    // The file set aside has its full length, so it was neither cut short nor rewritten from a
    // partial read.
    EXPECT_EQ(fs::file_size(userFolder / "config.json_bad"), huge);
}

TEST_F(ConfigFixture, WithoutAUserFolderNothingIsReadOrWritten) {
    asset("config/a.json", R"({"a": 1})");
    // An empty path means there is no user folder. Joining a file name to an empty path gives a
    // bare relative name, which is why the last checks look in the working folder.
    Config config(assets(), fs::path());
    EXPECT_EQ(config.getInt("a", 0), 1);
    config.setInt("a", 2);
    config.saveUserData();
    // A save with nowhere to go logs one error and leaves the store dirty, so the change still
    // counts as unsaved.
    EXPECT_EQ(linesStartingWith("Strumvane E: Config::saveUserData(): ").size(), 1u);
    EXPECT_TRUE(config.isDirty());
    // Never the working folder.
    EXPECT_FALSE(fs::exists("config.json"));
    EXPECT_FALSE(fs::exists("config.json_next"));
}

TEST_F(ConfigFixture, ReloadDropsUnsavedValuesAndEmptiesTheCaches) {
    asset("config/a.json", R"({"pcmPlayback": {"bufferTime": 200}, "x": 1})");
    auto config = makeConfig();
    // This first read puts 200 in the cache. Without it the last check would pass even if load()
    // left old cache entries behind.
    EXPECT_EQ(config->getCachedInt(Config::IntKey::PcmPlaybackBufferTime), 200);
    config->setInt("x", 2);
    asset("config/a.json", R"({"pcmPlayback": {"bufferTime": 300}, "x": 1})");
    config->load();
    // The 2 was never saved, so the reload brings back the 1 of the defaults.
    EXPECT_EQ(config->getInt("x", 0), 1);
    EXPECT_FALSE(config->isDirty());
    EXPECT_EQ(config->getCachedInt(Config::IntKey::PcmPlaybackBufferTime), 300);
}

}  // namespace
}  // namespace marqo::testing
