#pragma once
// Building a new zip archive and saving it to a file. Every entry is deflated (method 8) and
// the entries appear in the order they were added.
//
// Thread safety: one writer is used by one thread at a time.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ziparch {

class ZipWriteData {
  public:
    static std::shared_ptr<ZipWriteData> create();

    // Entries are compressed from the caller's bytes when save runs: the string or vector must
    // stay alive and unchanged until then. A name the writer already holds throws
    // std::invalid_argument.
    virtual void addTextEntry(const std::string& name, const std::string& text) = 0;
    virtual void addBinaryEntry(const std::string& name, const std::vector<uint8_t>& bytes) = 0;

    // Writes the archive to "<path>.tmp" and then puts it in place of `path` (UTF-8). Any failure
    // (the temporary file cannot be created or written completely, the replacement fails) throws
    // std::runtime_error("cannot save zip file"), removes the temporary file and leaves `path` as
    // it was. A writer saves once; a second save throws std::logic_error.
    virtual void save(const std::string& path) = 0;

  protected:
    ~ZipWriteData() = default;
};

}  // namespace ziparch
