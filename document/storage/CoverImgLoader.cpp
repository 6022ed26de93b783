/*
 * Turns image bytes from three sources into covers through the same gates: a size limit first,
 * then the claimed type, then a trial decode. Testing the size first spares an oversized picture
 * the decoding. The claimed type picks the decoder and is not corrected from the content, so PNG
 * data in "a.jpg" goes to the JPEG decoder only.
 */
#include "document/storage/CoverImgLoader.h"

#include <fstream>

#include "document/storage/Id3Reader.h"
#include "engine/image/GenericBitmap.h"
#include "foundation/base/Limits.h"

namespace marqo {
namespace {

// A cover is kept in a container entry that the loader reads back only up to this size, so a
// larger picture would be saved but lost on the next load.
bool fitsContainer(size_t bytes) {
    return bytes <= limits::kZipMaxImageEntryBytes;
}

}  // namespace

std::shared_ptr<CoverImg> CoverImgLoader::fromFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    // tellg gives -1 on failure, which must be caught before the cast to an unsigned size; the
    // limit also bounds the allocation below.
    if (end < 0 || !fitsContainer(uint64_t(end))) return {};
    in.seekg(0, std::ios::beg);
    std::vector<uint8_t> bytes(static_cast<size_t>(end));
    // An empty file skips the read and is left to the decode check; a short read gives no cover.
    if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size())))
        return {};

    const std::string extension = path.extension().string();
    const std::string name = path.filename().string();
    if (extension == ".png") {
        if (isValidPng(bytes)) return CoverImg::create(std::move(bytes), name, CoverImg::kPng);
        return {};
    }
    if ((extension == ".jpg" || extension == ".jpeg") && isValidJpeg(bytes)) {
        return CoverImg::create(std::move(bytes), name, CoverImg::kJpeg);
    }
    return {};
}

std::shared_ptr<CoverImg> CoverImgLoader::fromBytes(const std::vector<uint8_t>& bytes,
                                                    const std::string& type, const std::string& name) {
    if (!fitsContainer(bytes.size())) return {};
    if (type == "png" && isValidPng(bytes)) return CoverImg::create(bytes, name, CoverImg::kPng);
    if (type == "jpeg" && isValidJpeg(bytes)) return CoverImg::create(bytes, name, CoverImg::kJpeg);
    return {};
}

std::shared_ptr<CoverImg> CoverImgLoader::fromMp3Tag(const std::vector<uint8_t>& mp3Bytes) {
    const std::optional<Id3Tag> tag = id3ReadTag(mp3Bytes.data(), mp3Bytes.size());
    // A missing tag is not tested on its own: the empty optional is passed along, and only the
    // resulting picture is checked.
    std::optional<Id3Picture> picture = id3ParseApicFrame(id3FindApicFrame(tag));
    if (!picture || !fitsContainer(picture->pictureData.size())) return {};
    // Only the picture data is moved out; mimeType is a separate member and stays readable for the
    // checks below.
    std::vector<uint8_t> bytes = std::move(picture->pictureData);
    if (picture->mimeType == "image/jpeg") {
        if (isValidJpeg(bytes)) return CoverImg::create(std::move(bytes), kMp3JpegName, CoverImg::kJpeg);
        return {};
    }
    if (picture->mimeType == "image/png" && isValidPng(bytes)) {
        return CoverImg::create(std::move(bytes), kMp3PngName, CoverImg::kPng);
    }
    return {};
}

bool CoverImgLoader::isValidPng(const std::vector<uint8_t>& bytes) {
    // The decoded bitmap is a temporary, freed when this statement ends.
    return GenericBitmap::loadPng(bytes) != nullptr;
}

bool CoverImgLoader::isValidJpeg(const std::vector<uint8_t>& bytes) {
    return GenericBitmap::loadJpeg(bytes) != nullptr;
}

}  // namespace marqo
