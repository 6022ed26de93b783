#pragma once
// Errors of the Guitar Pro readers. Every one derives from gpdoc::GPError, so a caller can catch
// one type for "this file could not be read". The classes named by the file formats carry no text
// of their own: what() answers "Unknown exception". CorruptFile carries a short detail.

#include <exception>
#include <string>
#include <utility>

namespace gpdoc {

class GPError : public std::exception {
  public:
    const char* what() const noexcept override { return "Unknown exception"; }
};

// The version text at the start of a binary file is none of the known ones.
class UnsupportedFileVersion : public GPError {
  public:
    explicit UnsupportedFileVersion(std::u8string text) : versionText(std::move(text)) {}
    std::u8string versionText;  // the text that was read
};

// The file could not be opened or read.
class FileNotFound : public GPError {};

// A GPX or zipped GP container that cannot be understood, or one without a score.
class UnrecognizedFileFormat : public GPError {};

// The data breaks the format: a read past its end, a negative length, or a size or count beyond
// what the format or the limits allow.
class CorruptFile : public GPError {
  public:
    explicit CorruptFile(std::string detail) : detail_(std::move(detail)) {}
    const char* what() const noexcept override { return detail_.c_str(); }

  private:
    std::string detail_;
};

}  // namespace gpdoc
