#pragma once
// The index of the document's selected track.
//
// Thread safety: `trackIndex` is atomic. `setTrack` runs on the UI thread and notifies there;
// the views read `trackIndex` on the rendering thread.

#include "audio/UIController.h"

namespace marqo {

class SelectedTrackController : public UIController {
  public:
    static constexpr int32_t kType = controllerTypeCode("setk");

    static std::shared_ptr<SelectedTrackController> create() {
        return std::shared_ptr<SelectedTrackController>(new SelectedTrackController());
    }

    int32_t type() const override { return kType; }

    // Stores the index and notifies, unless it equals the stored one.
    void setTrack(int32_t index);

    std::atomic<int32_t> trackIndex{0};

  private:
    SelectedTrackController() = default;
};

}  // namespace marqo
