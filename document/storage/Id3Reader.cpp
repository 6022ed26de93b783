#include "document/storage/Id3Reader.h"

#include <algorithm>
#include <cstring>

#include "foundation/base/Limits.h"

namespace marqo {
namespace {

constexpr size_t kTagHeaderBytes = 10;
constexpr size_t kFrameHeaderBytes = 10;
constexpr uint8_t kExtendedHeaderFlag = 0x40;

// Four bytes, most significant first, each shifted by 21, 14, 7 and 0 bits and combined. The
// bytes are taken whole, as stored; the result stays below 2^29.
uint32_t readSyncsafe(const uint8_t* p) {
    return (uint32_t(p[0]) << 21) | (uint32_t(p[1]) << 14) | (uint32_t(p[2]) << 7) | uint32_t(p[3]);
}

uint32_t readBigEndian(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The frame at `offset` of the frames area, or nothing at padding or when its header or data
// would reach past the area's end.
std::optional<Id3Frame> readFrame(const std::vector<uint8_t>& area, size_t offset, uint8_t majorVersion) {
    if (area.size() - offset < kFrameHeaderBytes) return std::nullopt;
    const uint8_t* p = area.data() + offset;
    if (p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0) return std::nullopt;  // padding
    Id3Frame frame;
    frame.identifier.assign(reinterpret_cast<const char*>(p), 4);
    // Frame sizes are plain in ID3v2.3 and syncsafe from ID3v2.4 on.
    frame.dataSize = majorVersion == 3 ? readBigEndian(p + 4) : readSyncsafe(p + 4);
    frame.flags[0] = p[8];
    frame.flags[1] = p[9];
    if (area.size() - offset - kFrameHeaderBytes < frame.dataSize) return std::nullopt;
    const uint8_t* data = p + kFrameHeaderBytes;
    frame.data.assign(data, data + frame.dataSize);
    return frame;
}

}  // namespace

std::optional<Id3Tag> id3ReadTag(const uint8_t* data, size_t length) {
    if (!data || length < kTagHeaderBytes || std::memcmp(data, "ID3", 3) != 0) return std::nullopt;

    Id3Tag tag;
    Id3TagHeader& header = tag.header;
    std::memcpy(header.identifier, data, 3);
    header.majorVersion = data[3];
    header.revision = data[4];
    header.flags = data[5];
    header.tagSize = readSyncsafe(data + 6);
    if (header.majorVersion != 3 && header.majorVersion != 4) return std::nullopt;
    // The whole tag must be present.
    if (length - kTagHeaderBytes < header.tagSize) return std::nullopt;

    if (header.flags & kExtendedHeaderFlag) {
        // The extended header's own size field must lie inside the tag.
        if (header.tagSize < 4) return std::nullopt;
        const uint8_t* ext = data + kTagHeaderBytes;
        // ID3v2.3 counts the bytes after the size field; ID3v2.4 counts the whole extended
        // header in a syncsafe number.
        header.extendedHeaderLength =
            header.majorVersion == 3 ? uint64_t(4) + readBigEndian(ext) : uint64_t(readSyncsafe(ext));
        if (header.extendedHeaderLength > header.tagSize) return std::nullopt;
    }

    const uint8_t* areaBegin = data + kTagHeaderBytes + header.extendedHeaderLength;
    const uint8_t* areaEnd = data + kTagHeaderBytes + header.tagSize;
    tag.frameBytes.assign(areaBegin, areaEnd);

    // Every step moves on by a frame header and its data, so the walk always ends. A frame may
    // be a bare 10-byte header, and each kept one costs several times that: the count is capped.
    size_t offset = 0;
    while (offset < tag.frameBytes.size() && tag.frames.size() < limits::kId3MaxFrames) {
        std::optional<Id3Frame> frame = readFrame(tag.frameBytes, offset, header.majorVersion);
        if (!frame) break;
        offset += kFrameHeaderBytes + frame->dataSize;
        tag.frames.push_back(std::move(*frame));
    }
    return tag;
}

const Id3Frame* id3FindApicFrame(const std::optional<Id3Tag>& tag) {
    if (!tag) return nullptr;
    for (const Id3Frame& frame : tag->frames) {
        if (frame.identifier == "APIC") return &frame;
    }
    return nullptr;
}

std::optional<Id3Picture> id3ParseApicFrame(const Id3Frame* frame) {
    if (!frame) return std::nullopt;
    const std::vector<uint8_t>& data = frame->data;
    const size_t size = data.size();
    if (size < 1) return std::nullopt;

    Id3Picture picture;
    picture.textEncoding = data[0];

    // MIME type: up to its zero byte; only the first characters are kept.
    size_t pos = 1;
    while (pos < size && data[pos] != 0) {
        if (picture.mimeType.size() < Id3Picture::kMaxMimeTypeChars)
            picture.mimeType.push_back(char(data[pos]));
        ++pos;
    }
    if (pos >= size) return std::nullopt;  // no terminator
    ++pos;

    if (pos >= size) return std::nullopt;  // no picture type
    picture.pictureType = data[pos++];

    // Description: ended by a zero 16-bit unit for the UTF-16 encodings (checked every two bytes
    // from its start), by a zero byte otherwise; skipped with its terminator.
    picture.descriptionOffset = pos;
    if (picture.textEncoding == 1 || picture.textEncoding == 2) {
        for (;;) {
            if (size - pos < 2) return std::nullopt;
            const bool end = data[pos] == 0 && data[pos + 1] == 0;
            pos += 2;
            if (end) break;
        }
    } else {
        for (;;) {
            if (pos >= size) return std::nullopt;
            if (data[pos++] == 0) break;
        }
    }

    picture.pictureData.assign(data.begin() + std::ptrdiff_t(pos), data.end());
    return picture;
}

}  // namespace marqo
