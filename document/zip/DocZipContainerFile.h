#pragma once
// The ".svd" document container's handle: made either for reading an existing container or for
// writing a new one, never both. An operation of the other kind throws UnsupportedOperation and
// does nothing else.
//
// Thread safety: one handle is used by one thread at a time.

#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/zip/ZipReadData.h"
#include "document/zip/ZipWriteData.h"
#include "foundation/base/Limits.h"

namespace marqo {

class DocZipContainerFile {
  public:
    class UnsupportedOperation : public std::exception {
      public:
        const char* what() const noexcept override { return "Unknown exception"; }
    };

    static DocZipContainerFile forReading(const std::filesystem::path& path);
    static DocZipContainerFile forWriting();

    // Writing (see ziparch::ZipWriteData: the bytes must stay alive until save).
    void addTextEntry(const std::string& name, const std::string& text);
    void addBinaryEntry(const std::string& name, const std::vector<uint8_t>& bytes);
    void save(const std::filesystem::path& path);

    // Reading (see ziparch::ZipReadData); `maxBytes` caps the entry's declared size.
    std::vector<uint8_t> readEntry(const std::string& name,
                                   std::uint64_t maxBytes = limits::kZipMaxEntryBytes);
    bool hasEntry(const std::string& name);

  private:
    DocZipContainerFile() = default;

    std::shared_ptr<ziparch::ZipReadData> reader_;
    std::shared_ptr<ziparch::ZipWriteData> writer_;
};

}  // namespace marqo
