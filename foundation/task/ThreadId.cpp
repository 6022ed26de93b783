/*
 * Pairs one process-wide counter with a per-thread constant, so only first calls advance the
 * counter.
 */
#include "foundation/task/ThreadId.h"

#include <atomic>

namespace nimbtask {

int currentThreadId() {
    static std::atomic<int> next{1};
    thread_local const int id = next.fetch_add(1, std::memory_order_relaxed);
    return id;
}

}  // namespace nimbtask
