#pragma once
// Decodes a whole MP3 file, held in memory, into a PcmTrack: interleaved signed 16-bit samples
// at the stream's own rate and channel count. ID3v2, ID3v1 and APE tags and the Xing/Info
// frame are skipped (the encoder's delay and padding that the Info frame names are dropped).
// The MP3 bytes are kept with the track so the document can store them again. The samples are
// sized once from the stream's length and written once, straight from the decoder.
//
// Thread safety: stateless; each call decodes with its own decoder on the caller's thread.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace marqo {

class PcmTrack;

class Mp3Loader {
  public:
    // Reads the file whole and decodes it; the track is named after the path. Null when the
    // file cannot be read, is larger than the limit, or does not decode.
    static std::shared_ptr<PcmTrack> loadFromFile(const std::filesystem::path& path);

    // Decodes the bytes of a whole MP3 file. Null on a decoder error, when no frame decodes,
    // or when the audio is longer than the sample limit.
    static std::shared_ptr<PcmTrack> loadFromMemory(const std::vector<uint8_t>& bytes);
    // The same, the track taking the bytes over instead of a copy when it is made (after a
    // failure they stay with the caller).
    static std::shared_ptr<PcmTrack> loadFromMemory(std::vector<uint8_t>&& bytes);
};

}  // namespace marqo
