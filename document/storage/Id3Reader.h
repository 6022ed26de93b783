#pragma once
// A small reader of the ID3v2 tag at the start of an MP3 file, just enough to find the first
// attached picture ("APIC" frame). ID3v2.3 and ID3v2.4 are read; other versions give no tag.
//
// The bytes are hostile: every size is unsigned and checked against the bytes that hold it,
// the walk over the frames always moves forward by at least one frame header, and nothing is
// read past the end of the data, the tag, the frames area or a frame.
//
// Thread safety: the functions keep no state and may run on any thread at once.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace marqo {

struct Id3TagHeader {
    char identifier[3] = {};
    uint8_t majorVersion = 0;
    uint8_t revision = 0;
    // Bit 6 (0x40): an extended header follows; the other bits are kept, not acted on.
    uint8_t flags = 0;
    // Bytes after the 10-byte header: extended header, frames and padding (syncsafe in the file).
    uint32_t tagSize = 0;
    // Bytes skipped for the extended header before the frames; 0 without one.
    uint64_t extendedHeaderLength = 0;
};

struct Id3Frame {
    // Four ASCII characters such as "APIC".
    std::string identifier;
    // Plain big-endian in ID3v2.3, syncsafe in ID3v2.4.
    uint32_t dataSize = 0;
    uint8_t flags[2] = {};
    std::vector<uint8_t> data;
};

struct Id3Tag {
    Id3TagHeader header;
    // A copy of the frames area (from after the extended header to the end of the tag).
    std::vector<uint8_t> frameBytes;
    // The frames in file order, up to padding, the first frame that does not fit or
    // limits::kId3MaxFrames frames.
    std::vector<Id3Frame> frames;
};

struct Id3Picture {
    // 0 ISO-8859-1, 1 UTF-16 with byte-order mark, 2 UTF-16 big-endian, 3 UTF-8.
    uint8_t textEncoding = 0;
    // At most kMaxMimeTypeChars characters of the stored MIME type.
    std::string mimeType;
    uint8_t pictureType = 0;
    // Where the description starts in the frame's data.
    size_t descriptionOffset = 0;
    std::vector<uint8_t> pictureData;

    static constexpr size_t kMaxMimeTypeChars = 29;
};

// The tag at the start of `data`, or nothing when the data do not start with a whole ID3v2.3 or
// ID3v2.4 tag.
std::optional<Id3Tag> id3ReadTag(const uint8_t* data, size_t length);
// The first frame of the tag whose identifier is "APIC", or nothing (also for no tag).
const Id3Frame* id3FindApicFrame(const std::optional<Id3Tag>& tag);
// The picture of an APIC frame, or nothing (also for no frame, or a frame too short for one of
// its fields).
std::optional<Id3Picture> id3ParseApicFrame(const Id3Frame* frame);

}  // namespace marqo
