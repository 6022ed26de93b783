#pragma once
// The one place where covers are made: from an image file the user picks, from the bytes of a
// container's cover entry with the type text and name its index gives, and from the attached
// picture of a backing track's ID3v2 tag. Every cover is checked by decoding it once (the
// bitmap is dropped at once); bytes that do not decode as the claimed type give no cover.
// Failure is always an empty pointer, never an exception.
//
// Thread safety: stateless; the operations may run on any thread at once.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/model/CoverImg.h"

namespace marqo {

class CoverImgLoader {
  public:
    // The picture of an MP3 tag is named by its type.
    static constexpr const char* kMp3JpegName = "cover.jpg";
    static constexpr const char* kMp3PngName = "cover.png";

    // An image file: ".png" as PNG, ".jpg" or ".jpeg" as JPEG (extensions compared exactly, with
    // case). The cover is named after the file (its last path component). A file larger than a
    // container may hold as a cover gives none.
    static std::shared_ptr<CoverImg> fromFile(const std::filesystem::path& path);
    // Stored bytes with their type text, "png" or "jpeg" (exactly).
    static std::shared_ptr<CoverImg> fromBytes(const std::vector<uint8_t>& bytes, const std::string& type,
                                               const std::string& name);
    // The first attached picture of the MP3's ID3v2 tag, when its MIME type is exactly
    // "image/jpeg" or "image/png".
    static std::shared_ptr<CoverImg> fromMp3Tag(const std::vector<uint8_t>& mp3Bytes);

    static bool isValidPng(const std::vector<uint8_t>& bytes);
    static bool isValidJpeg(const std::vector<uint8_t>& bytes);
};

}  // namespace marqo
