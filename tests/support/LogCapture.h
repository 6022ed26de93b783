#pragma once
// Captures every log line while alive, in place of standard output.
//
// Thread safety: lines may be logged from any thread while the capture is alive; the sink
// appends under `mutex_`. `snapshot()`, `contains()`, `countWithPrefix()` and `withPrefix()`
// lock too, so they may be called while other threads still log. Reading `lines` directly is
// for a test whose logging threads have finished (or that logs only from its own thread).
// One capture at a time: the destructor restores standard output and clears the console hook.

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/base/Log.h"

namespace marqo::testing {

class LogCapture {
  public:
    LogCapture() {
        setLogSink([this](std::string_view line) {
            std::lock_guard lock(mutex_);
            lines.emplace_back(line);
        });
    }
    ~LogCapture() {
        setLogSink({});
        setErrorConsoleHook({});
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // A copy of the lines so far, safe while other threads log.
    std::vector<std::string> snapshot() const {
        std::lock_guard lock(mutex_);
        return lines;
    }

    // Whether any line holds `text` anywhere.
    bool contains(std::string_view text) const {
        std::lock_guard lock(mutex_);
        for (const std::string& line : lines) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

    // The lines that begin with `prefix` ("Strumvane W: ", "Brisel E: "), and how many there are.
    std::vector<std::string> withPrefix(std::string_view prefix) const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        for (const std::string& line : lines) {
            if (line.starts_with(prefix)) out.push_back(line);
        }
        return out;
    }
    size_t countWithPrefix(std::string_view prefix) const { return withPrefix(prefix).size(); }

    std::vector<std::string> lines;

  private:
    mutable std::mutex mutex_;
};

}  // namespace marqo::testing
