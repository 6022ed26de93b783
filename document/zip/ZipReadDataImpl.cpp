#include "document/zip/ZipReadDataImpl.h"

#include <memory>

#include "document/zip/ZipExceptions.h"
#include "document/zip/ZipFileReading.h"
#include "document/zip/ZipLzmaEntry.h"

namespace ziparch {
namespace {

// The zip format's number for LZMA, which libzip does not decode.
constexpr zip_uint16_t kMethodLzma = 14;

// Reads a file through libzip, which checks the CRC-32 and the size when the stream reaches its
// end; the bytes are only good when exactly `size` arrive and the following read reports the end.
std::vector<uint8_t> readDecodedEntry(zip_t* archive, zip_uint64_t index, std::uint64_t size) {
    ZipFilePtr file(zip_fopen_index(archive, index, 0));
    if (!file) {
        const int code = zip_error_code_zip(zip_get_error(archive));
        if (code == ZIP_ER_COMPNOTSUPP || code == ZIP_ER_ENCRNOTSUPP) throw UnableToGetStream();
        throw CorruptEntry();
    }
    std::vector<uint8_t> out(size);
    // A read error, a CRC mismatch, or data that ends early.
    if (!readExactly(file.get(), out.data(), size)) throw CorruptEntry();
    uint8_t extra = 0;
    if (zip_fread(file.get(), &extra, 1) != 0) throw CorruptEntry();  // more data than declared, or bad CRC
    return out;
}

}  // namespace

std::shared_ptr<ZipReadData> ZipReadData::openFile(const std::string& path) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    return std::make_shared<ZipReadDataImpl>(archive);
}

std::shared_ptr<ZipReadData> ZipReadData::openMemory(const std::vector<uint8_t>& bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_t* archive = nullptr;
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source) {
        archive = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (!archive) zip_source_free(source);  // on success the archive owns the source
    }
    zip_error_fini(&error);
    return std::make_shared<ZipReadDataImpl>(archive);
}

ZipReadDataImpl::~ZipReadDataImpl() {
    if (archive_) zip_discard(archive_);
}

std::vector<std::string> ZipReadDataImpl::entryNames() {
    std::vector<std::string> names;
    if (!archive_) return names;
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        names.emplace_back(name ? name : "");
    }
    return names;
}

zip_int64_t ZipReadDataImpl::locate(const std::string& name) const {
    // A name with a NUL byte in it can name no entry (and would be cut short by libzip).
    if (!archive_ || name.find('\0') != std::string::npos) return -1;
    return zip_name_locate(archive_, name.c_str(), ZIP_FL_ENC_RAW);
}

bool ZipReadDataImpl::hasEntry(const std::string& name) {
    return locate(name) >= 0;
}

std::vector<uint8_t> ZipReadDataImpl::readEntry(const std::string& name, std::uint64_t maxBytes) {
    const zip_int64_t found = locate(name);
    if (found < 0) throw FileNotFound();
    const auto index = static_cast<zip_uint64_t>(found);

    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive_, index, ZIP_FL_ENC_RAW, &st) != 0) throw CorruptEntry();
    constexpr zip_uint64_t kNeeded =
        ZIP_STAT_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_ENCRYPTION_METHOD;
    if ((st.valid & kNeeded) != kNeeded) throw CorruptEntry();
    if (st.encryption_method != ZIP_EM_NONE) throw UnableToGetStream();
    const bool lzma = st.comp_method == kMethodLzma;
    if (!lzma && !zip_compression_method_supported(st.comp_method, 0)) throw UnableToGetStream();
    if (st.size > maxBytes) throw EntryTooLarge();

    if (lzma) return readLzmaEntry(archive_, index, st.size, st.crc);
    return readDecodedEntry(archive_, index, st.size);
}

}  // namespace ziparch
