#pragma once
// Texts that files and the configuration hand to what the user sees (titles, artists and the
// other song information, track names): bounded where they are read, so that no screen or
// dialog builds anything for a text of megabytes. A longer text is cut after its last whole
// character within the limit; the first cut of each kind of text is logged, later ones are not.
//
// Thread safety: every function here may be called from any thread.

#include <cstddef>
#include <string>
#include <string_view>

namespace marqo {

// The byte length of the longest prefix of `utf8` holding at most `maxChars` characters (as the
// program's UTF-8 codec counts them, an invalid byte being one character).
size_t shownTextPrefixBytes(std::string_view utf8, size_t maxChars);

// Cuts the text to at most `maxChars` characters; `what` names the text for the log line
// ("document title"). Returns whether the text was cut.
bool boundShownText(std::string& text, std::string_view what, size_t maxChars);
bool boundShownText(std::u8string& text, std::string_view what, size_t maxChars);

// The same with the limit of one-line texts (titles, artists, names).
bool boundShownText(std::string& text, std::string_view what);
bool boundShownText(std::u8string& text, std::string_view what);

// A bounded copy (only the kept bytes are copied).
std::string shownText(std::string_view text, std::string_view what, size_t maxChars);
// The same with the limit of one-line texts.
std::string shownText(std::string_view text, std::string_view what);

}  // namespace marqo
