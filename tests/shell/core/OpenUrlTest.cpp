/*
 * Checks which addresses may be opened and that an accepted one reaches the desktop's opener
 * unchanged. The fixture puts a shell script named xdg-open first on PATH, openUrl starts it as a
 * child process, and the script appends its arguments to a file that the tests read. The child is
 * reaped by GLib's default loop, so a test has to run that loop before it can expect the process
 * to be gone. PATH is shared by the whole process and is put back after each test.
 */
#include "shell/core/OpenUrl.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/LogCapture.h"

namespace marqo::testing {
namespace {

namespace fs = std::filesystem;

// A fake "xdg-open" first on PATH that writes its arguments, one a line, to a file.
class OpenUrlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time apart. A folder left by an
        // earlier process with the same id is removed first.
        folder = fs::temp_directory_path() / ("sv_openurl_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        record = folder / "seen";
        const fs::path opener = folder / "xdg-open";
        // The stream is a temporary that closes at the end of this statement, so the script is
        // complete before it is made executable and run. One line per argument makes a split
        // address show up as extra lines.
        std::ofstream(opener) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '"
                              << record.string() << "'; done\n";
        ::chmod(opener.c_str(), 0755);
        // getenv gives null for an unset variable, and a string must not be built from null.
        savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (folder.string() + ":" + savedPath).c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", savedPath.c_str(), 1);
        fs::remove_all(folder);
    }
    // Gives an empty text while the file does not exist yet, so it can be polled before the opener
    // has run.
    std::string seen() {
        std::ifstream in(record);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Runs GLib's default loop (where the opener is reaped) until `done` or 5 s.
    static bool loopUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            // Handles what is ready without blocking, so the time limit is still checked when no
            // event comes.
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    fs::path folder, record;
    std::string savedPath;
};

TEST(WebAddress, OnlyHttpAndHttps) {
    struct Case {
        const char* url;
        bool web;
    };
    // The scheme is matched without regard to case and must be complete: "httpsx" does not pass,
    // nor does an address that starts with a dash, which a program could read as an option.
    const Case cases[] = {
        {"https://example.org/a b", true},
        {"http://example.org", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"-https://x", false},
        {"", false},
        {"httpsx://x", false},
        {"mailto:a@b", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isWebAddress(c.url), c.web) << c.url;
}

TEST_F(OpenUrlTest, HttpsReachesTheOpenerAsOneArgumentAndTheOpenerIsReaped) {
    // The address holds characters that a shell would act on. If one parsed it, the text would be
    // cut at the semicolon and "touch x" would leave a file named x in the current folder.
    const std::string url = "https://example.org/a;b$(touch x)&c=`d`";
    const int pid = openUrl(url);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(loopUntil([&] { return seen() == url + "\n"; })) << seen();
    // Reaped by the main loop: no zombie is left (a zombie keeps its /proc entry).
    EXPECT_TRUE(loopUntil([&] { return !fs::exists("/proc/" + std::to_string(pid)); }));
    EXPECT_FALSE(fs::exists(fs::current_path() / "x"));
}

TEST_F(OpenUrlTest, FileAddressIsRefusedWithAWarning) {
    LogCapture log;
    EXPECT_EQ(openUrl("file:///etc/passwd"), 0);
    EXPECT_EQ(log.countWithPrefix("Strumvane W: Not opening \"file:///etc/passwd\""), 1u);
    // Gives an opener started by mistake time to write its line before the file is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(seen(), "");
}

}  // namespace
}  // namespace marqo::testing
