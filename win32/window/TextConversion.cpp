/*
 * Turns window texts from wide to UTF-8 and back, and label mnemonics into GTK's form. Input is
 * read through c_str(), so it already ends at its first NUL when the codec gets it.
 */
#include "win32/window/TextConversion.h"

#include <string_view>

#include "foundation/base/TextConversion.h"

namespace nimbwin {

std::wstring utf8ToWide(const std::string& text) {
    std::string_view head(text.c_str());  // up to the first NUL
    return marqo::wideFromUtf8(head);
}

std::string wideToUtf8(const std::wstring& text) {
    std::wstring_view head(text.c_str());
    return marqo::utf8FromWide(head);
}

std::string toGtkMnemonic(const std::wstring& text) {
    std::wstring out;
    std::wstring_view head(text.c_str());
    for (size_t i = 0; i < head.size(); ++i) {
        wchar_t c = head[i];
        if (c == L'_') {
            out += L"__";
        } else if (c == L'&' && i + 1 < head.size()) {
            // "A&&B" gives "A&B"; a lone "&" at the very end fails the bound test and is copied
            // below.
            ++i;
            out += head[i] == L'&' ? L"&" : std::wstring(L"_") + head[i];
            if (head[i] == L'_') out += L'_';
        } else {
            out += c;
        }
    }
    return wideToUtf8(out);
}

}  // namespace nimbwin
