#pragma once
// How the score reader reads numbers from element texts: the way stream extraction reads them;
// and the element test and missing-reference error its source files share.

#include <cstdint>
#include <string_view>
#include <vector>

#include "foundation/xml/Xml.h"

namespace gpdoc::xmlvalues {

// Reads an integer starting at `pos` as stream extraction into an int32 does: leading blanks
// skipped, an optional sign, then digits up to the first other character; `pos` moves past
// what was read. A value beyond int32 saturates. Returns false (value 0, `pos` unchanged)
// when no digit follows.
bool readInt(std::string_view text, std::size_t& pos, int32_t& value);

// The integer at the start of `text` ("7.0" gives 7, "120 2" gives 120); 0 when there is none.
int32_t toInt(std::string_view text);

// The integers of `text` in order; reading ends at the first token that is not an integer
// (or whose value does not fit an int32).
std::vector<int32_t> toIntList(std::string_view text);

// The decimal number at the start of `text`; 0 when there is none or it is not finite.
double toDouble(std::string_view text);

// Whether `node` is an element named `name`.
inline bool isElement(const nimbxml::xml& node, std::string_view name) {
    return node.kind == nimbxml::xml::kElement && node.name == name;
}

// Throws the error a reference to no element or a missing required attribute has always given:
// std::out_of_range("invalid map<K, T> key").
[[noreturn]] void missingKey();

}  // namespace gpdoc::xmlvalues
