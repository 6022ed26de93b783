#pragma once
// The zip reader over libzip. The archive either reads a file that libzip keeps open, or the
// caller's buffer in place (no copy). A null archive is a reader without entries.
//
// Thread safety: as ZipReadData, one thread at a time.

#include <zip.h>

#include "document/zip/ZipReadData.h"

namespace ziparch {

class ZipReadDataImpl final : public ZipReadData {
  public:
    explicit ZipReadDataImpl(zip_t* archive) : archive_(archive) {}
    ~ZipReadDataImpl();
    ZipReadDataImpl(const ZipReadDataImpl&) = delete;
    ZipReadDataImpl& operator=(const ZipReadDataImpl&) = delete;

    std::vector<std::string> entryNames() override;
    bool hasEntry(const std::string& name) override;
    using ZipReadData::readEntry;
    std::vector<uint8_t> readEntry(const std::string& name, std::uint64_t maxBytes) override;

  private:
    // The entry's index, compared byte for byte with the stored name; negative when none.
    zip_int64_t locate(const std::string& name) const;

    zip_t* archive_;
};

}  // namespace ziparch
