/*
 * Fills a widget's anchors from JSON and answers edge queries from the rectangle that
 * Layout::computeWidget derives from them.
 */
#include "foundation/layout/Widget.h"

#include "foundation/layout/LayoutErrors.h"

namespace nimblayout {
void Widget::load(const nimbjson::json& value) {
    if (value.type() != nimbjson::Type::Object) throw InvalidType();
    id = value.at("id").asString();
    // "vCenter" and "vcenter" share one slot, so the one visited last wins; slots without a
    // matching member keep their earlier anchor.
    for (const auto& [key, member] : value.asObject()) {
        // The member names that set an anchor are the edge names.
        if (std::optional<Edge> edge = findEdgeName(key))
            anchors[static_cast<int>(*edge)] = parseAnchor(member);
    }
}

void Widget::applyGeometry(Layout&) {}

double Widget::getEdge(Edge edge) const {
    switch (edge) {
        case Edge::left:
            return left;
        case Edge::right:
            return right;
        case Edge::top:
            return top;
        case Edge::bottom:
            return bottom;
        case Edge::vCenter:
            return (left + right) / 2;
        case Edge::hCenter:
            return (top + bottom) / 2;
        case Edge::width:
            // Not clamped: left 50 and right 20 give -30.
            return right - left;
        case Edge::height:
            return bottom - top;
    }
    return 0.0;
}

}  // namespace nimblayout
