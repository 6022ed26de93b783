/*
 * Turns the JSON value of one anchor into an Anchor: parseAnchor branches on the JSON type and
 * hands "relative" to parseEdgeRef, which gets its edge through parseEdgeName. findEdgeName holds
 * the single table of names, which Widget::load also uses to recognise anchor members.
 */
#include "foundation/layout/Anchor.h"

#include "foundation/layout/LayoutErrors.h"

namespace nimblayout {

std::optional<Edge> findEdgeName(const std::string& name) {
    if (name == "left") return Edge::left;
    if (name == "right") return Edge::right;
    if (name == "top") return Edge::top;
    if (name == "bottom") return Edge::bottom;
    if (name == "vCenter" || name == "vcenter") return Edge::vCenter;
    if (name == "hCenter" || name == "hcenter") return Edge::hCenter;
    if (name == "width") return Edge::width;
    if (name == "height") return Edge::height;
    return std::nullopt;
}

Edge parseEdgeName(const std::string& name) {
    if (std::optional<Edge> edge = findEdgeName(name)) return *edge;
    throw InvalidValue(name);
}

void parseEdgeRef(const nimbjson::json& reference, Anchor& anchor) {
    if (reference.type() != nimbjson::Type::String) throw InvalidType();
    const std::string& text = reference.asStringRef();
    size_t point = text.find('.');
    if (point == std::string::npos) {
        // The anchor passed in may already hold an id; without the reset a bare "left" would still
        // refer to that widget.
        anchor.widgetId.reset();
        anchor.edge = parseEdgeName(text);
        return;
    }
    if (point == 0)
        anchor.widgetId.reset();
    else
        anchor.widgetId = text.substr(0, point);
    // Since only the first point splits, "a.b.left" gives the id "a" and the name "b.left", which
    // throws InvalidValue.
    anchor.edge = parseEdgeName(text.substr(point + 1));
}

namespace {

bool isNumber(const nimbjson::json& value) {
    return value.type() == nimbjson::Type::Integer || value.type() == nimbjson::Type::Double;
}

}  // namespace

Anchor parseAnchor(const nimbjson::json& value) {
    Anchor anchor;
    if (value.type() == nimbjson::Type::Integer) {
        anchor.pixels = value.asInt();
        return anchor;
    }
    if (value.type() != nimbjson::Type::Object) throw InvalidType();
    for (const auto& [key, member] : value.asObject()) {
        if (key == "relative") {
            parseEdgeRef(member, anchor);
        } else if (key == "offset") {
            if (!isNumber(member)) throw InvalidType();
            anchor.offset = member.asInt();
        } else if (key == "factor") {
            if (!isNumber(member)) throw InvalidType();
            // Layout multiplies the referenced edge by this and adds the scaled offset: factor
            // 0.5, offset 10, scale 1 and an edge at 200 give 110.
            anchor.factor = member.asDouble();
        }
    }
    return anchor;
}

}  // namespace nimblayout
