/*
 * Compares the time since the last touch with a fixed threshold and latches the result once it has
 * run out. msUntilIdle goes through isActive, so asking for the remaining time can set the latch
 * too.
 */
#include "app/context/UserActivityTimer.h"

#include <algorithm>
#include <chrono>

#include "foundation/config/Config.h"

namespace marqo {

UserActivityTimer::UserActivityTimer(Config& config, Clock clockFunction)
    : clock(std::move(clockFunction)), thresholdMs(config.getInt("userActivityTimeTresholdMs", 1000)) {}

int64_t UserActivityTimer::systemTicks() {
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
    return std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void UserActivityTimer::touch() {
    // Stamped before the latch is cleared, so a reader that sees the cleared latch does not
    // measure from the old stamp.
    lastActivity = clock();
    inactive = false;
}

bool UserActivityTimer::isActive() {
    if (inactive) return false;
    // 10000 ticks of 100 ns make one millisecond; the division truncates, so 1000.9 ms still
    // counts as 1000 and active.
    const int64_t elapsedMs = (clock() - lastActivity) / 10000;
    if (elapsedMs <= thresholdMs) return true;
    inactive = true;
    return false;
}

int64_t UserActivityTimer::msUntilIdle() {
    if (!isActive()) return -1;
    const int64_t elapsedMs = (clock() - lastActivity) / 10000;
    // The clock is read again after isActive and may have passed the threshold; the floor of 0
    // keeps -1 for inactive.
    return std::max<int64_t>(0, thresholdMs - elapsedMs);
}

}  // namespace marqo
