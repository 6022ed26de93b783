#pragma once
// A backing track's samples as the bytes of a RIFF WAVE file (16-bit PCM), for tracks that have
// no MP3 bytes to be stored with.
//
// Thread safety: reads the track only (its samples never change once set).

#include <cstdint>
#include <vector>

namespace marqo {

class PcmTrack;

// The whole file: "RIFF" header, a 16-byte "fmt " chunk (format 1, the track's channels and
// rate, 16 bits) and a "data" chunk of every sample. Throws std::length_error when the samples
// do not fit into a container entry.
std::vector<uint8_t> encodeWav16(const PcmTrack& track);

}  // namespace marqo
