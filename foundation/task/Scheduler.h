#pragma once
// The task scheduler: a pool of worker threads fed from one queue kept as three lists by
// priority (0 served first, first in first out within a list), and numbered per-thread queues
// that the pool does not serve: their owner drains them with pump() (0 is the UI thread,
// 1 the rendering thread). A queue's owner may sleep until a task is posted to it or it is woken
// (waitForWork), so it needs no polling loop.
//
// No exception escapes a task: the workers, pump() and the inline run of runOrPost() catch
// anything a task throws, log one "Strumvane E: " line and go on.
//
// Thread safety: post, postTo and runOrPost may be called from any thread; pump(id) only by
// the thread that serves queue id (the last caller becomes its owner). The pool lists and
// the pending count are guarded by the pool mutex; the map of queues by its own mutex, held
// only while an entry is found or created (entries live until exit(), so references stay
// valid); each queue's lists by the queue's mutex. No task runs under any scheduler lock, so
// tasks may post freely. exit() (the destructor) may run inside a task, when the task
// releases the last owner of the scheduler: on one of the pool's own workers that worker is
// left to end by itself instead of joining itself; inside pump() the pump keeps the queues
// alive, stops after that task and drops the rest of its batch unrun.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/task/ThreadId.h"
#include "foundation/task/ThreadQueue.h"

namespace nimbtask {

class Scheduler {
  public:
    using Task = std::function<void()>;

    // max(4, hardware threads) workers; throws std::system_error when a thread cannot be made.
    Scheduler();
    // Exactly `count` workers (none for a count below 1).
    explicit Scheduler(int count);
    ~Scheduler();

    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // The default pool size for a machine reporting `hardwareThreads` (0 when unknown).
    static int defaultWorkerCount(unsigned hardwareThreads);

    // Appends the task to the pool list of that priority (0, 1 or 2; others throw
    // std::out_of_range) and wakes one idle worker.
    void post(Task task, int priority);
    // Appends the task to that list of the numbered queue and wakes its owner when it sleeps
    // in waitForWork; the owner runs it at its next pump().
    void postTo(int queueId, Task task, int priority);
    // Runs the task at once on the calling thread when it owns the queue (an empty task throws
    // std::bad_function_call), otherwise postTo(queueId, task, 0).
    void runOrPost(int queueId, Task task);
    // Makes the calling thread the queue's owner, runs every priority-0 task waiting when it
    // started, then at most one more task: the first of list 0, else 1, else 2. Returns the
    // number of tasks taken.
    size_t pump(int queueId);
    // Wake-ups of the queue so far (posts included): read it before a pump and hand it to
    // waitForWork, so that nothing posted or woken after the reading is slept through.
    uint64_t wakeups(int queueId);
    // Wakes the queue's owner from waitForWork without a task (the lock is held only to count).
    void wake(int queueId);
    // Sleeps until the queue holds a task, it was woken after `seen` was read, or `deadline`
    // has passed. True unless the deadline ended the wait.
    bool waitForWork(int queueId, uint64_t seen, std::chrono::steady_clock::time_point deadline);
    // Stops the pool: queued work is never started after this; running tasks finish; every
    // worker is joined (except the calling one); queued tasks are destroyed unrun.
    void exit();

    size_t workerCount() const { return workers_.size(); }
    // True from the start of exit(): long tasks may check it to stop early.
    bool exiting() const;

  private:
    struct Pool;
    struct Queues;

    // Each worker holds the pool itself: after an exit() from inside its own task it runs on
    // without the scheduler, sees the exit flag and ends.
    static void workerLoop(const std::shared_ptr<Pool>& pool);
    static ThreadQueue& queue(Queues& queues, int queueId);

    std::vector<std::thread> workers_;
    // The pool's lists, pending count, mutex, wake-up and exit flag; shared with the workers
    // so that a worker left running by an exit() from inside its task never touches a
    // destroyed scheduler.
    std::shared_ptr<Pool> pool_;
    // The numbered queues, shared with a running pump() for the same reason.
    std::shared_ptr<Queues> queues_;
};

}  // namespace nimbtask
