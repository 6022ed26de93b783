#include "import/gpdoc/GPXmlReaderValues.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace gpdoc::xmlvalues {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

void skipBlanks(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && isBlank(text[pos])) ++pos;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Like readInt, but reports an out-of-range value as `overflow` (stream extraction fails then).
bool readIntChecked(std::string_view text, std::size_t& pos, int32_t& value, bool& overflow) {
    // Works on a copy, so a failed read such as "- 5" leaves the caller's position where it was.
    std::size_t p = pos;
    skipBlanks(text, p);
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
    if (p >= text.size() || !isDigit(text[p])) {
        value = 0;
        return false;
    }
    // Accumulate as a negative number so that INT32_MIN fits.
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    int64_t acc = 0;
    overflow = false;
    for (; p < text.size() && isDigit(text[p]); ++p) {
        // Digits after an overflow are still passed over, so the position ends behind the whole
        // number, but acc stops growing and stays within 64 bits.
        if (!overflow) {
            acc = acc * 10 - (text[p] - '0');
            if (acc < kMin) overflow = true;
        }
    }
    if (!negative) acc = -acc;
    // An unsigned 2147483648 passes the check in the loop, because its negative fits, and is
    // caught only here.
    if (overflow || acc > std::numeric_limits<int32_t>::max()) {
        overflow = true;
        value = negative ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    } else {
        value = static_cast<int32_t>(acc);
    }
    pos = p;
    return true;
}

}  // namespace

bool readInt(std::string_view text, std::size_t& pos, int32_t& value) {
    bool overflow = false;
    return readIntChecked(text, pos, value, overflow);
}

int32_t toInt(std::string_view text) {
    std::size_t pos = 0;
    int32_t value = 0;
    readInt(text, pos, value);
    return value;
}

// The position carries over from one number to the next: "3 5 x 7" gives 3 and 5.
std::vector<int32_t> toIntList(std::string_view text) {
    std::vector<int32_t> values;
    std::size_t pos = 0;
    int32_t value = 0;
    bool overflow = false;
    while (readIntChecked(text, pos, value, overflow) && !overflow) values.push_back(value);
    return values;
}

double toDouble(std::string_view text) {
    std::size_t pos = 0;
    skipBlanks(text, pos);
    // std::from_chars accepts no leading plus sign.
    if (pos < text.size() && text[pos] == '+') ++pos;
    double value = 0;
    const char* first = text.data() + pos;
    const auto result = std::from_chars(first, text.data() + text.size(), value, std::chars_format::general);
    // A number too large for a double, such as 1e999, gives 0 and is not saturated as integers
    // are.
    if (result.ec != std::errc() || !std::isfinite(value)) return 0;
    // Stream extraction reads no "inf" or "nan" and no hexadecimal form.
    if (!isDigit(*first) && *first != '.' && *first != '-') return 0;
    return value;
}

void missingKey() {
    throw std::out_of_range("invalid map<K, T> key");
}

}  // namespace gpdoc::xmlvalues
