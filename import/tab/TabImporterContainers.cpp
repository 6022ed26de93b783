// The ".gp" (zipped score) and ".gpx" (BCFS image) files: the container reader pulls out the
// score and reads it.

#include "foundation/base/Limits.h"
#include "import/gpdoc/GPContainerReader.h"
#include "import/gpdoc/GPExceptions.h"
#include "import/tab/TabImporter.h"

#include <fstream>
#include <string>

namespace marqo {

namespace {

// The whole file, as the readers load it: gpdoc::FileNotFound when it cannot be opened or read,
// gpdoc::CorruptFile above the size limit. The importer keeps these bytes in the document.
std::vector<char> loadTabFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw gpdoc::FileNotFound();
    const std::streamoff size = in.tellg();
    if (size < 0) throw gpdoc::FileNotFound();
    if (static_cast<uint64_t>(size) > limits::kGpMaxFileBytes) {
        throw gpdoc::CorruptFile("Guitar Pro file of " + std::to_string(size) +
                                 " bytes is above the size limit");
    }
    std::vector<char> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(bytes.data(), size)) throw gpdoc::FileNotFound();
    return bytes;
}

std::shared_ptr<gpdoc::GPDocument> readContainer(const std::vector<char>& data, TabImporter::FileKind kind) {
    gpdoc::GPContainerReader reader(data);
    return kind == TabImporter::FileKind::Gpx ? reader.readGpx() : reader.readGp7();
}

}  // namespace

std::shared_ptr<gpdoc::GPDocument> TabImporter::readContainerFile(const std::filesystem::path& path,
                                                                  FileKind kind, std::vector<char>& loaded) {
    loaded = loadTabFile(path);
    return readContainer(loaded, kind);
}

std::shared_ptr<Document> TabImporter::importGpBuffer(const std::vector<uint8_t>& bytes) {
    document_ = Document::create();
    song_ = readContainer(std::vector<char>(bytes.begin(), bytes.end()), FileKind::Gp);
    document_->tabFileType = tabFileTypeOf(FileKind::Gp);
    document_->tabFileData = bytes;
    convert();
    return std::move(document_);
}

std::shared_ptr<Document> TabImporter::importGpxBuffer(const std::vector<uint8_t>& bytes) {
    document_ = Document::create();
    song_ = readContainer(std::vector<char>(bytes.begin(), bytes.end()), FileKind::Gpx);
    document_->tabFileType = tabFileTypeOf(FileKind::Gpx);
    document_->tabFileData = bytes;
    convert();
    return std::move(document_);
}

}  // namespace marqo
