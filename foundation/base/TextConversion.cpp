/*
 * Converts between UTF-8 bytes and code points one at a time; the wide-string functions loop over
 * these two steps, and the std::u8string ones wrap them or copy bytes. Nothing is remembered
 * between calls: the caller's position is the decoder's only progress, and it grows on every call,
 * which ends the loops.
 */
#include "foundation/base/TextConversion.h"

namespace marqo {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isScalarValue(char32_t c) {
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

}  // namespace

void appendUtf8(std::string& out, char32_t c) {
    // Replaced before the length is chosen, so a bad value comes out as the three bytes EF BF BD.
    if (!isScalarValue(c)) c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // U+00E9, for example, gives C3 A9: the top bits 3 go into the lead byte, the low six bits
        // 0x29 into the next.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The caller must ensure pos < text.size(); the lead byte is read without a check.
char32_t decodeUtf8(std::string_view text, size_t& pos) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    size_t length;
    char32_t value;
    // The smallest value that needs this many bytes; anything below it is an overlong form.
    char32_t minimum;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        ++pos;  // a stray continuation byte, an overlong lead or a byte that never appears in UTF-8
        return kReplacement;
    }
    size_t i = 1;
    for (; i < length; ++i) {
        // The bounds test comes first, so a sequence cut off by the end of the text is never read
        // past it.
        if (pos + i >= text.size() || (byte(pos + i) & 0xC0) != 0x80) break;
        value = (value << 6) | (byte(pos + i) & 0x3F);
    }
    // For E2 82 41 the loop stops at i = 2: two bytes become one U+FFFD and 41 is decoded next as
    // "A".
    if (i < length) {
        // A cut-off sequence: replace what was consumed and resume at the offending byte.
        pos += i;
        return kReplacement;
    }
    pos += length;
    // A complete but invalid sequence is consumed whole: ED A0 80 yields 0xD800, a surrogate, and
    // gives one U+FFFD for its three bytes.
    if (value < minimum || !isScalarValue(value)) return kReplacement;
    return value;
}

std::u8string toUtf8(const std::wstring& text) {
    return toU8String(utf8FromWide(text));
}

std::wstring fromUtf8(const std::u8string& text) {
    return wideFromUtf8(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
}

std::u8string toU8String(const std::string& bytes) {
    return std::u8string(bytes.begin(), bytes.end());
}

std::string fromU8String(const std::u8string& text) {
    return std::string(text.begin(), text.end());
}

std::wstring wideFromUtf8(std::string_view utf8) {
    std::wstring out;
    // Enough for any input, as each code point consumes at least one byte.
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) out += static_cast<wchar_t>(decodeUtf8(utf8, pos));
    return out;
}

std::string utf8FromWide(std::wstring_view wide) {
    std::string out;
    out.reserve(wide.size());
    for (wchar_t c : wide) appendUtf8(out, static_cast<char32_t>(c));
    return out;
}

}  // namespace marqo
