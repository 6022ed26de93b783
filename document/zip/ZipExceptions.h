#pragma once
// Errors of the zip layer. The classes carry no text of their own: what() answers
// "Unknown exception", the text callers and log lines have always shown for them.
// Saving reports its failures as std::runtime_error ("cannot save zip file").

#include <exception>

namespace ziparch {

class ZipError : public std::exception {
  public:
    const char* what() const noexcept override { return "Unknown exception"; }
};

// The archive has no entry of that name (also every name of a file that is no zip archive).
class FileNotFound : public ZipError {};

// The entry cannot be decompressed here: it is encrypted or uses a method we do not read.
class UnableToGetStream : public ZipError {};

// The entry declares more bytes than the caller allows for this use.
class EntryTooLarge : public ZipError {};

// The entry's data is damaged: it ends early, runs past its declared size, fails to decompress,
// or its CRC-32 differs from the one the archive records.
class CorruptEntry : public ZipError {};

}  // namespace ziparch
