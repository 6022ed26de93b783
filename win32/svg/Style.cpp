/*
 * Splits a style text into properties once, on construction, and turns a property into a colour
 * only when asked. The lookup climbs from a style through its parents, and a decoded colour is
 * stored in the style that sets the property, so the elements that inherit it share the result.
 */
#include "win32/svg/Style.h"

namespace nimbsvg {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Style::Style(std::string_view text, std::shared_ptr<Style> parent) : parent_(std::move(parent)) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
        if (pos >= text.size()) break;
        const std::size_t nameEnd = text.find_first_of(": \t", pos);
        const std::string name(
            text.substr(pos, nameEnd == std::string_view::npos ? text.npos : nameEnd - pos));
        if (nameEnd == std::string_view::npos) {
            // A name that runs to the end of the text is kept with an empty value.
            properties_[name] = "";
            break;
        }
        pos = nameEnd + 1;  // the one character after the name
        const std::size_t valueEnd = text.find(';', pos);
        // A repeated name overwrites the earlier value.
        properties_[name] =
            std::string(text.substr(pos, valueEnd == std::string_view::npos ? text.npos : valueEnd - pos));
        pos = valueEnd == std::string_view::npos ? text.size() : valueEnd + 1;
    }
}

uint32_t Style::getColor(const std::string& name, uint32_t fallback) {
    for (Style* style = this; style != nullptr; style = style->parent_.get()) {
        if (auto cached = style->colors_.find(name); cached != style->colors_.end()) return cached->second;
        auto property = style->properties_.find(name);
        if (property == style->properties_.end()) continue;
        const std::string& value = property->second;
        if (value.size() != 7 || value[0] != '#') return fallback;
        uint32_t rgb = 0;
        // The first character that is not a hexadecimal digit ends the number, so "#12z456" gives
        // 0xFF000012.
        for (std::size_t i = 1; i < value.size() && hexValue(value[i]) >= 0; ++i) {
            rgb = rgb * 16 + static_cast<uint32_t>(hexValue(value[i]));
        }
        const uint32_t color = rgb | 0xFF000000u;
        style->colors_[name] = color;
        return color;
    }
    return fallback;
}

}  // namespace nimbsvg
