/*
 * Checks the conversions between wide text and UTF-8 against exact bytes, and the product strings
 * built on them. Bad input never fails a conversion: it turns into U+FFFD and the rest is still
 * converted.
 */
#include "foundation/base/ProductStrings.h"
#include "foundation/base/TextConversion.h"

#include <gtest/gtest.h>

namespace marqo {
namespace {

// Builds the string from a range, so a zero byte is kept where a C string literal would end.
std::string bytes(std::initializer_list<unsigned char> list) {
    return std::string(list.begin(), list.end());
}

TEST(TextConversion, EncodesOneTwoThreeAndFourByteForms) {
    EXPECT_EQ(fromU8String(toUtf8(L"A\u00E9\u20AC")), bytes({0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC}));
    // A character outside the BMP is one code point here and one four-byte sequence.
    EXPECT_EQ(fromU8String(toUtf8(std::wstring(1, static_cast<wchar_t>(0x1F600)))),
              bytes({0xF0, 0x9F, 0x98, 0x80}));
}

TEST(TextConversion, RoundTripsEveryPlane) {
    const std::wstring text = {
        L'a', 0xE9, 0x4E2D, 0xFFFD, static_cast<wchar_t>(0x1F600), static_cast<wchar_t>(0x10FFFF)};
    EXPECT_EQ(fromUtf8(toUtf8(text)), text);
}

struct DecodeCase {
    const char* name;
    std::string input;
    std::wstring expected;
};

TEST(TextConversion, InvalidBytesBecomeReplacementAndDecodingGoesOn) {
    // The number of replacements matters. A cut or out-of-range sequence gives one for all its
    // bytes, as E2 82 before an A does, but C0 AF gives two because C0 can never start a sequence.
    const std::vector<DecodeCase> cases = {
        {"stray 0xFF", bytes({0x41, 0xFF, 0x42}), L"A\uFFFDB"},
        {"cut at end", bytes({0x41, 0xC3}), L"A\uFFFD"},
        {"lead then ascii", bytes({0xE2, 0x82, 0x41}), L"\uFFFDA"},
        {"lone continuation", bytes({0x80, 0x41}), L"\uFFFDA"},
        {"overlong slash", bytes({0xC0, 0xAF}), L"\uFFFD\uFFFD"},
        {"encoded surrogate", bytes({0xED, 0xA0, 0x80}), L"\uFFFD"},
        {"above U+10FFFF", bytes({0xF4, 0x90, 0x80, 0x80}), L"\uFFFD"},
        {"byte order mark kept", bytes({0xEF, 0xBB, 0xBF, 0x41}), L"\uFEFFA"},
        {"empty", "", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(wideFromUtf8(c.input), c.expected) << c.name;
}

TEST(TextConversion, EncodingReplacesValuesThatAreNotCharacters) {
    // A lone surrogate and a value past 0x10FFFF each become U+FFFD, which is EF BF BD in UTF-8.
    const std::wstring text = {static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000)};
    EXPECT_EQ(utf8FromWide(text), bytes({0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD}));
}

TEST(TextConversion, ByteCopiesKeepEveryByte) {
    // The leading zero would end a C string, and FF is not valid UTF-8, so only a plain copy by
    // length passes.
    const std::string raw = bytes({0x00, 0xFF, 0xC3});
    EXPECT_EQ(fromU8String(toU8String(raw)), raw);
}

TEST(ProductStrings, FollowTheBuildPlatform) {
    EXPECT_EQ(getProductName(), "Strumvane");
    EXPECT_EQ(getProductNameW(), L"Strumvane");
#if defined(__linux__) && defined(__x86_64__)
    EXPECT_EQ(getVersionString(), "5.0 Linux x64");
    EXPECT_EQ(getVersionStringWithDate(), "5.0 (January 2025) Linux x64");
    EXPECT_EQ(getUserAgent(), L"Strumvane/5.0 Linux x64 (Linux)");
#endif
    EXPECT_EQ(getVersionStringW(), wideFromUtf8(getVersionString()));
}

}  // namespace
}  // namespace marqo
