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

}  // namespace nimbwin
