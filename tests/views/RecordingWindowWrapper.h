#pragma once
// A window wrapper for tests: every call becomes a line ("default", "sizeNS",
// "scroll v 1 0 10 3").
//
// Thread safety: lines are appended under `mutex` (views call wrappers on the rendering thread);
// read them with `lines()`.

#include <mutex>
#include <string>
#include <vector>

#include "views/WindowWrapper.h"

namespace marqo::testing {

class RecordingWindowWrapper : public WindowWrapper {
  public:
    void setCursorDefault() override { add("default"); }
    void setCursorSizeNS() override { add("sizeNS"); }
    void setupScroll(bool vertical, int position, int minimum, int maximum, int page) override {
        add(std::string("scroll ") + (vertical ? "v " : "h ") + std::to_string(position) + " " +
            std::to_string(minimum) + " " + std::to_string(maximum) + " " + std::to_string(page));
    }
    std::vector<std::string> lines() {
        std::lock_guard lock(mutex);
        return calls;
    }

  private:
    void add(std::string line) {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(line));
    }
    std::mutex mutex;
    std::vector<std::string> calls;
};

}  // namespace marqo::testing
