#pragma once
// The mixer's own path for its buffer refills: one thread that handles the device's
// completions in the order they came. The shared worker pool runs long tasks (imports, library
// scans, chord naming) to their end, so a refill posted there can wait behind all of them and
// the sound breaks up; here nothing else runs.
//
// Thread safety: post() may be called from any thread, the sound device's own included: it
// takes a short lock, never allocates and never blocks on the handler. The handler runs on the
// refill thread only, one item at a time, and may itself post. waitIdle() may be called from
// any thread but the refill thread. `mutex` guards the ring, `busy` and `stopping`.

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace marqo {

class RefillThread {
  public:
    using Handler = std::function<void(uint64_t item)>;

    // Starts the thread.
    explicit RefillThread(Handler handler);
    // Stops and joins the thread; items still waiting are dropped.
    ~RefillThread();

    RefillThread(const RefillThread&) = delete;
    RefillThread& operator=(const RefillThread&) = delete;

    // Hands an item to the thread. Should the ring ever be full, the oldest item gives way: with
    // at most two buffers in flight only items of long-gone playbacks can pile up that far.
    void post(uint64_t item);
    // Blocks until every item posted so far, and any that their handling posted, was handled.
    void waitIdle();

  private:
    void run();

    static constexpr size_t kCapacity = 64;

    Handler handler;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::array<uint64_t, kCapacity> ring{};
    size_t head = 0;
    size_t count = 0;
    bool busy = false;
    bool stopping = false;
    std::thread thread;  // last: starts once everything above is ready
};

}  // namespace marqo
