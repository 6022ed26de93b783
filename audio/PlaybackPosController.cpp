/*
 * Extrapolates the song position from an anchor (position, time, speed) and the last stored timer
 * reading. `tick` only refreshes that reading, so `position` stands still between calls. `update`
 * refreshes it too, then moves the anchor if the report disagrees.
 */
#include "audio/PlaybackPosController.h"

#include "foundation/base/Log.h"

namespace marqo {

std::shared_ptr<PlaybackPosController> PlaybackPosController::create(bool enabled) {
    return create(enabled, HiResTimer::create());
}

std::shared_ptr<PlaybackPosController> PlaybackPosController::create(bool enabled,
                                                                     std::shared_ptr<HiResTimer> timer) {
    return std::shared_ptr<PlaybackPosController>(new PlaybackPosController(enabled, std::move(timer)));
}

PlaybackPosController::PlaybackPosController(bool enabled, std::shared_ptr<HiResTimer> timer)
    : enabled(enabled), timer(std::move(timer)) {
    // The parameter has been moved from, so only the member can be read here.
    const int64_t start = this->timer->elapsedMs();
    baseTimeMs.store(start);
    nowMs.store(start);
}

int64_t PlaybackPosController::position() const {
    const int64_t base = basePosMs.load();
    if (!playing.load()) return base;
    // Integer division truncates toward zero, also for a negative time difference.
    return base + ((nowMs.load() - baseTimeMs.load()) * speedPercent.load()) / 100;
}

int64_t PlaybackPosController::tick() {
    const int64_t now = timer->elapsedMs();
    nowMs.store(now);
    return now;
}

void PlaybackPosController::update(int64_t positionMs, int32_t speed, bool isPlaying) {
    // Stored before `position` is called, so the report is judged by the new state. Pausing at
    // 3000 with the anchor at 1000 gives expected 1000 and drift 2000, which re-anchors at the
    // pause point.
    playing.store(isPlaying);
    const int64_t now = timer->elapsedMs();
    nowMs.store(now);
    const int64_t expected = position();
    const int64_t drift = positionMs > expected ? positionMs - expected : expected - positionMs;
    if (drift <= kMaxDriftMs && speed == speedPercent.load()) return;

    logInfo("PlaybackPosController time correction");
    basePosMs.store(positionMs);
    speedPercent.store(speed);
    baseTimeMs.store(now);
    notifySelf();
}

}  // namespace marqo
