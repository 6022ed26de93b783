/*
 * Pins the exact text of log lines: the level prefixes, the description of a caught exception and
 * the quoting of paths. Tests that log create a capture first and then compare the lines it
 * collected.
 */
#include "foundation/base/Log.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/support/LogCapture.h"

namespace marqo {
namespace {

// Also clears the console hook a test sets.
using CapturedLog = testing::LogCapture;

TEST(Log, PrefixesEachLevel) {
    CapturedLog log;
    logInfo("a");
    logWarning("b");
    logError("c");
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Strumvane I: a", "Strumvane W: b", "Strumvane E: c"}));
}

TEST(Log, ErrorLineCallsTheConsoleHookFirst) {
    CapturedLog log;
    std::vector<std::string> order;
    // The hook notes how many lines exist when it runs. It finds 1, the info line, so it ran
    // before the error line was added and not for logInfo.
    setErrorConsoleHook([&] { order.push_back("hook, lines so far: " + std::to_string(log.lines.size())); });
    logInfo("no hook");
    logError("boom");
    ASSERT_EQ(order.size(), 1u);
    EXPECT_EQ(order[0], "hook, lines so far: 1");
    EXPECT_EQ(log.lines.back(), "Strumvane E: boom");
}

TEST(Log, LinesFromManyThreadsStayWhole) {
    CapturedLog log;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 200; ++i) logInfo("0123456789");
        });
    // All writers must be joined before the lines are read; 4 threads with 200 lines each give
    // 800.
    for (auto& t : threads) t.join();
    ASSERT_EQ(log.lines.size(), 800u);
    for (const auto& line : log.lines) EXPECT_EQ(line, "Strumvane I: 0123456789");
}

TEST(Log, CaughtExceptionLineNamesTypeAndText) {
    CapturedLog log;
    try {
        throw std::out_of_range("index 7");
    } catch (...) {
        logCaughtException("reader");
    }
    try {
        // A double carries no message, so only its type name follows the prefix.
        throw 3.5;
    } catch (...) {
        logCaughtException("reader");
    }
    logCaughtException("outside a handler");
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Strumvane E: reader: std::out_of_range: index 7",
                                                   "Strumvane E: reader: double",
                                                   "Strumvane E: outside a handler: unknown exception"}));
}

TEST(Log, QuotesPaths) {
    EXPECT_EQ(quotePathForLog(R"(a"b\c)"), R"("a\"b\\c")");
}

}  // namespace
}  // namespace marqo
