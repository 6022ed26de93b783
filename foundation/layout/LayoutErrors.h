#pragma once
// The errors of the anchor layout. what() answers with the class name and namespace, a blank
// and the detail ("nimblayout::ObjectNotFound hud.title").

#include <exception>
#include <string>

namespace nimblayout {

class Exception : public std::exception {
  public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

  private:
    std::string message_;
};

// No widget has the id (dialogs also throw it for a control of the wrong type, with their
// own text in place of the id).
class ObjectNotFound : public Exception {
  public:
    explicit ObjectNotFound(const std::string& id) : Exception("nimblayout::ObjectNotFound " + id) {}
};

// Widgets refer to each other in a cycle; names the widget reached twice.
class CircularLayout : public Exception {
  public:
    explicit CircularLayout(const std::string& id) : Exception("nimblayout::CircularLayout " + id) {}
};

// A widget or anchor value of the wrong JSON kind.
class InvalidType : public Exception {
  public:
    InvalidType() : Exception("nimblayout::InvalidType") {}
};

// An unknown edge name.
class InvalidValue : public Exception {
  public:
    explicit InvalidValue(const std::string& name) : Exception("nimblayout::InvalidValue " + name) {}
};

// A chain of references between widgets longer than marqo::limits::kLayoutMaxReferenceChain;
// names the widget where it was cut.
class ReferenceChainTooLong : public Exception {
  public:
    explicit ReferenceChainTooLong(const std::string& id)
        : Exception("nimblayout::ReferenceChainTooLong " + id) {}
};

}  // namespace nimblayout
