#pragma once
// An invisible HUD widget: only an anchor for the layout of others, which name its id and an
// edge in their relative anchors. It never has a node, so it is never hit and never shown.

#include "hud/HudWidget.h"

namespace marqo {

class HudGuide : public HudWidget {
  public:
    using HudWidget::HudWidget;
};

}  // namespace marqo
