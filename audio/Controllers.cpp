#include "audio/PlaybackSpeedController.h"
#include "audio/SelectedTrackController.h"
#include "audio/TimeZoomController.h"

namespace marqo {

void PlaybackSpeedController::setSpeed(int32_t percent) {
    if (speedPercent.exchange(percent) == percent) return;
    notifySelf();
}

void SelectedTrackController::setTrack(int32_t index) {
    if (trackIndex.exchange(index) == index) return;
    notifySelf();
}

void TimeZoomController::zoomBy(int32_t percent) {
    const double previous = value;
    const double wanted = static_cast<double>(percent) * value / 100.0 + value;
    // The upper bound is tested against the unclamped value, so it wins when both are violated.
    double result = wanted;
    if (wanted < minValue) result = minValue;
    if (maxValue < wanted) result = maxValue;
    value = result;
    if (value != previous) notifySelf();
}

}  // namespace marqo
