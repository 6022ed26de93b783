#include "win32/svg/NumberReader.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace nimbsvg {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

void NumberReader::skipSeparators() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == ',')) ++pos_;
}

char NumberReader::peek() {
    skipSeparators();
    return atEnd() ? '\0' : text_[pos_];
}

char NumberReader::take() {
    skipSeparators();
    return atEnd() ? '\0' : text_[pos_++];
}

bool NumberReader::nextIsNumber() {
    const char c = peek();
    return c == '-' || c == '.' || isDigit(c);
}

float NumberReader::readNumber() {
    skipSeparators();
    const std::size_t begin = pos_;
    auto digits = [&] {
        while (pos_ < text_.size() && isDigit(text_[pos_])) ++pos_;
    };
    auto accept = [&](char c) {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    };
    accept('-');
    digits();
    if (accept('.')) digits();
    bool negativeExponent = false;
    if (accept('e')) {
        negativeExponent = accept('-');
        accept('+');
        digits();
    }
    const std::string_view token = text_.substr(begin, pos_ - begin);

    // from_chars reads the longest number the token begins with and never looks at the locale.
    // It takes no "+" after the exponent mark, so that one is left out.
    std::string clean;
    clean.reserve(token.size());
    for (std::size_t i = 0; i < token.size(); ++i) {
        if (token[i] == '+') continue;
        clean.push_back(token[i]);
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(clean.data(), clean.data() + clean.size(), value);
    (void)end;
    const bool negative = !clean.empty() && clean[0] == '-';
    if (ec == std::errc::result_out_of_range) {
        value = negativeExponent ? 0.0 : (negative ? -HUGE_VAL : HUGE_VAL);
    } else if (ec != std::errc()) {
        value = 0.0;  // "-", "." or nothing: no digits
    }
    // A double beyond float's range must not be converted as it is (undefined behaviour).
    constexpr double kMax = std::numeric_limits<float>::max();
    if (value > kMax) value = kMax;
    if (value < -kMax) value = -kMax;
    return static_cast<float>(value);
}

std::string_view NumberReader::readName() {
    skipSeparators();
    const std::size_t begin = pos_;
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (!isDigit(c) && !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) break;
        ++pos_;
    }
    return text_.substr(begin, pos_ - begin);
}

}  // namespace nimbsvg
