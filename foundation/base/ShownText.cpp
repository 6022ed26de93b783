/*
 * Finds how many bytes of a UTF-8 text fit a character limit by stepping through it with the
 * shared decoder, then cuts the text in place or copies just that prefix. Both ways report a cut
 * through one process-wide set of text kinds.
 */
#include "foundation/base/ShownText.h"

#include <mutex>
#include <set>

#include "foundation/base/Limits.h"
#include "foundation/base/Log.h"
#include "foundation/base/TextConversion.h"

namespace marqo {

namespace {

// Logs the first cut of each kind of text: a library of many hostile files says so once.
void reportCut(std::string_view what, size_t bytes, size_t maxChars) {
    static std::mutex mutex;
    // The transparent comparator lets count() search with a string_view without building a string.
    static std::set<std::string, std::less<>> reported;
    {
        std::lock_guard lock(mutex);
        if (reported.count(what) != 0) return;
        // Recorded before logging, so of two threads cutting the same kind at once only one logs.
        // The lock ends with this block and is not held while the log or its console hook runs.
        reported.emplace(what);
    }
    logWarning("Text: a " + std::string(what) + " of " + std::to_string(bytes) + " bytes was cut to " +
               std::to_string(maxChars) + " characters (later cuts of such texts are not logged)");
}

template <typename String>
bool bound(String& text, std::string_view what, size_t maxChars) {
    // Counting stops at the limit: a text of megabytes costs no more than one at the limit.
    const std::string_view bytes(reinterpret_cast<const char*>(text.data()), text.size());
    const size_t keep = shownTextPrefixBytes(bytes, maxChars);
    if (keep == text.size()) return false;
    // Must precede the resize, since the log line gives the original byte count.
    reportCut(what, text.size(), maxChars);
    text.resize(keep);
    return true;
}

}  // namespace

size_t shownTextPrefixBytes(std::string_view utf8, size_t maxChars) {
    size_t pos = 0;
    // The size check guards decodeUtf8, which reads the byte at pos unconditionally. With maxChars
    // 2, "aéb" (4 bytes) moves pos from 0 to 1 to 3, so 3 bytes are kept.
    for (size_t chars = 0; chars < maxChars && pos < utf8.size(); ++chars) decodeUtf8(utf8, pos);
    return pos;
}

bool boundShownText(std::string& text, std::string_view what, size_t maxChars) {
    return bound(text, what, maxChars);
}

bool boundShownText(std::u8string& text, std::string_view what, size_t maxChars) {
    return bound(text, what, maxChars);
}

bool boundShownText(std::string& text, std::string_view what) {
    return bound(text, what, limits::kShownTextMaxChars);
}

bool boundShownText(std::u8string& text, std::string_view what) {
    return bound(text, what, limits::kShownTextMaxChars);
}

std::string shownText(std::string_view text, std::string_view what, size_t maxChars) {
    const size_t keep = shownTextPrefixBytes(text, maxChars);
    if (keep < text.size()) reportCut(what, text.size(), maxChars);
    return std::string(text.substr(0, keep));
}

std::string shownText(std::string_view text, std::string_view what) {
    return shownText(text, what, limits::kShownTextMaxChars);
}

}  // namespace marqo
