#pragma once
// The selected track's name, right-aligned to the widget's right edge at its top, as tall as the
// widget (a name wider than the widget is shrunk to its width); rebuilt when another track is
// selected, nothing shown without a track.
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
    // The factor the shown name is drawn at: 1, or less for a name wider than the widget.
    float scale = 1.0f;
};

}  // namespace marqo
