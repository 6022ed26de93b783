#pragma once
// The playback speed as the localised text "playback_speed_percent", right-aligned to the
// widget's right edge at its top; rebuilt only when the speed changes.
//
// Thread safety: rendering thread (constructed where the HUD is built).

#include "hud/HudWidget.h"

namespace marqo {

class HudPlaybackSpeed : public HudWidget {
  public:
    using HudWidget::HudWidget;
    void update(const HudContext& context) override;

    int32_t shownSpeed = 0;
};

}  // namespace marqo
