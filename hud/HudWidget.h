#pragma once
// The base of every HUD widget: a rectangle placed by the anchors of its configuration item
// (nimblayout), a top node built lazily by the kind's `update` under the HUD's widget root (the
// root owns it; the widget keeps it weakly), its depth "z", and the "visibility" conditions that
// show or hide the node every frame.
//
// Thread safety: constructed where the HUD is built; everything else on the rendering thread.

#include <memory>
#include <vector>

#include "foundation/layout/Widget.h"
#include "hud/HudContext.h"
#include "hud/VisibilityCondition.h"

namespace marqo {

struct AppContext;

class HudWidget : public nimblayout::Widget {
  public:
    // Reads "id", the anchors, "visibility" and "z"; their errors leave the constructor.
    HudWidget(std::shared_ptr<AppContext> appContext, const nimbjson::json& item);

    // Applies the visibility to the node; the kinds call it at the end of their own update.
    virtual void update(const HudContext& context);
    virtual void onMouseUp(int, int) {}
    virtual void onMouseDown(int, int) {}
    virtual void onMouseMove(int, int) {}
    // Inside the laid-out rectangle (edges included) while the node exists and is shown.
    virtual bool hitTest(int x, int y) const;

    std::weak_ptr<brisel::Node> node;
    std::shared_ptr<AppContext> appContext;
    float z = 0;
    std::vector<VisibilityCondition> visibility;
    // Set by the HUD when the widget's update threw: it is then left hidden and not updated.
    bool failed = false;
};

}  // namespace marqo
