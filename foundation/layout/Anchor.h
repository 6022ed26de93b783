#pragma once
// One anchor of a widget as written in a layout's JSON: a plain number of pixels, or an
// object {"relative": "<id>.<edge>" or "<edge>", "offset": n, "factor": f} tying the edge to
// an edge of another widget or of the parent area.

#include <optional>
#include <string>

#include "foundation/json/Json.h"

namespace nimblayout {

// The numbers are fixed. vCenter is the vertical centre line, so the x coordinate of the
// centre, (left + right) / 2; hCenter is the horizontal centre line, the y coordinate
// (top + bottom) / 2. Assets rely on these meanings.
enum class Edge { left = 0, right = 1, top = 2, bottom = 3, vCenter = 4, hCenter = 5, width = 6, height = 7 };

inline constexpr int kEdgeCount = 8;

struct Anchor {
    std::optional<std::string> widgetId;  // empty: the parent area
    std::optional<Edge> edge;             // the edge referred to
    int offset = 0;
    double factor = 1.0;
    std::optional<int> pixels;  // set when the anchor is a plain number
};

// "left", "right", "top", "bottom", "vCenter"/"vcenter", "hCenter"/"hcenter", "width",
// "height"; nothing for any other name.
std::optional<Edge> findEdgeName(const std::string& name);
// The same names; any other throws InvalidValue with that name.
Edge parseEdgeName(const std::string& name);

// An integer gives pixels; an object gives a reference ("relative"), "offset" (read as int)
// and "factor" (read as double), other members ignored; anything else, a double included,
// throws InvalidType.
Anchor parseAnchor(const nimbjson::json& value);

// Fills the anchor's widget id and edge from the text of "relative": a widget id, a point and
// an edge name (split at the first point), or a bare edge name or one after a leading point
// (the parent). A reference that is not a string throws InvalidType.
void parseEdgeRef(const nimbjson::json& reference, Anchor& anchor);

}  // namespace nimblayout
