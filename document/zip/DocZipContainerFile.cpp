/*
 * Forwards container operations to a zip reader or a zip writer. Each factory sets just one of the
 * two pointers, and every operation tests the one it needs before forwarding, so the choice of
 * factory decides which calls a handle accepts. When writing, entries are added first and save
 * comes last.
 */
#include "document/zip/DocZipContainerFile.h"

namespace marqo {

// Paths reach the zip layer as their UTF-8 bytes, the narrow file-name encoding here.
DocZipContainerFile DocZipContainerFile::forReading(const std::filesystem::path& path) {
    DocZipContainerFile file;
    file.reader_ = ziparch::ZipReadData::openFile(path.string());
    return file;
}

DocZipContainerFile DocZipContainerFile::forWriting() {
    DocZipContainerFile file;
    file.writer_ = ziparch::ZipWriteData::create();
    return file;
}

void DocZipContainerFile::addTextEntry(const std::string& name, const std::string& text) {
    if (!writer_) throw UnsupportedOperation();
    writer_->addTextEntry(name, text);
}

void DocZipContainerFile::addBinaryEntry(const std::string& name, const std::vector<uint8_t>& bytes) {
    if (!writer_) throw UnsupportedOperation();
    writer_->addBinaryEntry(name, bytes);
}

void DocZipContainerFile::save(const std::filesystem::path& path) {
    if (!writer_) throw UnsupportedOperation();
    writer_->save(path.string());
}

std::vector<uint8_t> DocZipContainerFile::readEntry(const std::string& name, std::uint64_t maxBytes) {
    if (!reader_) throw UnsupportedOperation();
    return reader_->readEntry(name, maxBytes);
}

bool DocZipContainerFile::hasEntry(const std::string& name) {
    // A handle made for writing throws here instead of answering false, even for an entry just
    // added to it.
    if (!reader_) throw UnsupportedOperation();
    return reader_->hasEntry(name);
}

}  // namespace marqo
