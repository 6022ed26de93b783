/*
 * Checks that both conversions stop at the first NUL and that an invalid byte becomes U+FFFD.
 */
#include "win32/window/TextConversion.h"

#include <gtest/gtest.h>

#include <string>

namespace nimbwin {
namespace {

TEST(WindowTextConversion, CutsAtTheFirstNulAndUsesTheCodec) {
    EXPECT_EQ(utf8ToWide(""), L"");
    EXPECT_EQ(utf8ToWide(std::string("a\0b", 3)), L"a");
    EXPECT_EQ(utf8ToWide("\xc3\xa9\xff"), std::wstring(L"\u00e9") + wchar_t(0xFFFD));
    EXPECT_EQ(wideToUtf8(std::wstring(L"x\0y", 3)), "x");
    // wchar_t has 32 bits here, so a character above U+FFFF takes one element.
    EXPECT_EQ(wideToUtf8(std::wstring(1, wchar_t(0x1F3B8))), "\xf0\x9f\x8e\xb8");
    EXPECT_EQ(utf8ToWide("\xf0\x9f\x8e\xb8"), std::wstring(1, wchar_t(0x1F3B8)));
}

}  // namespace
}  // namespace nimbwin
