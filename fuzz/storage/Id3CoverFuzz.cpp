#include "document/storage/CoverImgLoader.h"
#include "document/storage/Id3Reader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The reader's own steps, checked against what they promise ...
    const std::optional<marqo::Id3Tag> tag = marqo::id3ReadTag(data, size);
    if (tag) {
        if (tag->frameBytes.size() > size) __builtin_trap();
        size_t total = 0;
        for (const marqo::Id3Frame& frame : tag->frames) {
            if (frame.data.size() != frame.dataSize) __builtin_trap();
            total += 10 + frame.data.size();
        }
        if (total > tag->frameBytes.size()) __builtin_trap();
    }
    const std::optional<marqo::Id3Picture> picture = marqo::id3ParseApicFrame(marqo::id3FindApicFrame(tag));
    if (picture && picture->mimeType.size() > marqo::Id3Picture::kMaxMimeTypeChars) __builtin_trap();
    // ... and the cover made from them, as the document loader asks for it.
    const std::vector<uint8_t> bytes(data, data + size);
    const auto cover = marqo::CoverImgLoader::fromMp3Tag(bytes);
    if (cover && cover->data.empty()) __builtin_trap();
    return 0;
}
