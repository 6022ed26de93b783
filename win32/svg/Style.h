#pragma once
// The style properties of one SVG element ("name:value" pairs separated by ";"), inherited from
// the parent element's style. Only "fill" is read, as "#" and six hexadecimal digits.
//
// Thread safety: none; a style belongs to one rendering.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace nimbsvg {

class Style {
  public:
    Style(std::string_view text, std::shared_ptr<Style> parent);

    // The colour of the property `name`, 0xAARRGGBB, from this style or the nearest ancestor that
    // sets it. A value other than "#" with six characters gives `fallback` at once.
    uint32_t getColor(const std::string& name, uint32_t fallback);

    const std::map<std::string, std::string>& properties() const { return properties_; }

  private:
    std::map<std::string, std::string> properties_;
    std::map<std::string, uint32_t> colors_;
    std::shared_ptr<Style> parent_;
};

}  // namespace nimbsvg
