#include "foundation/base/Log.h"

#include <cstdio>
#include <mutex>

namespace marqo {
namespace {

struct LogState {
    std::mutex mutex;
    std::function<void()> consoleHook;
    std::function<void(std::string_view)> sink;
};

LogState& state() {
    static LogState s;
    return s;
}

void writeLocked(LogState& s, std::string_view line) {
    if (s.sink) {
        s.sink(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

void logMessage(LogLevel level, std::string_view text) {
    LogState& s = state();
    std::function<void()> hook;
    {
        std::lock_guard lock(s.mutex);
        if (level == LogLevel::Error) hook = s.consoleHook;
    }
    // The hook runs outside the log mutex: opening the console may itself log.
    if (hook) hook();

    std::string line = "Strumvane ";
    line += level == LogLevel::Info ? 'I' : level == LogLevel::Warning ? 'W' : 'E';
    line += ": ";
    line += text;
    std::lock_guard lock(s.mutex);
    writeLocked(s, line);
}

void logRawLine(std::string_view line) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    writeLocked(s, line);
}

void setErrorConsoleHook(std::function<void()> hook) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.consoleHook = std::move(hook);
}

void setLogSink(std::function<void(std::string_view line)> sink) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.sink = std::move(sink);
}

std::string quotePathForLog(std::string_view utf8Path) {
    std::string out = "\"";
    for (char c : utf8Path) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

}  // namespace marqo
