#pragma once
// Conversions between the program's three string types:
//  - std::wstring: wide text, one UTF-32 code point per element (paths, window texts, lyrics);
//  - std::u8string: UTF-8 text;
//  - std::string: bytes, UTF-8 by convention (JSON values, the document model).
// One codec serves every conversion. Decoding never stops early: every invalid or cut-off
// byte sequence, overlong form, surrogate code point or value above U+10FFFF becomes U+FFFD
// and decoding goes on with the next byte. Encoding writes U+FFFD for a lone surrogate or a
// value above U+10FFFF.

#include <string>
#include <string_view>

namespace marqo {

std::u8string toUtf8(const std::wstring& text);
std::wstring fromUtf8(const std::u8string& text);

// Byte copies between std::string and std::u8string; they never change or check a byte.
std::u8string toU8String(const std::string& bytes);
std::string fromU8String(const std::u8string& text);

// Shortcuts for the common std::string <-> std::wstring hop.
std::wstring wideFromUtf8(std::string_view utf8);
std::string utf8FromWide(std::wstring_view wide);

// Appends the UTF-8 encoding of one code point (U+FFFD for a value that is not a scalar value).
void appendUtf8(std::string& out, char32_t codePoint);

// Decodes one code point starting at `pos` and advances `pos` past what it consumed
// (at least one byte). Invalid sequences give U+FFFD.
char32_t decodeUtf8(std::string_view text, size_t& pos);

}  // namespace marqo
