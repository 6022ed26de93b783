#include "app/context/FrameRequests.h"

#include "foundation/task/Scheduler.h"

namespace marqo {

namespace {

int64_t nanoseconds(FrameRequests::Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

}  // namespace

FrameRequests::FrameRequests(nimbtask::Scheduler& tasks, int queue) : scheduler(tasks), queueId(queue) {}

void FrameRequests::request() {
    // A request already pending has woken the thread or will be seen before it sleeps.
    if (asked.exchange(true)) return;
    scheduler.wake(queueId);
}

void FrameRequests::requestAt(Clock::time_point when) {
    const int64_t ns = nanoseconds(when);
    int64_t current = dueNs.load();
    while (ns < current) {
        if (dueNs.compare_exchange_weak(current, ns)) {
            // The thread may be sleeping towards a later time: it must look again.
            scheduler.wake(queueId);
            return;
        }
    }
}

bool FrameRequests::take(Clock::time_point now) {
    bool wanted = asked.exchange(false);
    const int64_t nowNs = nanoseconds(now);
    int64_t current = dueNs.load();
    while (current <= nowNs) {
        if (dueNs.compare_exchange_weak(current, kNone)) {
            wanted = true;
            break;
        }
    }
    return wanted;
}

bool FrameRequests::pending(Clock::time_point now) const {
    return asked.load() || dueNs.load() <= nanoseconds(now);
}

FrameRequests::Clock::time_point FrameRequests::due() const {
    const int64_t ns = dueNs.load();
    if (ns == kNone) return Clock::time_point::max();
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(ns)));
}

}  // namespace marqo
