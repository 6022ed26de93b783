#pragma once
// The selected track's name, right-aligned to the widget's right edge at its top, as tall as the
// widget; rebuilt when another track is selected, nothing shown without a track.
//
// Thread safety: rendering thread (constructed where the HUD is built).

#include <memory>

#include "hud/HudWidget.h"

namespace marqo {

class HudTrackName : public HudWidget {
  public:
    using HudWidget::HudWidget;
    void update(const HudContext& context) override;

    std::weak_ptr<Track> shownTrack;
};

}  // namespace marqo
