#pragma once
// Numbers on command lines. A line is typed by the user or comes from a configuration file, so a
// number word may hold anything; it is read into the int it is meant for or refused, never wrapped
// or saturated into some other value.

#include <optional>
#include <string>

namespace marqo {

// The word read as formatted stream input reads an int: leading blanks, a sign, digits, the rest
// of the word ignored; a word without a leading number gives 0. nullopt when the number lies
// outside the int range.
std::optional<int> readStreamInt(const std::string& word);

}  // namespace marqo
