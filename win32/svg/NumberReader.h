#pragma once
// The number and separator grammar of path data and transform lists: only spaces and commas
// separate tokens; a number is an optional "-", digits, an optional "." and digits, and an
// optional "e" with an optional "-", an optional "+" and digits. "+" and "E" start no number.

#include <cstddef>
#include <string_view>

namespace nimbsvg {

class NumberReader {
  public:
    explicit NumberReader(std::string_view text) : text_(text) {}

    bool atEnd() const { return pos_ >= text_.size(); }
    // Skips spaces and commas.
    void skipSeparators();
    // The next character after the separators (0 at the end); consumes nothing but separators.
    char peek();
    // Consumes and returns the next character after the separators (0 at the end).
    char take();
    // Whether the next token (after separators) starts a number.
    bool nextIsNumber();
    // Reads a number after the separators. Characters that form no digits ("-", ".", or none at
    // all) read as 0; a value beyond float's range reads as the largest float of its sign.
    float readNumber();
    // Reads a run of letters and digits (a transform function's name).
    std::string_view readName();

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace nimbsvg
