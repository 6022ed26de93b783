// Cleaning and cutting the lyrics text kept per track.

#include "import/tab/LyricsText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using marqo::cleanLyricsText;

// Checks the three steps that turn raw lyrics text into syllables: cleaning the text, splitting it
// after its separators, and finding where the last character starts, as a byte offset. All three
// work on UTF-8 bytes, so several cases hold multi-byte characters or broken sequences.
TEST(LyricsText, Clean) {
    const struct {
        const char* name;
        std::string in;
        std::string out;
    } cases[] = {
        {"plain words", "Hel-lo world", "Hel-lo world"},
        {"carriage returns dropped", "a\r\nb", "a\nb"},
        {"repeated line breaks collapse", "a\n\n\nb", "a\nb"},
        {"tab becomes a space", "a\tb", "a b"},
        {"space after hyphen dropped", "Hel- lo", "Hel-lo"},
        {"bracketed word and its line break dropped", "[Chorus]\nla la", "la la"},
        {"brackets inside a line keep the spaces", "a [x y] b", "a   b"},
        {"line break inside brackets dropped", "[a\nb]c", "c"},
        {"line break right after a line break dropped", "a\n\nb\n", "a\nb\n"},
        {"hyphen inside brackets kept", "[x-y]z", "-z"},
        {"multi-byte text passes whole", "Grü-ße", "Grü-ße"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cleanLyricsText(c.in), c.out);
    }
}

TEST(LyricsText, SplitKeepsSeparators) {
    // The separator stays at the end of its piece, which lets a later step read the ending from
    // it. A closing separator adds no empty piece after it.
    EXPECT_EQ(marqo::splitSyllables("Hel-lo world\n"), (std::vector<std::string>{"Hel-", "lo ", "world\n"}));
    EXPECT_EQ(marqo::splitSyllables("tail"), (std::vector<std::string>{"tail"}));
    EXPECT_TRUE(marqo::splitSyllables("").empty());
}

TEST(LyricsText, LastCharacterIsACodePoint) {
    EXPECT_EQ(marqo::lastCharacterStart("ab-"), 2u);
    EXPECT_EQ(marqo::lastCharacterStart("aü"), 1u);             // two-byte character
    EXPECT_EQ(marqo::lastCharacterStart("a\xe2\x82\xac"), 1u);  // euro sign, three bytes
    EXPECT_EQ(marqo::lastCharacterStart("a\x82"), 1u);          // a stray continuation byte
    // With no complete character at the end, the last byte counts alone, so the result is 1 and
    // not 0.
    EXPECT_EQ(marqo::lastCharacterStart("\xe2\x82"), 1u);       // a cut-off sequence
}

}  // namespace
