// The ".gp" (zipped score) and ".gpx" (BCFS image) files: the container reader pulls out the
// score and reads it.

#include "import/gpdoc/GPByteReader.h"
#include "import/gpdoc/GPContainerReader.h"
#include "import/gpdoc/GPExceptions.h"
#include "import/tab/TabImporter.h"

#include <string>

namespace marqo {

namespace {

// Every kind other than Gpx goes to the ".gp" reader, so Binary and None must be ruled out before
// the call.
std::shared_ptr<gpdoc::GPDocument> readContainer(const std::vector<char>& data, TabImporter::FileKind kind) {
    gpdoc::GPContainerReader reader(data);
    return kind == TabImporter::FileKind::Gpx ? reader.readGpx() : reader.readGp7();
}

}  // namespace

// `loaded` is an output: it is replaced by the file's bytes before parsing starts, so it holds
// them even when the reader throws.
std::shared_ptr<gpdoc::GPDocument> TabImporter::readContainerFile(const std::filesystem::path& path,
                                                                  FileKind kind, std::vector<char>& loaded) {
    loaded = gpdoc::loadGpFile(path);  // kept in the document
    return readContainer(loaded, kind);
}

// The kind is fixed here instead of being taken from an extension. The reader gets its own char
// copy, and the document stores the bytes as passed.
std::shared_ptr<Document> TabImporter::importGpBuffer(const std::vector<uint8_t>& bytes) {
    document_ = Document::create();
    song_ = readContainer(std::vector<char>(bytes.begin(), bytes.end()), FileKind::Gp);
    document_->tabFileType = tabFileTypeOf(FileKind::Gp);
    document_->tabFileData = bytes;
    convert();
    return std::move(document_);
}

// Type and bytes are set before convert(), which finishes the document for sharing as its last
// step.
std::shared_ptr<Document> TabImporter::importGpxBuffer(const std::vector<uint8_t>& bytes) {
    document_ = Document::create();
    song_ = readContainer(std::vector<char>(bytes.begin(), bytes.end()), FileKind::Gpx);
    document_->tabFileType = tabFileTypeOf(FileKind::Gpx);
    document_->tabFileData = bytes;
    convert();
    return std::move(document_);
}

}  // namespace marqo
