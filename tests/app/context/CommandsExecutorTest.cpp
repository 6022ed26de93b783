/*
 * Checks how a CommandsExecutor splits a line into words, finds the command by the first word, and
 * runs it or asks for its state. ProbeCommand records the words it receives and then calls
 * whatever function the test has given it. A line that has run is followed by one call of the
 * listener, and so is an unknown word; a blank line or a throwing command is not. Exceptions from
 * commands, state queries and the listener become log lines, so later lines still run.
 */
#include "app/context/CommandsExecutor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>

#include "tests/support/CaseName.h"
#include "tests/support/LogCapture.h"

namespace marqo {
namespace {

using Words = std::vector<std::string>;

// A command whose names, help, action and state the test chooses.
class ProbeCommand : public Command {
  public:
    ProbeCommand(Words names, std::string help) : names_(std::move(names)), help_(std::move(help)) {}

    const std::vector<std::string>& names() const override { return names_; }
    const std::string& help() const override { return help_; }
    void execute(Application*, const Words& words) const override {
        // Recorded before the action runs, so a call whose action throws is still counted.
        calls.push_back(words);
        if (action) action(words);
    }
    CommandState state(Application*, const Words& words) const override {
        if (stateOf) return stateOf(words);
        CommandState s;
        s.enabled = true;
        return s;
    }

    // Mutable because execute is const in the interface but has to record its calls.
    mutable std::vector<Words> calls;
    std::function<void(const Words&)> action;
    std::function<CommandState(const Words&)> stateOf;

  private:
    Words names_;
    std::string help_;
};

struct SplitCase {
    const char* what;
    std::string line;
    Words words;
};

class CommandLineSplit : public ::testing::TestWithParam<SplitCase> {};

// White space in front of a word is skipped, but a space after the last word starts one more,
// empty word: "Stop " gives "Stop" and "". Even an empty line gives one empty word and not an
// empty list, so the first word can be read in each of these cases.
TEST_P(CommandLineSplit, GivesTheWordsOfFormattedInput) {
    EXPECT_EQ(CommandsExecutor::splitLine(GetParam().line), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineSplit,
    ::testing::Values(
        SplitCase{"one word", "Stop", {"Stop"}},
        SplitCase{"runs of spaces", "Speed   Up 10", {"Speed", "Up", "10"}},
        SplitCase{"leading white space", " \t Stop", {"Stop"}},
        SplitCase{"trailing space adds an empty word", "Stop ", {"Stop", ""}},
        SplitCase{"empty line", "", {""}}, SplitCase{"blank line", " \t\r\n", {""}},
        SplitCase{"every classic white space separates", "a\tb\nc\vd\fe\rf", {"a", "b", "c", "d", "e", "f"}},
        SplitCase{"no quoting", "Open \"my file\"", {"Open", "\"my", "file\""}}),
    testing::caseName<SplitCase>);

class CommandsExecutorTest : public ::testing::Test {
  protected:
    CommandsExecutorTest() {
        executor.setListener([this] { ++listened; });
        setErrorConsoleHook([this] { ++consoleOpened; });
    }

    std::shared_ptr<ProbeCommand> add(Words names, std::string help = "- Help.") {
        auto command = std::make_shared<ProbeCommand>(std::move(names), std::move(help));
        executor.add(command);
        return command;
    }

    testing::LogCapture capture;  // first: clears the console hook last
    CommandsExecutor executor;
    int listened = 0;
    int consoleOpened = 0;
};

TEST_F(CommandsExecutorTest, NamesAndAliasesMatchInAnyCaseAndTheCommandGetsTheWordAsTyped) {
    auto play = add({"PlayPause", "Play", "Pause"});
    for (const char* line : {"playpause", "PLAY", "Pause 3"}) executor.execute(line);
    EXPECT_EQ(play->calls, (std::vector<Words>{{"playpause"}, {"PLAY"}, {"Pause", "3"}}));
    EXPECT_EQ(listened, 3);
    EXPECT_TRUE(capture.lines.empty());
}

// "Ä" and "ä" are different bytes in UTF-8 and stay different, so "äRGER" finds nothing. In
// "ÄRGER" only the letters after the first are folded, which is enough to match "Ärger".
TEST_F(CommandsExecutorTest, OnlyAsciiLettersAreFoldedInTheLookup) {
    auto command = add({"Ärger"});
    executor.execute("äRGER");
    EXPECT_TRUE(command->calls.empty());
    executor.execute("ÄRGER");
    EXPECT_EQ(command->calls.size(), 1u);
}

TEST_F(CommandsExecutorTest, AnUnknownWordLogsTheErrorAndListsEveryNameInByteOrderOfPrimaryNames) {
    add({"Stop"}, "- Stops playback.");
    add({"PlayPause", "Play", "Pause"}, "- Play / Pause toggle.");
    // The help text starts with a space of its own and the listing adds another after the name,
    // hence the two spaces in the expected line.
    add({"Move"}, " [current/start/stop] - Moves.");
    add({"about"}, "- Lower case sorts after upper case.");
    executor.execute("Fly to 3");
    EXPECT_EQ(capture.lines, (Words{
                                 "Strumvane E: Error Invalid command: Fly",
                                 "Available commands:",
                                 "Move  [current/start/stop] - Moves.",
                                 "PlayPause - Play / Pause toggle.",
                                 "Play - Play / Pause toggle.",
                                 "Pause - Play / Pause toggle.",
                                 "Stop - Stops playback.",
                                 "about - Lower case sorts after upper case.",
                             }));
    // The whole listing opens the console once, not once per line.
    EXPECT_EQ(consoleOpened, 1);
    EXPECT_EQ(listened, 1);
}

TEST_F(CommandsExecutorTest, AnEmptyOrBlankLineRunsNothingLogsNothingAndCallsNoListener) {
    auto command = add({""});  // even a command registered under the empty name does not run
    for (const char* line : {"", "   ", "\t\n"}) executor.execute(line);
    // An empty list has no first word at all, so it must be caught before the lookup reads one.
    executor.executeTokens({});
    executor.executeTokens({""});
    EXPECT_TRUE(command->calls.empty());
    EXPECT_TRUE(capture.lines.empty());
    EXPECT_EQ(listened, 0);
    EXPECT_EQ(consoleOpened, 0);
}

TEST_F(CommandsExecutorTest, ATrailingSpaceStillRunsTheCommandWithAnEmptySecondWord) {
    auto stop = add({"Stop"});
    executor.execute("Stop ");
    EXPECT_EQ(stop->calls, (std::vector<Words>{{"Stop", ""}}));
}

TEST_F(CommandsExecutorTest, ALaterCommandOfTheSameNameWinsTheLookupAndBothStayListed) {
    auto first = add({"Library"}, "- First.");
    auto second = add({"LIBRARY"}, "- Second.");
    // Both names fold to "library", and the later registration takes over that lookup entry. The
    // list of commands is kept apart from it and loses nothing.
    executor.execute("library");
    EXPECT_TRUE(first->calls.empty());
    EXPECT_EQ(second->calls.size(), 1u);
    // No command is called "?" here, so this takes the path of an unknown word just to get the
    // listing.
    executor.execute("?");
    EXPECT_TRUE(capture.contains("Library - First."));
    EXPECT_TRUE(capture.contains("LIBRARY - Second."));
}

TEST_F(CommandsExecutorTest, AThrowingCommandLogsOneLineCallsNoListenerAndTheNextLineRuns) {
    auto bad = add({"Speed"});
    bad->action = [](const Words&) { throw std::invalid_argument("stoi"); };
    auto stop = add({"Stop"});
    executor.execute("Speed Up x");
    EXPECT_EQ(capture.withPrefix("Strumvane E: "),
              Words{"Strumvane E: Command \"Speed Up x\": std::invalid_argument: stoi"});
    EXPECT_EQ(listened, 0);
    executor.execute("Stop");
    EXPECT_EQ(stop->calls.size(), 1u);
    EXPECT_EQ(listened, 1);
}

TEST_F(CommandsExecutorTest, AThrowingInnerLineDoesNotStopTheOuterOne) {
    auto bad = add({"Bad"});
    // An int carries no message, so the log line ends with the name of the type.
    bad->action = [](const Words&) { throw 42; };
    auto outer = add({"Outer"});
    outer->action = [this](const Words&) { executor.execute("Bad"); };
    executor.execute("Outer");
    EXPECT_EQ(capture.withPrefix("Strumvane E: "), Words{"Strumvane E: Command \"Bad\": int"});
    // The inner exception is caught by the inner call, which then returns normally. The outer
    // command completes and accounts for the only listener call.
    EXPECT_EQ(listened, 1);
}

TEST_F(CommandsExecutorTest, ACommandRunningTwoLinesCallsTheListenerOncePerLineInnerFirst) {
    std::vector<std::string> events;
    executor.setListener([&] { events.push_back("listener"); });
    auto stop = add({"Stop"});
    stop->action = [&](const Words&) { events.push_back("Stop"); };
    auto play = add({"PlayPause"});
    play->action = [&](const Words&) { events.push_back("PlayPause"); };
    auto restart = add({"Restart"});
    // The action calls back into the executor while its own line is still running, so the lock
    // that keeps lines apart must let the same thread in again.
    restart->action = [&](const Words&) {
        events.push_back("Restart");
        executor.execute("Stop");
        executor.executeTokens({"PlayPause"});
    };
    executor.execute("Restart");
    EXPECT_EQ(events, (Words{"Restart", "Stop", "listener", "PlayPause", "listener", "listener"}));
}

TEST_F(CommandsExecutorTest, AStateQueryAnswersTheCommandsStateForTheWholeLine) {
    auto track = add({"Track"});
    track->stateOf = [](const Words& words) {
        CommandState s;
        s.enabled = true;
        s.visible = words.size() > 1 && words[1] == "2";
        s.caption = "Track " + words[1];
        return s;
    };
    std::vector<CommandState> answers;
    executor.queryState("track 2", [&](CommandState s) { answers.push_back(s); });
    // The answer is there as soon as queryState returns; the callback is not put off.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].enabled);
    EXPECT_TRUE(answers[0].visible);
    EXPECT_EQ(answers[0].caption, "Track 2");
    EXPECT_EQ(listened, 0);
}

TEST_F(CommandsExecutorTest, AStateQueryOfAnUnknownWordCallsNothing) {
    bool called = false;
    executor.queryState("Nothing", [&](CommandState) { called = true; });
    executor.queryState("", [&](CommandState) { called = true; });
    EXPECT_FALSE(called);
    EXPECT_EQ(listened, 0);
    EXPECT_TRUE(capture.lines.empty());
}

// Each of the three queries gets its answer, but the log depends on the text of the line:
// "SetSection 3" fails twice and is logged once, and "SetSection 4" adds a line of its own.
TEST_F(CommandsExecutorTest, AFailingStateQueryAnswersNotEnabledAndIsLoggedOncePerLine) {
    auto section = add({"SetSection"});
    section->stateOf = [](const Words& words) -> CommandState { throw std::out_of_range(words[1]); };
    std::vector<CommandState> answers;
    for (const char* line : {"SetSection 3", "SetSection 3", "SetSection 4"}) {
        executor.queryState(line, [&](CommandState s) { answers.push_back(s); });
    }
    ASSERT_EQ(answers.size(), 3u);
    for (const CommandState& s : answers) {
        EXPECT_FALSE(s.enabled);
        EXPECT_TRUE(s.visible);
        EXPECT_FALSE(s.caption);
    }
    EXPECT_EQ(capture.withPrefix("Strumvane E: "),
              (Words{"Strumvane E: State of \"SetSection 3\": std::out_of_range: 3",
                     "Strumvane E: State of \"SetSection 4\": std::out_of_range: 4"}));
}

TEST_F(CommandsExecutorTest, AThrowingListenerIsLoggedAndTheNextLineStillRuns) {
    // Replaces the counting listener of the fixture.
    executor.setListener([] { throw std::runtime_error("menu gone"); });
    auto stop = add({"Stop"});
    executor.execute("Stop");
    executor.execute("Stop");
    EXPECT_EQ(stop->calls.size(), 2u);
    // Logged on both runs, unlike a failing state query, which is logged once per line text.
    EXPECT_EQ(capture.countWithPrefix("Strumvane E: Command listener: std::runtime_error: menu gone"), 2u);
}

TEST(CommandsExecutorConcurrent, LinesFromTwoThreadsRunOneAtATime) {
    CommandsExecutor executor;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    int runs = 0;  // guarded by the executor's mutex
    int listened = 0;
    executor.setListener([&] { ++listened; });
    auto command = std::make_shared<ProbeCommand>(Words{"Work"}, "- Works.");
    command->action = [&](const Words&) {
        // fetch_add returns the count from before the call, so anything but 0 means that the other
        // thread is inside the action too. The yield that follows makes such an overlap more
        // likely to show.
        if (inside.fetch_add(1) != 0) overlapped = true;
        std::this_thread::yield();
        ++runs;
        inside.fetch_sub(1);
    };
    executor.add(command);
    auto worker = [&] {
        for (int i = 0; i < 500; ++i) executor.execute("Work");
    };
    std::thread a(worker);
    std::thread b(worker);
    a.join();
    b.join();
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(runs, 1000);
    // Also a plain int, so the exact total of 2 x 500 relies on the listener being called one line
    // at a time as well.
    EXPECT_EQ(listened, 1000);
}

}  // namespace
}  // namespace marqo
