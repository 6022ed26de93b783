/*
 * Checks the two ways to ask for a frame, at once or at a given time, on queue 1 of a scheduler.
 * Each test reads the queue's wake-up count before it makes a request, then waits for that count
 * to be passed. All times are worked out from one `now`, so no test sleeps towards a due time.
 */
#include "app/context/FrameRequests.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "foundation/task/Scheduler.h"

namespace marqo {
namespace {

using Clock = FrameRequests::Clock;
using std::chrono::milliseconds;

TEST(FrameRequestsThread, ARequestWakesTheQueueAndIsTakenOnce) {
    nimbtask::Scheduler scheduler(0);
    FrameRequests frames(scheduler, 1);
    const Clock::time_point now = Clock::now();
    EXPECT_FALSE(frames.pending(now));
    EXPECT_EQ(frames.due(), Clock::time_point::max());

    const uint64_t seen = scheduler.wakeups(1);
    std::thread other([&] { frames.request(); });
    // A request made before this wait begins is not missed, because `seen` is older than the
    // thread.
    EXPECT_TRUE(scheduler.waitForWork(1, seen, Clock::time_point::max()));
    other.join();
    EXPECT_TRUE(frames.pending(now));
    EXPECT_TRUE(frames.take(now));
    EXPECT_FALSE(frames.take(now));
}

TEST(FrameRequestsThread, ADueTimeKeepsTheEarliestAndCountsOnceItHasCome) {
    nimbtask::Scheduler scheduler(0);
    FrameRequests frames(scheduler, 1);
    const Clock::time_point now = Clock::now();
    const uint64_t seen = scheduler.wakeups(1);
    frames.requestAt(now + milliseconds(500));
    // An earlier time wakes the sleeper, which would otherwise sleep towards the later one.
    EXPECT_TRUE(scheduler.waitForWork(1, seen, now));
    frames.requestAt(now + milliseconds(200));
    frames.requestAt(now + milliseconds(900));  // later: the earlier one stays
    EXPECT_EQ(frames.due(), now + milliseconds(200));

    // The due time itself counts: 199 ms is too early, and the failed take leaves the request in
    // place for 200 ms.
    EXPECT_FALSE(frames.pending(now + milliseconds(199)));
    EXPECT_FALSE(frames.take(now + milliseconds(199)));
    EXPECT_TRUE(frames.pending(now + milliseconds(200)));
    EXPECT_TRUE(frames.take(now + milliseconds(200)));
    EXPECT_EQ(frames.due(), Clock::time_point::max());
    EXPECT_FALSE(frames.take(now + milliseconds(1000)));
}

}  // namespace
}  // namespace marqo
