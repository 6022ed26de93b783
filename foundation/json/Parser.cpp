/*
 * Turns JSON text into a value tree by recursive descent. readValue picks a reader from the first
 * byte of a value, and readObject and readArray call it back for what they contain. The readers
 * share one cursor, pos_: each starts on the first byte of its token and leaves the cursor just
 * past the last one. Values are built in place inside their parent, and an error abandons the
 * whole tree by exception.
 */
#include "foundation/json/Parser.h"

#include "foundation/base/Limits.h"

#include <charconv>
#include <cstring>
#include <iterator>
#include <limits>
#include <locale>
#include <sstream>
#include <string_view>

namespace nimbjson {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Signs, points and exponents count at any position, so "1-2" is one run; the converters below
// decide how much of it is used.
bool isNumberByte(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

[[noreturn]] void fail() {
    throw InvalidParseToken();
}

// Conversion stops at the first byte that does not fit: "12-5" gives 12, and a lone "-" gives 0.
// The run must not be empty, since the overflow case reads its first byte.
long long integerFromRun(const char* first, const char* last) {
    long long value = 0;
    const auto [ptr, error] = std::from_chars(first, last, value);
    if (error == std::errc::result_out_of_range) {
        // What the standard stream extraction stores for an integer out of range.
        return *first == '-' ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
    }
    return error == std::errc() ? value : 0;
}

// "1.5e" gives 1.5 and "." gives 0.0. On a range error `ptr` marks the end of the number, so the
// stream sees no trailing bytes.
double doubleFromRun(const char* first, const char* last) {
    double value = 0.0;
    const auto [ptr, error] = std::from_chars(first, last, value);
    if (error == std::errc::result_out_of_range) {
        // Rare: let the standard stream extraction decide (the largest double for an overflow,
        // zero or a subnormal for an underflow), so no infinity ever comes out of the reader.
        std::istringstream stream(std::string(first, ptr));
        // Keeps '.' as the decimal point whatever the global locale is.
        stream.imbue(std::locale::classic());
        stream >> value;
        return value;
    }
    return error == std::errc() ? value : 0.0;
}

}  // namespace

Parser::Parser(const std::string& text) : text_(text) {}

// The cursor is not reset, so on the text "{}{}" a second call reads the second object.
json Parser::parse() {
    skipBlanks();
    if (pos_ >= text_.size() || text_[pos_] != '{') fail();
    json result;
    readObject(result, 1);
    return result;
}

void Parser::skipBlanks() noexcept {
    while (pos_ < text_.size() && isBlank(text_[pos_])) ++pos_;
}

// `depth` is that of the enclosing container; only a nested object or array adds one, so scalars
// never hit the limit.
void Parser::readValue(json& out, int depth) {
    skipBlanks();
    if (pos_ >= text_.size()) fail();
    const char c = text_[pos_];
    switch (c) {
        case '{':
            readObject(out, depth + 1);
            return;
        case '[':
            readArray(out, depth + 1);
            return;
        case '"':
        case '\'': {
            std::string text;
            readString(text);
            out.clearParts();
            out.type_ = Type::String;
            out.text_ = std::move(text);
            return;
        }
        case 'n':
        case 't':
        case 'f':
            readLiteral(out);
            return;
        default:
            // ".5" is accepted, but "+5" is not: a plus sign may only follow within a number.
            if (c == '-' || c == '.' || (c >= '0' && c <= '9')) {
                readNumber(out);
                return;
            }
            // Also reached by a closing bracket after a comma, so "[1,]" is an error.
            fail();
    }
}

void Parser::readObject(json& out, int depth) {
    // The root object has depth 1. The check comes before any further descent and so bounds the
    // recursion, and with it the stack used by hostile or broken nesting.
    if (depth > marqo::limits::kJsonMaxDepth) fail();
    out.clearParts();
    out.type_ = Type::Object;
    ++pos_;  // '{'
    skipBlanks();
    if (pos_ < text_.size() && text_[pos_] == '}') {
        ++pos_;
        return;
    }
    auto& members = out.members_;
    for (;;) {
        skipBlanks();
        // Runs after each comma too, so a trailing comma before '}' is an error.
        if (pos_ >= text_.size() || (text_[pos_] != '"' && text_[pos_] != '\'')) fail();
        std::string key;
        readString(key);
        skipBlanks();
        if (pos_ >= text_.size() || text_[pos_] != ':') fail();
        ++pos_;
        // Keys written by the writer come in sorted order, so the end is the usual place.
        const std::size_t before = members.size();
        // The hinted try_emplace returns only an iterator, so the unchanged size is what reveals a
        // repeated key. The slot stays valid during the nested read because map nodes do not move.
        json& slot = members.try_emplace(members.end(), std::move(key))->second;
        if (members.size() == before) slot = json();  // a repeated key: the last value wins
        readValue(slot, depth);
        skipBlanks();
        if (pos_ >= text_.size()) fail();
        const char next = text_[pos_++];
        if (next == '}') return;
        if (next != ',') fail();
    }
}

void Parser::readArray(json& out, int depth) {
    if (depth > marqo::limits::kJsonMaxDepth) fail();
    out.clearParts();
    out.type_ = Type::Array;
    ++pos_;  // '['
    skipBlanks();
    if (pos_ < text_.size() && text_[pos_] == ']') {
        ++pos_;
        return;
    }
    auto& elements = out.elements_;
    for (;;) {
        // The reference holds while the element is filled, as this vector grows again only in the
        // next round.
        readValue(elements.emplace_back(), depth);
        skipBlanks();
        if (pos_ >= text_.size()) fail();
        const char next = text_[pos_++];
        if (next == ']') return;
        if (next != ',') fail();
    }
}

// Appends to `out`, so callers pass an empty string. Only the opening kind of quote closes the
// string: an apostrophe inside double quotes is plain text.
void Parser::readString(std::string& out) {
    const char quote = text_[pos_++];
    const char* const data = text_.data();
    const std::size_t size = text_.size();
    for (;;) {
        // Copies the plain run up to the next quote or backslash in one go.
        std::size_t run = pos_;
        while (run < size && data[run] != quote && data[run] != '\\') ++run;
        out.append(data + pos_, run - pos_);
        pos_ = run;
        if (pos_ >= size) fail();  // unterminated
        if (data[pos_] == quote) {
            ++pos_;
            break;
        }
        // A backslash: n, r and t give LF, CR and TAB; any other byte stands for itself.
        if (pos_ + 1 >= size) fail();
        const char escaped = data[pos_ + 1];
        out += escaped == 'n' ? '\n' : escaped == 'r' ? '\r' : escaped == 't' ? '\t' : escaped;
        pos_ += 2;
    }
    // Cut only after the closing quote has been passed, so the cursor is right for the next token;
    // keys are shortened in the same way.
    const std::size_t nul = out.find('\0');
    if (nul != std::string::npos) out.resize(nul);
}

// The spelling decides the kind, not the value: "1e3" becomes the double 1000, "1000" an integer.
void Parser::readNumber(json& out) {
    const std::size_t start = pos_;
    bool isDouble = false;
    while (pos_ < text_.size() && isNumberByte(text_[pos_])) {
        const char c = text_[pos_];
        if (c == '.' || c == 'e' || c == 'E') isDouble = true;
        ++pos_;
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + pos_;
    out.clearParts();
    if (isDouble) {
        out.type_ = Type::Double;
        out.scalar_.number = doubleFromRun(first, last);
    } else {
        out.type_ = Type::Integer;
        out.scalar_.integer = integerFromRun(first, last);
    }
}

void Parser::readLiteral(json& out) {
    // The byte after the word is not checked here; in "nullx" the x is left for the caller, which
    // finds neither a comma nor a closing bracket and fails.
    const std::string_view rest(text_.data() + pos_, text_.size() - pos_);
    out.clearParts();
    if (rest.starts_with("null")) {
        out.type_ = Type::Null;
        pos_ += 4;
    } else if (rest.starts_with("true")) {
        out.type_ = Type::Bool;
        out.scalar_.boolean = true;
        pos_ += 4;
    } else if (rest.starts_with("false")) {
        out.type_ = Type::Bool;
        out.scalar_.boolean = false;
        pos_ += 5;
    } else {
        fail();
    }
}

std::istream& operator>>(std::istream& in, json& out) {
    // A named local, because the parser keeps a reference to the text instead of a copy.
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    json parsed = Parser(text).parse();
    out = std::move(parsed);
    return in;
}

}  // namespace nimbjson
