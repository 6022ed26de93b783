#pragma once
// What asks the rendering thread for a frame besides the work it is handed on its queue: a
// request from any thread (a command that ran, the end of a song, a library change, a progress
// step) and the earliest time at which something on screen changes by itself (the HUD hiding once
// the user has been idle). The rendering thread sleeps between frames until its queue holds work,
// a request wakes it or the earliest due time comes.
//
// Thread safety: `request` and `requestAt` may be called from any thread, the audio thread
// included: they allocate nothing; a request wakes the rendering queue (a short lock to count the
// wake-up) only when no request was pending. `take` and `due` belong to the rendering thread.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace nimbtask {
class Scheduler;
}  // namespace nimbtask

namespace marqo {

class FrameRequests {
  public:
    using Clock = std::chrono::steady_clock;

    // Wakes queue `queueId` of `scheduler` (the rendering queue).
    FrameRequests(nimbtask::Scheduler& scheduler, int queueId);
    FrameRequests(const FrameRequests&) = delete;
    FrameRequests& operator=(const FrameRequests&) = delete;

    // A frame as soon as the rendering thread can draw one.
    void request();
    // A frame once `when` has come (the earliest of several such times is kept).
    void requestAt(Clock::time_point when);

    // True when a frame was asked for (a request, or a due time that has come by `now`); clears
    // what it reports.
    bool take(Clock::time_point now);
    // True when a frame is asked for by `now`, without clearing it.
    bool pending(Clock::time_point now) const;
    // The earliest due time still ahead; time_point::max() when there is none.
    Clock::time_point due() const;

  private:
    static constexpr int64_t kNone = INT64_MAX;

    nimbtask::Scheduler& scheduler;
    const int queueId;
    std::atomic<bool> asked{false};
    std::atomic<int64_t> dueNs{kNone};  // steady clock nanoseconds since its epoch
};

}  // namespace marqo
