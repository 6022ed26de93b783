#pragma once
// Window texts, font names and paths cross between the program's wide text and UTF-8 here.
// Both directions use the project's one codec (bad bytes become U+FFFD) and end the result at
// the first NUL, as the window texts they carry do.
//
// Thread safety: free of shared state; may be called from any thread.

#include <string>

namespace nimbwin {

std::wstring utf8ToWide(const std::string& text);
std::string wideToUtf8(const std::wstring& text);

// A label text with "&" mnemonics ("&Open", "&&" for a plain "&") in GTK's form ("_Open"),
// UTF-8; underscores of the text stay plain.
std::string toGtkMnemonic(const std::wstring& text);

}  // namespace nimbwin
