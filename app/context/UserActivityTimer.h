#pragma once
// Whether the user has touched the tablature views lately: the HUD calls touch() from its mouse
// handlers and isActive() once per frame, and shows its controls only while the user is active.
// Once the threshold ("userActivityTimeTresholdMs", 1000 ms when absent) has run out the timer
// latches inactive until the next touch, even if the clock goes back. It starts inactive.
//
// Thread safety: meant for the rendering thread; the fields are atomics, so a touch from another
// thread is no data race (the two fields are then not updated together).

#include <atomic>
#include <cstdint>
#include <functional>

namespace marqo {

class Config;

class UserActivityTimer {
  public:
    // Time stamps in 100-nanosecond ticks.
    using Clock = std::function<int64_t()>;

    // Reads the threshold once; `clock` defaults to the system clock (tests pass their own).
    explicit UserActivityTimer(Config& config, Clock clock = systemTicks);

    // The last activity is now.
    void touch();
    // True while the time since the last activity is at most the threshold.
    bool isActive();
    // While active, the milliseconds until the threshold runs out (the HUD asks for a frame then,
    // as its controls hide); -1 while inactive.
    int64_t msUntilIdle();

    int64_t getThresholdMs() const { return thresholdMs; }

    // The system clock in 100-nanosecond ticks since its epoch.
    static int64_t systemTicks();

  private:
    const Clock clock;
    std::atomic<bool> inactive{false};
    const int64_t thresholdMs;
    std::atomic<int64_t> lastActivity{0};
};

}  // namespace marqo
