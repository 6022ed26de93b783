#pragma once
// The errors of the JSON library. None carries data; what() is the class name with namespace.

#include <exception>

namespace nimbjson {

// Access of a value as a kind it does not hold (typed reads, push_back, asObject/asArray,
// comparison with a C string, merge of a non-object).
class InvalidType : public std::exception {
  public:
    const char* what() const noexcept override { return "nimbjson::InvalidType"; }
};

// Any syntax error of JSON text, and text nested deeper than the reader allows.
class InvalidParseToken : public std::exception {
  public:
    const char* what() const noexcept override { return "nimbjson::InvalidParseToken"; }
};

// The reader met a token class it has no reader for (the classifier never yields one).
class InternalParserError : public std::exception {
  public:
    const char* what() const noexcept override { return "nimbjson::InternalParserError"; }
};

}  // namespace nimbjson
