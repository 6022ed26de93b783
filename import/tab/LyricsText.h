#pragma once
// Text steps of the lyrics kept per track: cleaning the file's text and cutting it into
// syllables. Both work byte by byte on UTF-8; every byte they look at is ASCII, so a multi-byte
// character passes through whole.

#include <string>
#include <string_view>
#include <vector>

namespace marqo {

// Drops carriage returns, bracketed text (such as "[Chorus]") with the line break after it,
// spaces right after a hyphen and repeated line breaks; tabs become spaces.
std::string cleanLyricsText(std::string_view text);

// Cuts the text after every ' ', '\n' and '-': each syllable ends with its separator. A tail
// without a separator is a last syllable of its own.
std::vector<std::string> splitSyllables(std::string_view text);

// Where the last character of a non-empty UTF-8 text starts (the last code point, not the last
// byte, so that cutting it off leaves whole characters).
size_t lastCharacterStart(std::string_view text);

}  // namespace marqo
