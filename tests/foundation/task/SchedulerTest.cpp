/*
 * Exercises a scheduler that has two ways to run work: a pool of worker threads fed by post(), and
 * numbered queues fed by postTo() and runOrPost() and run by whichever thread calls pump(). Both
 * serve priorities 0 to 2, with 0 the most urgent. The tests pin down the order of tasks, who owns
 * a queue, how exceptions are logged, what ends a wait and what shutdown drops. Latches and
 * promises hold workers at known points, so results don't depend on timing.
 */
#include "foundation/task/Scheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/LogCapture.h"

namespace nimbtask {
namespace {

// Lines logged from any thread.
using CapturedLog = marqo::testing::LogCapture;

// Names of tasks in the order they ran, from any thread.
class RunOrder {
  public:
    Scheduler::Task task(std::string name) {
        return [this, name] {
            std::lock_guard lock(mutex_);
            names_.push_back(name);
        };
    }
    std::vector<std::string> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(names_, {});
    }

  private:
    std::mutex mutex_;
    std::vector<std::string> names_;
};

using Names = std::vector<std::string>;

// The minimum belongs to the default alone: 0, which hardware_concurrency() may return when it
// cannot tell, and 2 both give 4, 16 stays, and an explicit 3 is taken as it is.
TEST(SchedulerThread, PoolSizeIsAtLeastFour) {
    EXPECT_EQ(Scheduler::defaultWorkerCount(0), 4);
    EXPECT_EQ(Scheduler::defaultWorkerCount(2), 4);
    EXPECT_EQ(Scheduler::defaultWorkerCount(16), 16);
    Scheduler scheduler;
    EXPECT_EQ(scheduler.workerCount(),
              static_cast<size_t>(Scheduler::defaultWorkerCount(std::thread::hardware_concurrency())));
    EXPECT_EQ(Scheduler(3).workerCount(), 3u);
}

// A single worker, held by its first task until everything is queued, makes the order of choice
// visible.
TEST(SchedulerThread, PoolServesPriorityZeroFirstThenInOrder) {
    RunOrder order;
    std::promise<void> release;
    std::latch busy(1), done(1);
    Scheduler scheduler(1);  // after what its tasks use, so its workers are joined first
    scheduler.post(
        [&] {
            busy.count_down();
            release.get_future().wait();
        },
        2);
    // Without this wait the worker might not hold the blocking task yet, and B0 could overtake it.
    busy.wait();
    scheduler.post(order.task("A2"), 2);
    scheduler.post(order.task("B0"), 0);
    scheduler.post(order.task("C1"), 1);
    scheduler.post(order.task("D0"), 0);
    // Has A2's priority but is posted later, so the four recorded tasks have finished when it
    // runs.
    scheduler.post([&] { done.count_down(); }, 2);
    release.set_value();
    done.wait();
    EXPECT_EQ(order.take(), (Names{"B0", "D0", "C1", "A2"}));
}

// A pump takes the priority 0 tasks waiting at its start, then one more, the most urgent left:
// P0a, P0b and Q1. With no priority 0 waiting it takes a single task, so Q1b and R2 need a pump
// each.
TEST(SchedulerThread, PumpRunsTheWaitingPriorityZeroBatchThenOneMore) {
    RunOrder order;
    Scheduler scheduler(1);
    scheduler.postTo(5, order.task("R2"), 2);
    scheduler.postTo(5, order.task("P0a"), 0);
    scheduler.postTo(5, order.task("Q1"), 1);
    scheduler.postTo(5, order.task("P0b"), 0);
    scheduler.postTo(5, order.task("Q1b"), 1);
    scheduler.pump(5);
    EXPECT_EQ(order.take(), (Names{"P0a", "P0b", "Q1"}));
    scheduler.pump(5);
    EXPECT_EQ(order.take(), (Names{"Q1b"}));
    scheduler.pump(5);
    EXPECT_EQ(order.take(), (Names{"R2"}));
    scheduler.pump(5);
    EXPECT_EQ(order.take(), Names{});
    scheduler.pump(6);  // a queue never posted to
    EXPECT_EQ(order.take(), Names{});
}

// The batch is fixed when pump() starts. P0 posts two more tasks of priority 0: the first fills
// the extra place ahead of Q1, the second waits for the next pump. A task that keeps reposting
// itself therefore cannot hold one pump forever.
TEST(SchedulerThread, PriorityZeroPostedDuringPumpIsItsOneExtraTask) {
    RunOrder order;
    Scheduler scheduler(1);
    scheduler.postTo(
        0,
        [&] {
            order.task("P0")();
            scheduler.postTo(0, order.task("P0new"), 0);
            scheduler.postTo(0, order.task("P0newer"), 0);
        },
        0);
    scheduler.postTo(0, order.task("Q1"), 1);
    scheduler.pump(0);
    EXPECT_EQ(order.take(), (Names{"P0", "P0new"}));
    scheduler.pump(0);
    EXPECT_EQ(order.take(), (Names{"P0newer", "Q1"}));
}

// A queue gets its owner from the thread that pumps it. Before the first pump there is none, so
// even the future owner's task is queued.
TEST(SchedulerThread, RunOrPostRunsInlineOnlyForTheOwner) {
    RunOrder order;
    Scheduler scheduler(1);
    scheduler.runOrPost(0, order.task("before first pump"));
    EXPECT_EQ(order.take(), Names{});
    scheduler.pump(0);
    EXPECT_EQ(order.take(), (Names{"before first pump"}));

    scheduler.runOrPost(0, order.task("owner"));
    EXPECT_EQ(order.take(), (Names{"owner"}));

    std::thread([&] { scheduler.runOrPost(0, order.task("other thread")); }).join();
    EXPECT_EQ(order.take(), Names{});
    scheduler.pump(0);
    EXPECT_EQ(order.take(), (Names{"other thread"}));

    // An empty function throws to the caller here, unlike an exception from inside a task, which
    // runOrPost() logs.
    EXPECT_THROW(scheduler.runOrPost(0, {}), std::bad_function_call);

    // Pumping from another thread moves the ownership there.
    std::thread([&] { scheduler.pump(0); }).join();
    scheduler.runOrPost(0, order.task("former owner"));
    EXPECT_EQ(order.take(), Names{});
}

TEST(SchedulerThread, ThreadIdsAreDistinctAndStable) {
    int mine = currentThreadId();
    EXPECT_NE(mine, 0);
    EXPECT_EQ(currentThreadId(), mine);
    int other = 0;
    std::thread([&] { other = currentThreadId(); }).join();
    EXPECT_NE(other, 0);
    EXPECT_NE(other, mine);
}

// Both workers are held inside a task, so the six tasks queued behind them cannot have started
// when exit() is called.
TEST(SchedulerThread, ExitDropsQueuedTasksAndJoinsWorkers) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::latch busy(2);
    std::atomic<int> finished{0}, ran{0};
    Scheduler scheduler(2);
    for (int i = 0; i < 2; ++i) {
        scheduler.post(
            [&, released] {
                busy.count_down();
                released.wait();
                ++finished;
            },
            0);
    }
    busy.wait();
    // Counts the closures still alive: the local pointer plus three pool and three queue tasks
    // make 7. A later count of 1 shows that the queued tasks were destroyed, not just skipped.
    auto sentinel = std::make_shared<int>(0);
    for (int p = 0; p < 3; ++p) {
        scheduler.post([&, sentinel] { ++ran; }, p);
        scheduler.postTo(
            1, [&, sentinel] { ++ran; }, p);
    }
    EXPECT_EQ(sentinel.use_count(), 7);

    // exit() blocks until the workers end, so it needs a thread of its own. The workers are
    // released only once exiting() is true; earlier, they could go on to the queued tasks.
    std::thread exiter([&] { scheduler.exit(); });
    while (!scheduler.exiting()) std::this_thread::yield();
    release.set_value();  // the running tasks finish; nothing queued starts
    exiter.join();

    EXPECT_EQ(finished.load(), 2) << "exit() returned before its workers ended";
    EXPECT_EQ(ran.load(), 0);
    EXPECT_EQ(sentinel.use_count(), 1) << "queued tasks were not destroyed";
    EXPECT_EQ(scheduler.workerCount(), 0u);
    scheduler.exit();  // the destructor's second exit() is harmless
}

TEST(SchedulerThread, ThrowingTasksLeaveThePoolWorking) {
    CapturedLog log;
    std::latch done(1);
    Scheduler scheduler(1);
    scheduler.post([] { throw std::runtime_error("boom"); }, 0);
    scheduler.post([] { throw 42; }, 1);
    // The one worker reaches this after both failures, so their log lines exist once the latch
    // opens. Posting order equals priority order, so it doesn't matter how early the worker
    // starts.
    scheduler.post([&] { done.count_down(); }, 2);
    done.wait();
    Names expected{"Strumvane E: nimbtask::Scheduler worker task exception: std::runtime_error: boom",
                   "Strumvane E: nimbtask::Scheduler worker task exception: int"};
    EXPECT_EQ(log.snapshot(), expected);
}

// A task that throws counts like one that returns: the rest of the batch still runs, and the
// failing extra task uses up its place, which leaves the last one for the second pump.
TEST(SchedulerThread, ThrowingTasksLeaveTheQueuesWorking) {
    CapturedLog log;
    RunOrder order;
    Scheduler scheduler(1);
    scheduler.postTo(
        3, [] { throw std::runtime_error("first"); }, 0);
    scheduler.postTo(3, order.task("after first"), 0);
    scheduler.postTo(
        3, [] { throw std::logic_error("extra"); }, 1);
    scheduler.postTo(3, order.task("next pump"), 2);
    scheduler.pump(3);
    EXPECT_EQ(order.take(), (Names{"after first"}));
    scheduler.pump(3);
    EXPECT_EQ(order.take(), (Names{"next pump"}));
    // This thread owns queue 3 after pumping it, so the task runs inline and its exception is
    // logged instead of reaching the caller.
    scheduler.runOrPost(3, [] { throw 1; });
    Names expected{"Strumvane E: nimbtask::Scheduler::pump(3) task exception: std::runtime_error: first",
                   "Strumvane E: nimbtask::Scheduler::pump(3) task exception: std::logic_error: extra",
                   "Strumvane E: nimbtask::Scheduler::runOrPost(3) task exception: int"};
    EXPECT_EQ(log.snapshot(), expected);
}

// Exceptions without a text of their own answer what() alike; the line's type tells them apart.
struct MissingSong : std::exception {};
struct DamagedSong : std::runtime_error {
    DamagedSong() : std::runtime_error("bad header") {}
};

TEST(SchedulerThread, ACustomExceptionIsLoggedWithItsTypeAndText) {
    CapturedLog log;
    std::latch done(1);
    Scheduler scheduler(1);
    scheduler.post([] { throw MissingSong(); }, 0);
    scheduler.post([] { throw DamagedSong(); }, 0);
    scheduler.post([&] { done.count_down(); }, 0);
    done.wait();
    Names expected{
        "Strumvane E: nimbtask::Scheduler worker task exception: nimbtask::(anonymous "
        "namespace)::MissingSong: "
        "std::exception",
        "Strumvane E: nimbtask::Scheduler worker task exception: nimbtask::(anonymous "
        "namespace)::DamagedSong: "
        "bad header"};
    EXPECT_EQ(log.snapshot(), expected);
}

// A thread cannot join itself, so the scheduler's destruction has to cope with running on one of
// its own workers. A hang or a crash would be the failure; no value is checked.
TEST(SchedulerThread, LastOwnerReleasedInsideAWorkerTask) {
    auto scheduler = std::make_shared<Scheduler>(3);
    // Held by the task too: its worker outlives the test body by a moment.
    auto go = std::make_shared<std::promise<void>>();
    auto done = std::make_shared<std::promise<void>>();
    std::shared_future<void> goFuture = go->get_future().share();
    std::future<void> doneFuture = done->get_future();
    scheduler->post(
        [owner = scheduler, goFuture, done]() mutable {
            // Waits until the test body has dropped its reference, so that owner is the last one.
            goFuture.wait();
            owner.reset();  // the scheduler's exit() runs here, on one of its own workers
            done->set_value();
        },
        1);
    scheduler.reset();
    go->set_value();
    doneFuture.wait();
}

// The UI thread's last pump at shutdown may run the task that drops the last owner.
TEST(SchedulerThread, LastOwnerReleasedInsideAPumpedTask) {
    struct Case {
        const char* name;
        bool releaseWhileRunning;  // else the owner goes when the finished task is destroyed
    };
    // In the first case the scheduler dies while the task runs, in the second when the finished
    // closure is destroyed; either way pump() is still on the stack.
    for (const Case& c : {Case{"released by the task", true}, Case{"released with the task", false}}) {
        SCOPED_TRACE(c.name);
        RunOrder order;
        auto scheduler = std::make_shared<Scheduler>(1);
        scheduler->postTo(0, order.task("first"), 0);
        const bool release = c.releaseWhileRunning;
        scheduler->postTo(
            0,
            [owner = scheduler, release, &order]() mutable {
                order.task("releasing")();
                if (release) owner.reset();
            },
            0);
        scheduler->postTo(0, order.task("after"), 0);
        scheduler->postTo(0, order.task("lower"), 1);
        // A plain reference is enough, since the queued closure holds the last owner and keeps the
        // scheduler alive until its turn.
        Scheduler& pumped = *scheduler;
        scheduler.reset();
        pumped.pump(0);  // must not touch the destroyed scheduler
        // The other two tasks are dropped with the scheduler, even the one that belonged to the
        // same priority 0 batch.
        EXPECT_EQ(order.take(), (Names{"first", "releasing"}));
    }
}

TEST(SchedulerThread, RejectsPrioritiesOutsideZeroToTwo) {
    Scheduler scheduler(1);
    EXPECT_THROW(scheduler.post([] {}, 3), std::out_of_range);
    EXPECT_THROW(scheduler.postTo(
                     0, [] {}, -1),
                 std::out_of_range);
}

// The owner sleeps in waitForWork until a post, a wake-up or its deadline; nothing posted or
// woken between its reading of the wake-ups and its sleep is slept through.
TEST(SchedulerThread, WaitForWorkEndsOnAPostAWakeOrTheDeadline) {
    Scheduler scheduler(0);
    using Clock = std::chrono::steady_clock;
    const auto never = Clock::time_point::max();

    // A wake-up or post counted after the reading ends the wait at once, even before it began.
    uint64_t seen = scheduler.wakeups(1);
    scheduler.wake(1);
    EXPECT_TRUE(scheduler.waitForWork(1, seen, never));
    seen = scheduler.wakeups(1);
    scheduler.postTo(
        1, [] {}, 2);
    EXPECT_TRUE(scheduler.waitForWork(1, seen, never));
    // A task still queued ends it too, however old the reading.
    EXPECT_TRUE(scheduler.waitForWork(1, scheduler.wakeups(1), never));
    EXPECT_EQ(scheduler.pump(1), 1u);
    EXPECT_EQ(scheduler.pump(1), 0u);

    // Nothing new: the deadline ends it.
    EXPECT_FALSE(scheduler.waitForWork(1, scheduler.wakeups(1), Clock::now()));

    // From other threads, while the owner sleeps without a deadline.
    for (const bool post : {false, true}) {
        // Read before the thread starts, so its signal counts whether it comes before or during
        // the sleep. The wake round goes first, on an empty queue, so the wake-up alone must end
        // that wait; with no deadline, a lost one would hang the test.
        seen = scheduler.wakeups(1);
        std::thread other([&] {
            if (post)
                scheduler.postTo(
                    1, [] {}, 1);
            else
                scheduler.wake(1);
        });
        EXPECT_TRUE(scheduler.waitForWork(1, seen, never));
        other.join();
        scheduler.pump(1);
    }
}

// Three tasks of priority 0 and the one of priority 1 make 4; the task of priority 2 is left for
// the second call.
TEST(SchedulerThread, PumpCountsTheTasksItTook) {
    Scheduler scheduler(0);
    for (int i = 0; i < 3; ++i)
        scheduler.postTo(
            1, [] {}, 0);
    scheduler.postTo(
        1, [] {}, 1);
    scheduler.postTo(
        1, [] {}, 2);
    EXPECT_EQ(scheduler.pump(1), 4u);  // the batch of priority 0 and one more
    EXPECT_EQ(scheduler.pump(1), 1u);
    EXPECT_EQ(scheduler.pump(1), 0u);
}

// Four posters send 500 tasks each to the pool and twice as many to queue 1, so exactly 2000 and
// 4000 must run. The posters never pump, so their runOrPost() calls are queued for the owner.
TEST(SchedulerConcurrent, ManyPostersOnePumpingOwner) {
    constexpr int kPosters = 4, kEach = 500;
    std::atomic<int> poolRan{0}, queueRan{0};
    std::latch poolDone(kPosters * kEach);
    Scheduler scheduler(4);
    std::atomic<bool> stop{false};
    std::thread owner([&] {
        while (!stop) {
            scheduler.pump(1);
            std::this_thread::yield();
        }
    });
    std::vector<std::thread> posters;
    for (int t = 0; t < kPosters; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                scheduler.post(
                    [&] {
                        ++poolRan;
                        poolDone.count_down();
                    },
                    (t + i) % 3);
                scheduler.runOrPost(1, [&] { ++queueRan; });
                scheduler.postTo(
                    1, [&] { ++queueRan; }, i % 3);
            }
        });
    }
    for (auto& p : posters) p.join();
    poolDone.wait();
    while (queueRan.load() < 2 * kPosters * kEach) std::this_thread::yield();
    // Set only after the queue count is full; once stopped, the owner would leave any remaining
    // tasks unrun.
    stop = true;
    owner.join();
    EXPECT_EQ(poolRan.load(), kPosters * kEach);
    EXPECT_EQ(queueRan.load(), 2 * kPosters * kEach);
}

}  // namespace
}  // namespace nimbtask
