#pragma once
// One numbered per-thread queue of the scheduler: three lists by priority (0 first, first in
// first out within a list), drained by the thread that pumps it. A thread that serves its queue
// between other work may sleep until something is posted or it is woken (`wakeups` counts both).
//
// Thread safety: `mutex` guards the lists and `wakeups`; `posted` is notified after either
// changed, outside the lock; `owner` (the id from currentThreadId() of the
// thread that last pumped the queue, 0 before the first pump) is atomic because runOrPost
// reads it without the mutex.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>

namespace nimbtask {

struct ThreadQueue {
    std::mutex mutex;
    std::atomic<int> owner{0};
    std::array<std::list<std::function<void()>>, 3> tasks;
    uint64_t wakeups = 0;
    std::condition_variable posted;
};

}  // namespace nimbtask
