#pragma once
// The playback clock of one open document: a song position in milliseconds that advances by
// itself at the playback speed while playing, so the views can draw at frame rate between the
// much rarer reports of the audio device. A report re-anchors the clock only when it differs
// from the extrapolation by more than 50 ms or the speed changed, so jitter never makes the
// picture jump. The start and stop markers use the same class (never set playing).
//
// Thread safety: no lock. Every field but `timer` (fixed after creation) is atomic on its own.
// The rendering thread calls `tick` and `position`, the UI thread runs the commands, and the
// mixer's refill tasks call `update` on worker threads; a reading taken during an `update` may
// mix two successive anchors, the next one is consistent again. A re-anchor notifies the
// listeners on the thread that called `update`.

#include "audio/HiResTimer.h"
#include "audio/UIController.h"

namespace marqo {

class PlaybackPosController : public UIController {
  public:
    static constexpr int32_t kType = controllerTypeCode("plyp");
    // A report that differs from the extrapolation by at most this much keeps the anchor.
    static constexpr int64_t kMaxDriftMs = 50;

    static std::shared_ptr<PlaybackPosController> create(bool enabled);
    // The same with the clock's millisecond source given (tests drive time through it).
    static std::shared_ptr<PlaybackPosController> create(bool enabled, std::shared_ptr<HiResTimer> timer);

    int32_t type() const override { return kType; }

    // basePosMs + (nowMs - baseTimeMs) * speedPercent / 100 while playing, else basePosMs:
    // the position at the last `tick` or `update`, not at this instant.
    int64_t position() const;

    // Reads the timer into `nowMs` and returns it.
    int64_t tick();

    // Reports the position actually played: re-anchors (logging the correction and notifying)
    // when it lies more than 50 ms from the extrapolation or the speed changed.
    void update(int64_t positionMs, int32_t speed, bool isPlaying);

    std::atomic<bool> playing{false};
    std::atomic<int64_t> baseTimeMs;
    std::atomic<int64_t> nowMs;
    std::atomic<int64_t> basePosMs{0};
    std::atomic<int32_t> speedPercent{100};
    // Read and toggled directly by the application (for the stop marker: the repeat mode).
    std::atomic<bool> enabled;
    const std::shared_ptr<HiResTimer> timer;

  private:
    PlaybackPosController(bool enabled, std::shared_ptr<HiResTimer> timer);
};

}  // namespace marqo
