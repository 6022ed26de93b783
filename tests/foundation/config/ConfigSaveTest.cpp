#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>
#include <set>

#include "ConfigFixture.h"

namespace marqo::testing {
namespace {

TEST_F(ConfigFixture, SavingACleanStoreTouchesNoFile) {
    asset("config/a.json", R"({"a": 1})");
    auto config = makeConfig();
    config->saveUserData();
    EXPECT_TRUE(fs::is_empty(userFolder));
}

TEST_F(ConfigFixture, SaveWritesOnlyTheUserDataIndentedByTwo) {
    asset("config/a.json", R"({"a": 1, "b": {"c": 2}})");
    auto config = makeConfig();
    config->setInt("b/d", 3);
    config->saveUserData();
    EXPECT_EQ(readFile(userFile), "{\n  \"b\": {\n    \"d\": 3\n  }\n}");
    EXPECT_FALSE(config->isDirty());
    EXPECT_EQ(fs::status(userFile).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
    EXPECT_EQ(makeConfig()->getInt("b/d", 0), 3);
}

TEST_F(ConfigFixture, SaveKeepsThePreviousVersionAsOldAndLeavesNoNext) {
    asset("config/a.json", R"({"a": 1})");
    user(R"({"a": 2})");
    auto config = makeConfig();
    config->setInt("a", 3);
    config->saveUserData();
    EXPECT_EQ(readFile(userFolder / "config.json_old"), R"({"a": 2})");
    EXPECT_EQ(makeConfig()->getInt("a", 0), 3);
    config->setInt("a", 4);
    config->saveUserData();
    EXPECT_EQ(makeConfig()->getInt("a", 0), 4);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(userFolder))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"config.json", "config.json_old"}));
    EXPECT_NE(readFile(userFolder / "config.json_old").find("\"a\": 3"), std::string::npos);
}

// Makes the user file unreadable to this process while it lives: its mode for an ordinary user;
// for root (who reads any file) the file stays root's own 0600 while the process acts as
// "nobody", who may still write the user folder, as the owner of a folder may.
class UserFileUnreadable {
  public:
    UserFileUnreadable(const fs::path& file, const fs::path& folder) : file_(file) {
        if (::geteuid() == 0) {
            fs::permissions(folder, fs::perms::all);
            fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
            switched_ = ::seteuid(65534) == 0;
        } else {
            fs::permissions(file, fs::perms::none);
        }
    }
    ~UserFileUnreadable() {
        if (switched_) {
            if (::seteuid(0) != 0) std::abort();
        } else {
            fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write);
        }
    }
    bool unreadable() const { return !std::ifstream(file_).is_open(); }

  private:
    fs::path file_;
    bool switched_ = false;
};

// A user file that exists but cannot be read (made by another user, a read error) holds the
// user's settings all the same: saving must not replace it with what this run knows.
TEST_F(ConfigFixture, AUserFileThatCannotBeReadIsNeverOverwritten) {
    asset("config/a.json", R"({"a": 1})");
    user(R"({"a": 2, "mine": "kept"})");
    {
        UserFileUnreadable denied(userFile, userFolder);
        if (!denied.unreadable()) GTEST_SKIP() << "cannot make a file unreadable here";
        auto config = makeConfig();
        EXPECT_TRUE(logged("Strumvane E: Error loading " + quoted(userFile)));
        EXPECT_EQ(config->getInt("a", 0), 1);
        config->setInt("a", 3);
        capture.lines.clear();
        config->saveUserData();
        EXPECT_TRUE(config->isDirty());
        EXPECT_EQ(linesStartingWith("Strumvane E: Config::saveUserData(): ").size(), 1u);
    }
    EXPECT_EQ(readFile(userFile), R"({"a": 2, "mine": "kept"})");
    EXPECT_FALSE(fs::exists(userFolder / "config.json_next"));
    // Readable again, it loads and saves as usual.
    auto config = makeConfig();
    EXPECT_EQ(config->getString("mine", ""), "kept");
    config->setInt("a", 3);
    config->saveUserData();
    EXPECT_FALSE(config->isDirty());
    EXPECT_EQ(makeConfig()->getInt("a", 0), 3);
}

// Obstacles a real disk can put in the way of a save: a leftover folder where "_next" must be
// written, and one where "_old" must be removed.
TEST_F(ConfigFixture, AFailedSaveKeepsTheUserFileAndTheDirtyFlag) {
    asset("config/a.json", R"({"a": 1})");
    for (const char* obstacle : {"config.json_next", "config.json_old"}) {
        user(R"({"a": 2})");
        auto config = makeConfig();
        fs::remove_all(userFolder / obstacle);
        fs::create_directories(userFolder / obstacle / "inside");
        config->setInt("a", 3);
        capture.lines.clear();
        config->saveUserData();
        EXPECT_EQ(readFile(userFile), R"({"a": 2})") << obstacle;
        EXPECT_TRUE(config->isDirty()) << obstacle;
        ASSERT_EQ(linesStartingWith("Strumvane E: Config::saveUserData(): ").size(), 1u) << obstacle;
        EXPECT_FALSE(fs::is_regular_file(userFolder / "config.json_next")) << obstacle;
        // Once the way is clear the next save goes through.
        fs::remove_all(userFolder / obstacle);
        config->saveUserData();
        EXPECT_FALSE(config->isDirty());
        EXPECT_EQ(makeConfig()->getInt("a", 0), 3) << obstacle;
    }
}

// A disk that fills up while "_next" is written: the write fails part-way.
TEST_F(ConfigFixture, ADiskFullDuringTheWriteKeepsTheUserFile) {
    asset("config/a.json", R"({"a": 1})");
    user(R"({"a": 2})");
    auto config = makeConfig();
    config->setText("big", std::string(64 * 1024, 'x'));

    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    config->saveUserData();
    ::setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_EQ(readFile(userFile), R"({"a": 2})");
    EXPECT_TRUE(config->isDirty());
    EXPECT_FALSE(fs::exists(userFolder / "config.json_next"));
    auto errors = linesStartingWith("Strumvane E: Config::saveUserData(): cannot write ");
    EXPECT_EQ(errors.size(), 1u);
}

}  // namespace
}  // namespace marqo::testing
