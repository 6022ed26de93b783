#include "import/gpdoc/GPContainerReader.h"

#include <cstring>
#include <fstream>

#include "document/zip/ZipReadData.h"
#include "foundation/base/Limits.h"
#include "import/gpdoc/GPContainerReaderBcfs.h"
#include "import/gpdoc/GPContainerReaderBcfz.h"
#include "import/gpdoc/GPExceptions.h"
#include "import/gpdoc/GPXmlReader.h"

namespace gpdoc {
namespace {

std::vector<char> loadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FileNotFound();
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) throw FileNotFound();
    if (static_cast<std::uint64_t>(size) > marqo::limits::kGpMaxFileBytes)
        throw CorruptFile("file larger than the limit");
    in.seekg(0, std::ios::beg);
    std::vector<char> bytes(static_cast<std::size_t>(size));
    if (!in.read(bytes.data(), size)) throw FileNotFound();
    return bytes;
}

}  // namespace

GPContainerReader::GPContainerReader(const std::vector<char>& data) : data_(data) {}

GPContainerReader::GPContainerReader(const std::filesystem::path& path)
    : owned_(loadFile(path)), data_(owned_) {}

std::vector<char> GPContainerReader::gpxScore() const {
    // The magic counts only when the data holds at least 5 bytes.
    const char* magic = data_.size() >= 5 ? data_.data() : "    ";
    std::vector<char> decompressed;
    std::span<const char> image;
    if (std::memcmp(magic, "BCFZ", 4) == 0) {
        decompressed = decompressBcfz(data_, marqo::limits::kGpxMaxImageBytes);
        image = decompressed;
    } else if (std::memcmp(magic, "BCFS", 4) == 0) {
        image = data_;
    }
    // Anything else: an empty image, hence no table and no score.
    return extractBcfsFile(image, readBcfsTable(image), "score.gpif");
}

std::vector<char> GPContainerReader::gp7Score() const {
    const std::vector<uint8_t> bytes(data_.begin(), data_.end());
    auto archive = ziparch::ZipReadData::openMemory(bytes);
    const std::vector<uint8_t> score =
        archive->readEntry("Content/score.gpif", marqo::limits::kZipMaxScoreEntryBytes);
    return {score.begin(), score.end()};
}

std::shared_ptr<GPDocument> GPContainerReader::readGpx() {
    const std::vector<char> score = gpxScore();
    return GPXmlReader(score).read();
}

std::shared_ptr<GPDocument> GPContainerReader::readGp7() {
    const std::vector<char> score = gp7Score();
    return GPXmlReader(score).read();
}

}  // namespace gpdoc
