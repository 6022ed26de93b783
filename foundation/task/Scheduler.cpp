#include "foundation/task/Scheduler.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <list>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "foundation/base/Log.h"

namespace nimbtask {

struct Scheduler::Pool {
    std::array<std::list<Task>, 3> tasks;  // guarded by mutex
    std::atomic<std::int32_t> pending{0};  // posted and not yet taken; changed under mutex
    std::mutex mutex;
    std::condition_variable wake;
    std::atomic<bool> exiting{false};
};

// Entries live as long as the map (exit() only empties their lists), so a reference to a
// queue stays valid while its holder keeps the map.
struct Scheduler::Queues {
    std::map<int, ThreadQueue> map;  // guarded by mutex
    std::mutex mutex;
};

namespace {

constexpr int kPriorities = 3;

void checkPriority(int priority) {
    if (priority < 0 || priority >= kPriorities)
        throw std::out_of_range("nimbtask::Scheduler priority " + std::to_string(priority));
}

// The task boundary: an empty task does nothing; whatever a task throws becomes one error
// line and the caller goes on.
void runCaught(Scheduler::Task& task, std::string_view where) {
    try {
        if (task) task();
    } catch (...) {
        marqo::logCaughtException(std::string(where) + " task exception");
    }
}

// Removes and returns the first task of list 0, else 1, else 2 (an empty task when all are
// empty). The caller holds the lists' mutex.
Scheduler::Task takeFirst(std::array<std::list<Scheduler::Task>, 3>& lists) {
    for (auto& list : lists) {
        if (!list.empty()) {
            Scheduler::Task task = std::move(list.front());
            list.pop_front();
            return task;
        }
    }
    return {};
}

}  // namespace

Scheduler::Scheduler() : Scheduler(defaultWorkerCount(std::thread::hardware_concurrency())) {}

Scheduler::Scheduler(int count) : pool_(std::make_shared<Pool>()), queues_(std::make_shared<Queues>()) {
    try {
        for (int i = 0; i < count; ++i) workers_.emplace_back([pool = pool_] { workerLoop(pool); });
    } catch (...) {
        exit();  // the workers already started must not outlive a failed construction
        throw;
    }
}

Scheduler::~Scheduler() {
    exit();
}

int Scheduler::defaultWorkerCount(unsigned hardwareThreads) {
    return static_cast<int>(std::max(4u, hardwareThreads));
}

void Scheduler::workerLoop(const std::shared_ptr<Pool>& pool) {
    while (!pool->exiting) {
        Scheduler::Task task;
        {
            std::unique_lock lock(pool->mutex);
            pool->wake.wait(lock, [&] { return pool->pending.load() != 0; });
            --pool->pending;
            task = takeFirst(pool->tasks);
        }
        if (pool->exiting) return;  // the task taken is dropped unrun
        runCaught(task, "nimbtask::Scheduler worker");
    }
}

void Scheduler::post(Task task, int priority) {
    checkPriority(priority);
    {
        std::lock_guard lock(pool_->mutex);
        pool_->tasks[priority].push_back(std::move(task));
        ++pool_->pending;
    }
    pool_->wake.notify_one();
}

ThreadQueue& Scheduler::queue(Queues& queues, int queueId) {
    std::lock_guard lock(queues.mutex);
    return queues.map.try_emplace(queueId).first->second;
}

void Scheduler::postTo(int queueId, Task task, int priority) {
    checkPriority(priority);
    ThreadQueue& q = queue(*queues_, queueId);
    {
        std::lock_guard lock(q.mutex);
        q.tasks[priority].push_back(std::move(task));
        ++q.wakeups;
    }
    q.posted.notify_all();
}

void Scheduler::runOrPost(int queueId, Task task) {
    ThreadQueue& q = queue(*queues_, queueId);
    if (q.owner.load() == currentThreadId()) {
        if (!task) throw std::bad_function_call();
        runCaught(task, "nimbtask::Scheduler::runOrPost(" + std::to_string(queueId) + ")");
        return;
    }
    {
        std::lock_guard lock(q.mutex);
        q.tasks[0].push_back(std::move(task));
        ++q.wakeups;
    }
    q.posted.notify_all();
}

uint64_t Scheduler::wakeups(int queueId) {
    ThreadQueue& q = queue(*queues_, queueId);
    std::lock_guard lock(q.mutex);
    return q.wakeups;
}

void Scheduler::wake(int queueId) {
    ThreadQueue& q = queue(*queues_, queueId);
    {
        std::lock_guard lock(q.mutex);
        ++q.wakeups;
    }
    q.posted.notify_all();
}

bool Scheduler::waitForWork(int queueId, uint64_t seen, std::chrono::steady_clock::time_point deadline) {
    ThreadQueue& q = queue(*queues_, queueId);
    std::unique_lock lock(q.mutex);
    auto ready = [&] {
        return q.wakeups != seen ||
               std::any_of(q.tasks.begin(), q.tasks.end(), [](const auto& list) { return !list.empty(); });
    };
    if (deadline == std::chrono::steady_clock::time_point::max()) {
        q.posted.wait(lock, ready);
        return true;
    }
    return q.posted.wait_until(lock, deadline, ready);
}

size_t Scheduler::pump(int queueId) {
    // A task may release the last owner of the scheduler (by itself or through what it
    // captured): the pump then goes on with these two and touches no member.
    const std::shared_ptr<Queues> queues = queues_;
    const std::shared_ptr<Pool> pool = pool_;
    ThreadQueue& q = queue(*queues, queueId);
    q.owner.store(currentThreadId());
    const std::string where = "nimbtask::Scheduler::pump(" + std::to_string(queueId) + ")";

    // Every priority-0 task waiting now; those posted while they run wait for the step below.
    std::list<Task> batch;
    {
        std::lock_guard lock(q.mutex);
        batch.swap(q.tasks[0]);
    }
    size_t taken = 0;
    while (!batch.empty()) {
        {
            Task task = std::move(batch.front());
            batch.pop_front();
            ++taken;
            runCaught(task, where);
        }
        if (pool->exiting) return taken;  // the rest of the batch is dropped unrun
    }

    // Then at most one more: priority-0 work never waits behind lower priorities, which
    // proceed one task per pump.
    if (pool->exiting) return taken;
    Task one;
    {
        std::lock_guard lock(q.mutex);
        one = takeFirst(q.tasks);
    }
    if (!one) return taken;
    runCaught(one, where);
    return taken + 1;
}

bool Scheduler::exiting() const {
    return pool_->exiting.load();
}

void Scheduler::exit() {
    pool_->exiting = true;
    // One empty task per worker wakes every waiting worker; each then ends without running
    // whatever it took.
    {
        std::lock_guard lock(pool_->mutex);
        for (size_t i = 0; i < workers_.size(); ++i) pool_->tasks[2].emplace_back();
        pool_->pending += static_cast<std::int32_t>(workers_.size());
    }
    pool_->wake.notify_all();

    const std::thread::id self = std::this_thread::get_id();
    for (std::thread& worker : workers_) {
        if (!worker.joinable()) continue;
        if (worker.get_id() == self)
            worker.detach();  // exit() from inside this worker's task: it ends by itself
        else
            worker.join();
    }
    workers_.clear();

    // Queued tasks are destroyed unrun, outside every lock (their captures may post).
    std::array<std::list<Task>, 3> dropped;
    {
        std::lock_guard lock(pool_->mutex);
        dropped.swap(pool_->tasks);
    }
    std::vector<std::array<std::list<Task>, 3>> droppedFromQueues;
    {
        std::lock_guard lock(queues_->mutex);
        for (auto& [id, q] : queues_->map) {
            std::lock_guard queueLock(q.mutex);
            droppedFromQueues.emplace_back().swap(q.tasks);
        }
    }
}

}  // namespace nimbtask
