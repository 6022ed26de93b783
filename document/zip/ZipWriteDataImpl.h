#pragma once
// The zip writer over libzip. The archive is built in a memory buffer: entries are attached as
// sources over the caller's bytes (no copy) and deflated only when save closes the archive;
// save then writes the finished bytes durably to "<path>.tmp" (foundation/base/DurableFile.h),
// renames that over the target and flushes the folder.
//
// Thread safety: as ZipWriteData, one thread at a time.

#include <zip.h>

#include "document/zip/ZipWriteData.h"

namespace ziparch {

class ZipWriteDataImpl final : public ZipWriteData {
  public:
    ZipWriteDataImpl();
    ~ZipWriteDataImpl();
    ZipWriteDataImpl(const ZipWriteDataImpl&) = delete;
    ZipWriteDataImpl& operator=(const ZipWriteDataImpl&) = delete;

    void addTextEntry(const std::string& name, const std::string& text) override;
    void addBinaryEntry(const std::string& name, const std::vector<uint8_t>& bytes) override;
    void save(const std::string& path) override;

  private:
    void addEntry(const std::string& name, const void* data, size_t size);
    // Writes the finished archive from `output_` to `tmpPath`; false on any failure.
    bool writeArchiveTo(const std::string& tmpPath);

    zip_source_t* output_ = nullptr;  // the memory buffer the archive is written into
    zip_t* archive_ = nullptr;        // null once saved
    zip_uint64_t entryCount_ = 0;
};

}  // namespace ziparch
