#pragma once
// nimbjson::Writer: writes a nimbjson::json as indented text.
//
// The layout: an object is '{', LF, its members in key order each on its own line (indented
// one step deeper, the key quoted, ": ", the value), separated by ',' LF, then LF, the object's
// own indentation and '}'; an array likewise with '[' and ']'. An empty object or array
// therefore spans three lines. Strings are written in double quotes with LF as \n and a double
// quote and a backslash escaped by a backslash; every other byte as it is. Integers are written
// in full; doubles in the shortest form that reads back as the same double (a whole number
// without point, so 100.0 is written 100 and reads back as an integer); a double that is not a
// number or infinite is written null. There is no final line break.
//
// Thread safety: a writer is used by one thread; it only reads the value.

#include "foundation/json/Json.h"

#include <cstddef>
#include <ostream>
#include <string>

namespace nimbjson {

class Writer {
  public:
    // The value is not copied: it must outlive the writer.
    explicit Writer(const json& value);

    // The whole text of the value at indentation 0, `step` spaces per level.
    std::string toString(std::size_t step) const;

    // Writes one value at `indent` spaces (its nested values one step deeper each).
    static void write(std::ostream& os, const json& value, std::size_t indent, std::size_t step);
    // Writes one string in double quotes.
    static void writeString(std::ostream& os, const std::string& s);

  private:
    static void append(std::string& out, const json& value, std::size_t indent, std::size_t step);

    const json& value_;
};

}  // namespace nimbjson
