#pragma once
// Turns a backing-track file, or the MP3 bytes kept in a document, into a PcmTrack. Failure is
// always a null result, never an exception.
//
// Thread safety: stateless; loading runs on the caller's thread.

#include "audio/FileTypeRecognizer.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace marqo {

class PcmTrack;

class AudioLoader {
  public:
    // WAV or MP3 by the file's kind (see FileTypeRecognizer); null otherwise.
    static std::shared_ptr<PcmTrack> loadFromFile(const std::filesystem::path& path);

    // MP3 bytes only; WAV bytes are never decoded from memory.
    static std::shared_ptr<PcmTrack> loadFromMemory(FileTypeRecognizer::FileType kind,
                                                    const std::vector<uint8_t>& bytes);
    // The same, the track taking the bytes over instead of a copy when it is made (after a
    // failure they stay with the caller).
    static std::shared_ptr<PcmTrack> loadFromMemory(FileTypeRecognizer::FileType kind,
                                                    std::vector<uint8_t>&& bytes);
};

}  // namespace marqo
