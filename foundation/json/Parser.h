#pragma once
// nimbjson::Parser: reads JSON text into a nimbjson::json.
//
// The dialect: blanks are space, TAB, LF and CR only; the top level must be an object, and any
// bytes after its closing brace are not looked at. Strings are quoted with double quotes or
// apostrophes; a backslash gives LF, CR or TAB before n, r or t and otherwise the next byte
// itself (no numeric escapes); a string ends at its first NUL byte. A number is the longest run
// of digits, '+', '-', '.', 'e' and 'E'; with '.', 'e' or 'E' it is a double, otherwise a 64-bit
// integer, and the longest leading part that forms a number counts (an empty one gives 0; an
// integer out of range gives the nearest 64-bit limit). A key given twice keeps its last value.
// Every syntax error, and nesting deeper than marqo::limits::kJsonMaxDepth, throws
// InvalidParseToken.
//
// Thread safety: a parser is used by one thread; it only reads the text.

#include "foundation/json/Json.h"

#include <cstddef>
#include <istream>
#include <string>

namespace nimbjson {

class Parser {
  public:
    // The text is not copied: it must outlive the parser.
    explicit Parser(const std::string& text);

    // Reads one document starting at the current position.
    json parse();

  private:
    void readValue(json& out, int depth);
    void readObject(json& out, int depth);
    void readArray(json& out, int depth);
    void readString(std::string& out);
    void readNumber(json& out);
    void readLiteral(json& out);
    void skipBlanks() noexcept;

    const std::string& text_;
    std::size_t pos_ = 0;
};

// Reads every remaining byte of `in` as one document; `out` is replaced only when it parsed.
std::istream& operator>>(std::istream& in, json& out);

}  // namespace nimbjson
