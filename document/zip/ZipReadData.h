#pragma once
// Reading an existing zip archive held in a file or in a byte buffer.
//
// Thread safety: a reader keeps a read position in its source, so one reader is used by one
// thread at a time; separate readers are independent.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/base/Limits.h"

namespace ziparch {

class ZipReadData {
  public:
    // A reader over the file at `path` (UTF-8). A missing, unreadable or non-zip file gives a
    // reader without entries; so does a damaged central directory.
    static std::shared_ptr<ZipReadData> openFile(const std::string& path);
    // A reader over `bytes`, which are not copied: the caller keeps them alive and unchanged for
    // the reader's whole life. A buffer that holds no zip gives a reader without entries.
    static std::shared_ptr<ZipReadData> openMemory(const std::vector<uint8_t>& bytes);

    // Names of all entries in central-directory order, exactly as stored.
    virtual std::vector<std::string> entryNames() = 0;
    // Whether an entry of exactly that name (byte for byte, case-sensitive) exists.
    virtual bool hasEntry(const std::string& name) = 0;
    // The entry's whole uncompressed content. Throws FileNotFound, UnableToGetStream,
    // EntryTooLarge (declared size above `maxBytes`) or CorruptEntry; never returns damaged bytes.
    virtual std::vector<uint8_t> readEntry(const std::string& name, std::uint64_t maxBytes) = 0;

    // readEntry with the cap for entries of any kind.
    std::vector<uint8_t> readEntry(const std::string& name) {
        return readEntry(name, marqo::limits::kZipMaxEntryBytes);
    }

  protected:
    // Owned only through the shared pointer the factories return, whose deleter knows the
    // concrete class.
    ~ZipReadData() = default;
};

}  // namespace ziparch
