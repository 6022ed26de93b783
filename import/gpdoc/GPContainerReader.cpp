/*
 * Extracts the score's bytes from either container into a new buffer, which the matching read
 * method passes to GPXmlReader. The GPX path decompresses if needed, then looks the score up in
 * the sector table; the zip path reads one archive entry. Extraction leaves data_ unchanged.
 */
#include "import/gpdoc/GPContainerReader.h"

#include <cstring>

#include "document/zip/ZipReadData.h"
#include "foundation/base/Limits.h"
#include "import/gpdoc/GPByteReader.h"
#include "import/gpdoc/GPContainerReaderBcfs.h"
#include "import/gpdoc/GPContainerReaderBcfz.h"
#include "import/gpdoc/GPExceptions.h"
#include "import/gpdoc/GPXmlReader.h"

namespace gpdoc {

GPContainerReader::GPContainerReader(const std::vector<char>& data) : data_(data) {}

GPContainerReader::GPContainerReader(const std::filesystem::path& path)
    : owned_(loadGpFile(path)), data_(owned_) {}

std::vector<char> GPContainerReader::gpxScore() const {
    // The magic counts only when the data holds at least 5 bytes.
    const char* magic = data_.size() >= 5 ? data_.data() : "    ";
    // Declared outside the branch because `image` only points into it and is still used after the
    // branch ends.
    std::vector<char> decompressed;
    std::span<const char> image;
    // Exactly "BCFZ" with nothing after it fails the size test, gets the blank magic and ends in
    // UnrecognizedFileFormat from the extraction.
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
    // The archive is opened over this local copy, which stays alive until the entry has been read.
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
