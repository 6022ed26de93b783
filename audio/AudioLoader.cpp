/*
 * Picks the decoder for a backing track by its kind: files go to the WAV or MP3 reader, bytes in
 * memory to the MP3 reader alone.
 */
#include "audio/AudioLoader.h"

#include "audio/Mp3Loader.h"
#include "audio/WavReader.h"
#include "document/model/PcmTrack.h"

namespace marqo {

std::shared_ptr<PcmTrack> AudioLoader::loadFromFile(const std::filesystem::path& path) {
    switch (FileTypeRecognizer::check(path)) {
        case FileTypeRecognizer::FileType::Wav:
            return WavReader::read(path);
        case FileTypeRecognizer::FileType::Mp3:
            return Mp3Loader::loadFromFile(path);
        case FileTypeRecognizer::FileType::Unrecognised:
            // Leaves the switch for the null result below.
            break;
    }
    return nullptr;
}

std::shared_ptr<PcmTrack> AudioLoader::loadFromMemory(FileTypeRecognizer::FileType kind,
                                                      const std::vector<uint8_t>& bytes) {
    if (kind != FileTypeRecognizer::FileType::Mp3) return nullptr;
    return Mp3Loader::loadFromMemory(bytes);
}

std::shared_ptr<PcmTrack> AudioLoader::loadFromMemory(FileTypeRecognizer::FileType kind,
                                                      std::vector<uint8_t>&& bytes) {
    if (kind != FileTypeRecognizer::FileType::Mp3) return nullptr;
    // A named rvalue reference is itself an lvalue, so without std::move the bytes would be passed
    // on as one to copy.
    return Mp3Loader::loadFromMemory(std::move(bytes));
}

}  // namespace marqo
