#pragma once
// The playback speed in percent of normal speed (100). Applies no limits: callers clamp to the
// configured range before calling `setSpeed`.
//
// Thread safety: `speedPercent` is atomic. `setSpeed` runs on the UI thread and notifies
// there; the mixer's refill tasks read `speedPercent` on worker threads.

#include "audio/UIController.h"

namespace marqo {

class PlaybackSpeedController : public UIController {
  public:
    static constexpr int32_t kType = controllerTypeCode("plys");

    static std::shared_ptr<PlaybackSpeedController> create() {
        return std::shared_ptr<PlaybackSpeedController>(new PlaybackSpeedController());
    }

    int32_t type() const override { return kType; }

    // Stores the speed and notifies, unless it equals the stored one.
    void setSpeed(int32_t percent);

    std::atomic<int32_t> speedPercent{100};

  private:
    PlaybackSpeedController() = default;
};

}  // namespace marqo
