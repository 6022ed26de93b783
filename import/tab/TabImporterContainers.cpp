// The ".gp" and ".gpx" readers.

#include "import/tab/TabImporter.h"

namespace marqo {

std::shared_ptr<gpdoc::GPDocument> TabImporter::readContainerFile(const std::filesystem::path&, FileKind,
                                                                  std::vector<char>&) {
    return nullptr;
}

std::shared_ptr<Document> TabImporter::importGpBuffer(const std::vector<uint8_t>&) {
    return nullptr;
}

std::shared_ptr<Document> TabImporter::importGpxBuffer(const std::vector<uint8_t>&) {
    return nullptr;
}

}  // namespace marqo
