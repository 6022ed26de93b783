/*
 * Measures elapsed time as the difference between two steady-clock readings, so wall-clock
 * adjustments do not affect it.
 */
#include "audio/HiResTimer.h"

#include <chrono>

namespace marqo {
namespace {

int64_t steadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

std::shared_ptr<HiResTimer> HiResTimer::create() {
    return std::make_shared<HiResTimerImpl>();
}

HiResTimerImpl::HiResTimerImpl() : startNs(steadyNowNs()) {}

int64_t HiResTimerImpl::elapsedMs() const {
    // Whole milliseconds only: a difference of 1,999,999 ns gives 1.
    return (steadyNowNs() - startNs) / 1'000'000;
}

}  // namespace marqo
