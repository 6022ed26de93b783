/*
 * Checks that cutting text to a number of characters never splits a UTF-8 sequence, and that the
 * cut is logged. The limit counts characters, not bytes, and invalid input still gets a defined
 * count.
 */
#include "foundation/base/ShownText.h"

#include <gtest/gtest.h>

#include "tests/support/LogCapture.h"

namespace marqo {
namespace {

TEST(ShownText, CutsAfterTheLastWholeCharacterWithinTheLimit) {
    struct Case {
        std::string text;
        size_t maxChars;
        std::string kept;
    };
    const Case cases[] = {
        {"abc", 3, "abc"},
        {"abcd", 3, "abc"},
        {"\xC3\xA4\xC3\xA4\xC3\xA4", 2, "\xC3\xA4\xC3\xA4"},  // two-byte characters stay whole
        {"a\xE2\x82\xAC"
         "b",
         2, "a\xE2\x82\xAC"},                                         // a three-byte euro sign
        {"\xF0\x9F\x8E\xB8\xF0\x9F\x8E\xB8", 1, "\xF0\x9F\x8E\xB8"},  // a four-byte guitar
        {"\xFF\xFE"
         "ab",
         3,
         "\xFF\xFE"
         "a"},                        // each invalid byte counts as one
        {"\xE2\x82", 1, "\xE2\x82"},  // a cut-off sequence is one character, as the codec reads it
        {"", 0, ""},
    };
    testing::LogCapture log;
    for (const Case& c : cases) {
        std::string text = c.text;
        // boundShownText changes its argument and returns whether anything was cut, while
        // shownText returns the shortened text.
        EXPECT_EQ(boundShownText(text, "test text", c.maxChars), c.kept != c.text) << c.text;
        EXPECT_EQ(text, c.kept);
        EXPECT_EQ(shownText(c.text, "test text", c.maxChars), c.kept);
    }
}

TEST(ShownText, TheFirstCutOfAKindIsLoggedOnce) {
    testing::LogCapture log;
    std::string a(10, 'x'), b(20, 'y');
    boundShownText(a, "once-logged text", 5);
    boundShownText(b, "once-logged text", 5);
    size_t lines = 0;
    for (const std::string& line : log.snapshot())
        if (line.find("once-logged text of 10 bytes was cut to 5 characters") != std::string::npos) ++lines;
    // The one line gives 10 bytes, the size of the first text; the later cut of 20 bytes under the
    // same kind adds none.
    EXPECT_EQ(lines, 1u);
    EXPECT_EQ(log.snapshot().size(), 1u);
}

}  // namespace
}  // namespace marqo
