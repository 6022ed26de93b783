#include "document/zip/ZipWriteDataImpl.h"

#include <array>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string_view>

#include "foundation/base/DurableFile.h"

namespace ziparch {
namespace {

// Compression level of every entry: zlib's default.
constexpr zip_uint32_t kDeflateLevel = 6;

// An archive without entries: the end-of-central-directory record alone. libzip removes an
// archive that has no entries instead of writing one.
constexpr std::array<uint8_t, 22> kEmptyArchive = {'P', 'K', 5, 6};

[[noreturn]] void failSave() {
    throw std::runtime_error("cannot save zip file");
}

}  // namespace

std::shared_ptr<ZipWriteData> ZipWriteData::create() {
    return std::make_shared<ZipWriteDataImpl>();
}

ZipWriteDataImpl::ZipWriteDataImpl() {
    zip_error_t error;
    zip_error_init(&error);
    output_ = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (output_) {
        archive_ = zip_open_from_source(output_, ZIP_TRUNCATE, &error);
        if (archive_) {
            zip_source_keep(output_);  // the archive holds one reference, this writer the other
        } else {
            zip_source_free(output_);
            output_ = nullptr;
        }
    }
    zip_error_fini(&error);
    if (!archive_) throw std::bad_alloc();
}

ZipWriteDataImpl::~ZipWriteDataImpl() {
    if (archive_) zip_discard(archive_);
    if (output_) zip_source_free(output_);
}

void ZipWriteDataImpl::addTextEntry(const std::string& name, const std::string& text) {
    addEntry(name, text.data(), text.size());
}

void ZipWriteDataImpl::addBinaryEntry(const std::string& name, const std::vector<uint8_t>& bytes) {
    addEntry(name, bytes.data(), bytes.size());
}

void ZipWriteDataImpl::addEntry(const std::string& name, const void* data, size_t size) {
    if (!archive_) throw std::logic_error("zip archive already saved");
    zip_source_t* source = zip_source_buffer(archive_, size ? data : nullptr, size, 0);
    if (!source) throw std::bad_alloc();
    const zip_int64_t index = zip_file_add(archive_, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        throw std::invalid_argument("zip entry name refused or already present");
    }
    if (zip_set_file_compression(archive_, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, kDeflateLevel) !=
        0) {
        throw std::runtime_error("deflate not available");
    }
    ++entryCount_;
}

void ZipWriteDataImpl::save(const std::string& path) {
    if (!archive_) throw std::logic_error("zip archive already saved");
    zip_t* archive = archive_;
    archive_ = nullptr;
    // Every deferred entry is read from the caller's bytes and deflated now.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        failSave();
    }

    const std::string tmpPath = path + ".tmp";
    if (!writeArchiveTo(tmpPath)) {
        std::error_code ignored;
        std::filesystem::remove(tmpPath, ignored);
        failSave();
    }
    // rename() replaces the target in one step: a reader sees the old file or the new one. The
    // folder is flushed after it, or a power cut soon after the save could undo the rename.
    std::error_code error;
    std::filesystem::rename(tmpPath, path, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(tmpPath, ignored);
        failSave();
    }
    marqo::syncFolder(std::filesystem::path(path).parent_path());
}

bool ZipWriteDataImpl::writeArchiveTo(const std::string& tmpPath) {
    marqo::DurableFile file(tmpPath);
    if (entryCount_ == 0) {
        file.write(
            std::string_view(reinterpret_cast<const char*>(kEmptyArchive.data()), kEmptyArchive.size()));
    } else if (zip_source_open(output_) == 0) {
        std::array<char, 64 * 1024> chunk{};
        for (;;) {
            const zip_int64_t n = zip_source_read(output_, chunk.data(), chunk.size());
            if (n < 0) {
                zip_source_close(output_);
                return false;
            }
            if (n == 0 || !file.write(std::string_view(chunk.data(), static_cast<size_t>(n)))) break;
        }
        zip_source_close(output_);
    } else {
        return false;
    }
    return file.finish();
}

}  // namespace ziparch
