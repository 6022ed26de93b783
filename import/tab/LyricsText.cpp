/*
 * Cleans lyrics text, cuts it into syllables and finds where its last UTF-8 character begins,
 * working byte by byte. The cleaning is a small state machine whose four flags remember what came
 * before the current character. The functions share no state, so each result depends on its
 * argument alone.
 */
#include "import/tab/LyricsText.h"

namespace marqo {

std::string cleanLyricsText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool afterHyphen = false;
    bool afterClosingBracket = false;
    bool afterLineBreak = false;
    bool insideBrackets = false;
    for (const char c : text) {
        switch (c) {
            case '\r':
                // Leaves the flags alone, so "\r\n" acts just like "\n".
                break;
            case '\t':
                afterLineBreak = false;
                if (!insideBrackets) out += ' ';
                break;
            case '\n':
                // A run of line breaks shrinks to one.
                if (afterLineBreak) break;
                afterHyphen = false;
                if (insideBrackets) break;
                // The line break right after a closing bracket goes with it: "[A]\nLa" gives "La".
                if (afterClosingBracket) {
                    afterClosingBracket = false;
                    break;
                }
                out += '\n';
                afterLineBreak = true;
                break;
            case ' ':
                // One space after a hyphen is dropped, so "la- la" becomes "la-la" and the split
                // yields no piece holding just that space.
                if (afterHyphen) {
                    afterHyphen = false;
                    break;
                }
                out += ' ';
                break;
            case '-':
                out += '-';
                afterHyphen = true;
                break;
            case '[':
                insideBrackets = true;
                break;
            case ']':
                insideBrackets = false;
                afterClosingBracket = true;
                break;
            default:
                afterHyphen = false;
                afterClosingBracket = false;
                afterLineBreak = false;
                if (!insideBrackets) out += c;
                break;
        }
    }
    return out;
}

std::vector<std::string> splitSyllables(std::string_view text) {
    std::vector<std::string> syllables;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\n' || c == '-') {
            // Each piece keeps its separator, so the pieces joined give the text back: "la-la la"
            // gives "la-", "la " and "la".
            syllables.emplace_back(text.substr(start, i + 1 - start));
            start = i + 1;
        }
    }
    if (start < text.size()) syllables.emplace_back(text.substr(start));
    return syllables;
}

size_t lastCharacterStart(std::string_view text) {
    if (text.empty()) return 0;
    const size_t last = text.size() - 1;
    if (static_cast<unsigned char>(text[last]) < 0x80) return last;
    // Step back over at most three continuation bytes (10xxxxxx) to a lead byte.
    size_t i = last;
    while (i > 0 && last - i < 3 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // The lead byte must announce exactly the bytes that remain: C3 A9 gives 0, while a lone C3 at
    // the end counts as broken.
    if (lead >= 0xC0 && i + length == text.size()) return i;
    // A broken sequence: its last byte counts as a character of its own.
    return last;
}

}  // namespace marqo
