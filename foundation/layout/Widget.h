#pragma once
// nimblayout::Widget: a rectangle placed by anchors inside a Layout; the HUD widgets and the
// dialog controls derive from it. Held by std::shared_ptr.
//
// Thread safety: none; a widget and its layout are used by the one thread that owns them.

#include <array>
#include <optional>
#include <string>

#include "foundation/json/Json.h"
#include "foundation/layout/Anchor.h"

namespace nimblayout {

class Layout;

class Widget {
  public:
    virtual ~Widget() = default;

    // `value` must be an object (else InvalidType). "id" sets the id (missing:
    // std::out_of_range; not a string: nimbjson::InvalidType); "left", "right", "top",
    // "bottom", "vCenter"/"vcenter", "hCenter"/"hcenter", "width" and "height" set the anchor
    // of that edge (see parseAnchor); other members are left to the derived classes.
    virtual void load(const nimbjson::json& value);
    // Called after every computation of the rectangle; the base does nothing.
    virtual void applyGeometry(Layout& layout);

    // The computed rectangle's edge: vCenter (left + right) / 2, hCenter (top + bottom) / 2,
    // width right - left, height bottom - top.
    double getEdge(Edge edge) const;

    std::string id;
    std::array<std::optional<Anchor>, kEdgeCount> anchors;  // indexed by Edge
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    bool computed = false;
    bool inProgress = false;  // set while being computed, to find cycles
};

}  // namespace nimblayout
