#pragma once
// Splits a text at one delimiter the way a line reader hands out lines.

#include <string>
#include <vector>

namespace marqo {

// The pieces between delimiters: an empty text gives no piece, a trailing delimiter gives no
// empty last piece, two delimiters in a row give an empty piece ("a,,b" is "a", "", "b").
std::vector<std::string> splitString(const std::string& text, char delimiter);

}  // namespace marqo
