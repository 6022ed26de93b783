#pragma once
// Reading and writing shorthands shared by the JSON tests.

#include <string>

#include "foundation/json/Json.h"
#include "foundation/json/Parser.h"
#include "foundation/json/Writer.h"

namespace nimbjson::testsupport {

inline json parse(const std::string& text) {
    return Parser(text).parse();
}

// The written form at two spaces a level.
inline std::string dump(const json& value) {
    return Writer(value).toString(2);
}

}  // namespace nimbjson::testsupport
