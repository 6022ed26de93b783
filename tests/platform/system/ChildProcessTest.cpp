/*
 * Starts real sh and true processes and checks how arguments, input, joined output, exit status
 * and reaping pass through ChildProcess. Output is read until an empty chunk, which marks its end,
 * and the status is asked for after that.
 */
#include "platform/system/ChildProcess.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace platform {
namespace {

std::string readAll(ChildProcess& child) {
    std::string all;
    for (std::string chunk = child.read(); !chunk.empty(); chunk = child.read()) all += chunk;
    return all;
}

TEST(ChildProcess, ArgumentsArriveWholeWithoutAShell) {
    // With -c, the word after the script becomes $0 and the other five become "$@". printf repeats
    // its format for each of them, so the empty last argument still leaves a lone "|".
    const std::vector<std::string> args = {"-c", "printf '%s|' \"$@\"", "sh", "a b", "\"q\"", "-x", "$HOME;",
                                           ""};
    auto child = ChildProcess::spawn("sh", args);
    child->closeInput();
    EXPECT_EQ(readAll(*child), "a b|\"q\"|-x|$HOME;||");
    EXPECT_EQ(child->wait(), 0);
}

TEST(ChildProcess, JoinsOutputAndErrorAndReadsInBoundedChunks) {
    auto child = ChildProcess::spawn("sh", {"-c", "head -c 10000 /dev/zero | tr '\\0' x; echo err >&2"});
    std::string all;
    for (std::string chunk = child->read(); !chunk.empty(); chunk = child->read()) {
        EXPECT_LE(chunk.size(), 4096u);
        all += chunk;
    }
    EXPECT_EQ(all, std::string(10000, 'x') + "err\n");
}

TEST(ChildProcess, WritesToInputAndReportsExitStatus) {
    auto child = ChildProcess::spawn("sh", {"-c", "read line; echo \"got $line\"; exit 3"});
    EXPECT_TRUE(child->write("hello\n"));
    EXPECT_EQ(readAll(*child), "got hello\n");
    EXPECT_EQ(child->wait(), 3);
}

TEST(ChildProcess, WriteToAChildThatLeftFailsWithoutSignal) {
    auto child = ChildProcess::spawn("true", {});
    child->wait();
    // Writing to a pipe without a reader raises SIGPIPE, which by default would end the test
    // program; write must return false instead.
    EXPECT_FALSE(child->write(std::string(100000, 'a')));
}

TEST(ChildProcess, MissingProgramThrows) {
    EXPECT_THROW(ChildProcess::spawn("/nonexistent/program-xyz", {}), ChildProcess::SpawnError);
    EXPECT_THROW(ChildProcess::spawn("program-that-is-not-on-path-xyz", {}), ChildProcess::SpawnError);
}

TEST(ChildProcess, DestructorReapsTheChild) {
    int pid;
    {
        auto child = ChildProcess::spawn("sh", {"-c", "exit 0"});
        pid = child->pid();
    }
    // A child still running would give 0 and an unreaped one its pid.
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);  // already reaped: no such child
}

}  // namespace
}  // namespace platform
