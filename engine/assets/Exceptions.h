#pragma once
// The engine's exceptions. Each carries its subject and a message built when it is made;
// what() returns that message, "<class> {<subject>}".

#include <exception>
#include <string>

namespace brisel {

// Shared layout of the exceptions about a file: the wide path and the message.
class PathException : public std::exception {
  public:
    const char* what() const noexcept override { return message_.c_str(); }
    const std::wstring& path() const noexcept { return path_; }

  protected:
    PathException(const char* className, const std::wstring& path);

  private:
    std::wstring path_;
    std::string message_;
};

// A file that cannot be opened.
class FileNotFound : public PathException {
  public:
    explicit FileNotFound(const std::wstring& path) : PathException("brisel::FileNotFound", path) {}
};

// A file whose magic number is wrong.
class IncorrectFileFormat : public PathException {
  public:
    explicit IncorrectFileFormat(const std::wstring& path)
        : PathException("brisel::IncorrectFileFormat", path) {}
};

// A file of a version this engine does not read.
class UnsupportedFileVersion : public PathException {
  public:
    explicit UnsupportedFileVersion(const std::wstring& path)
        : PathException("brisel::UnsupportedFileVersion", path) {}
};

// A material that the material file does not define.
class MaterialNotFound : public std::exception {
  public:
    explicit MaterialNotFound(const std::string& name);
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& name() const noexcept { return name_; }

  private:
    std::string name_;
    std::string message_;
};

// A lookup that found nothing; carries no text of its own.
class NotFoundException : public std::exception {
  public:
    const char* what() const noexcept override { return "Unknown exception"; }
};

}  // namespace brisel
