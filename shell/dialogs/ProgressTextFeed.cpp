#include "shell/dialogs/ProgressTextFeed.h"

#include "foundation/base/TextConversion.h"

namespace marqo {

namespace {

// Where an incomplete character at the end of text[from, size) begins; size when none.
size_t incompleteTail(const std::string& text, size_t from) {
    const size_t size = text.size();
    for (size_t i = size; i > from && size - i < 4;) {
        --i;
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) == 0x80) continue;          // a continuation byte: look further back
        if (byte < 0xC2 || byte > 0xF4) return size;  // ASCII or a byte no character starts with
        const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        return size - i < length ? i : size;
    }
    return size;
}

}  // namespace

std::wstring ProgressTextFeed::take(const std::string& text) {
    if (text.size() < consumed) {
        consumed = text.size();
        return {};
    }
    const size_t end = incompleteTail(text, consumed);
    if (end <= consumed) return {};
    std::wstring fresh = wideFromUtf8(std::string_view(text).substr(consumed, end - consumed));
    consumed = end;
    return fresh;
}

}  // namespace marqo
