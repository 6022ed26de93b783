// The debug console over a pipe in place of standard input: lines run as commands on the UI
// queue, empty lines and lines read before the context are dropped, concurrent openers start one
// reader, every error line opens the console, and closing wakes and joins a reader whose input
// never ends.

#include "shell/console/DebugConsole.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <barrier>
#include <chrono>
#include <thread>

#include "foundation/base/Limits.h"
#include "tests/shell/ui/ShellUiFixture.h"
#include "tests/support/LogCapture.h"

namespace marqo {
namespace {

using testing::LogCapture;
using testing::ScriptedCommand;
using testing::ShellAssets;

const char* const kNoTerminalLine = "DebugConsole: no terminal is attached";

class DebugConsoleThreadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(::pipe(fds), 0);
        probe = assets.addCommand("Probe");
    }
    void TearDown() override { closeInput(); }

    void write(const std::string& text) {
        ASSERT_EQ(::write(fds[1], text.data(), text.size()), ssize_t(text.size()));
    }
    void closeInput() {
        for (int& fd : fds) {
            if (fd >= 0) ::close(fd);
            fd = -1;
        }
    }
    // Waits until the reader has taken everything written so far out of the pipe, and a moment
    // more for it to hand the last line on.
    void waitDrained() {
        for (int i = 0; i < 2000; ++i) {
            int pending = 0;
            ASSERT_EQ(::ioctl(fds[0], FIONREAD, &pending), 0);
            if (pending == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Runs UI queue 0 (the test thread is the UI thread) until the probe ran `runs` times.
    bool pumpUntilRuns(int runs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            assets.context->scheduler.pump(0);
            if (probe->runs() >= runs) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // The lines a terminal check would log here: none when the test's output is a terminal.
    static size_t expectedNoTerminalLines() { return ::isatty(STDOUT_FILENO) ? 0 : 1; }

    LogCapture log;
    ShellAssets assets{"{}", "{}"};
    std::shared_ptr<ScriptedCommand> probe;
    int fds[2] = {-1, -1};
};

TEST_F(DebugConsoleThreadTest, LinesRunAsCommandsAndEmptyLinesPostNothing) {
    DebugConsole console(fds[0]);
    console.setContext(assets.context);
    console.openInstance();
    write("Probe one\n\n\r\nProbe two 2\r\n");
    ASSERT_TRUE(pumpUntilRuns(2));
    waitDrained();
    for (int i = 0; i < 10; ++i) assets.context->scheduler.pump(0);
    EXPECT_EQ(probe->runs(), 2);
    // The CR of a CR LF line does not become a trailing empty word.
    EXPECT_EQ(probe->lastWords(), (std::vector<std::string>{"Probe", "two", "2"}));
}

TEST_F(DebugConsoleThreadTest, LineBeforeTheContextIsDropped) {
    DebugConsole console(fds[0]);
    console.openInstance();
    write("Probe early\n");
    waitDrained();
    console.setContext(assets.context);
    write("Probe late\n");
    ASSERT_TRUE(pumpUntilRuns(1));
    waitDrained();
    for (int i = 0; i < 10; ++i) assets.context->scheduler.pump(0);
    EXPECT_EQ(probe->runs(), 1);
    EXPECT_EQ(probe->lastWords(), (std::vector<std::string>{"Probe", "late"}));
}

TEST_F(DebugConsoleThreadTest, TwoOpenersAtOnceStartOneReader) {
    DebugConsole console(fds[0]);
    console.setContext(assets.context);
    std::barrier sync(2);
    auto opener = [&] {
        sync.arrive_and_wait();
        DebugConsole::open();
    };
    std::thread a(opener), b(opener);
    a.join();
    b.join();
    EXPECT_TRUE(console.isOpen());
    write("Probe once\n");
    ASSERT_TRUE(pumpUntilRuns(1));
    waitDrained();
    for (int i = 0; i < 10; ++i) assets.context->scheduler.pump(0);
    EXPECT_EQ(probe->runs(), 1);  // a second reader would have competed for the line, not doubled it
    EXPECT_EQ(log.withPrefix(std::string("Strumvane I: ") + kNoTerminalLine).size(),
              expectedNoTerminalLines());
}

TEST_F(DebugConsoleThreadTest, OpeningWithoutATerminalLogsItsOneLineOnce) {
    DebugConsole console(fds[0]);
    EXPECT_FALSE(console.isOpen());
    DebugConsole::open();
    DebugConsole::open();  // "OpenConsole" while open changes nothing
    console.openInstance();
    EXPECT_TRUE(console.isOpen());
    size_t lines = 0;
    for (const std::string& line : log.snapshot()) lines += line.find(kNoTerminalLine) != std::string::npos;
    EXPECT_EQ(lines, expectedNoTerminalLines());
}

TEST_F(DebugConsoleThreadTest, AnErrorLineOpensTheConsoleFirst) {
    DebugConsole console(fds[0]);
    logInfo("an info line");
    logWarning("a warning");
    EXPECT_FALSE(console.isOpen());
    logError("something failed");
    EXPECT_TRUE(console.isOpen());
    // The console's own line comes before the error line that opened it.
    std::vector<std::string> lines = log.snapshot();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Strumvane E: something failed");
}

TEST_F(DebugConsoleThreadTest, OpenWithoutARegisteredConsoleDoesNothing) {
    { DebugConsole console(fds[0]); }
    DebugConsole::open();
    logError("after the console went");
    EXPECT_TRUE(log.contains("after the console went"));
    EXPECT_FALSE(log.contains(kNoTerminalLine));
}

TEST_F(DebugConsoleThreadTest, ClosingWakesAndJoinsAReaderWhoseInputStaysOpen) {
    auto console = std::make_unique<DebugConsole>(fds[0]);
    console->setContext(assets.context);
    console->openInstance();
    write("Probe before\n");
    ASSERT_TRUE(pumpUntilRuns(1));
    const auto start = std::chrono::steady_clock::now();
    console.reset();  // the write end stays open: only the stop pipe can end the reader's wait
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    write("Probe after\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (int i = 0; i < 10; ++i) assets.context->scheduler.pump(0);
    EXPECT_EQ(probe->runs(), 1);
}

TEST_F(DebugConsoleThreadTest, EndOfInputRunsTheLastUnendedLineAndEndsTheReader) {
    DebugConsole console(fds[0]);
    console.setContext(assets.context);
    console.openInstance();
    write("Probe last");
    ::close(fds[1]);
    fds[1] = -1;
    ASSERT_TRUE(pumpUntilRuns(1));
    EXPECT_EQ(probe->lastWords(), (std::vector<std::string>{"Probe", "last"}));
}

TEST_F(DebugConsoleThreadTest, AnOverlongLineIsDroppedWholeAndTheNextOneRuns) {
    DebugConsole console(fds[0]);
    console.setContext(assets.context);
    console.openInstance();
    std::thread writer([&] {
        std::string longLine = "Probe " + std::string(limits::kConsoleMaxLineBytes + 10, 'x') + "\n";
        write(longLine);
        write("Probe short\n");
    });
    ASSERT_TRUE(pumpUntilRuns(1));
    writer.join();
    waitDrained();
    for (int i = 0; i < 10; ++i) assets.context->scheduler.pump(0);
    EXPECT_EQ(probe->runs(), 1);
    EXPECT_EQ(probe->lastWords(), (std::vector<std::string>{"Probe", "short"}));
    EXPECT_EQ(log.countWithPrefix("Strumvane W: DebugConsole: an input line longer than"), 1u);
}

}  // namespace
}  // namespace marqo
