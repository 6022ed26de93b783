#include "audio/FileTypeRecognizer.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>

namespace marqo {
namespace {

using FileType = FileTypeRecognizer::FileType;
using Head = FileTypeRecognizer::Head;

FileType wavRule(const Head& head) {
    return std::memcmp(head.data(), "RIFF", 4) == 0 && std::memcmp(head.data() + 8, "WAVE", 4) == 0
               ? FileType::Wav
               : FileType::Unrecognised;
}

// An ID3v2 tag at the start, or (an MP3 written without a tag) an MPEG audio frame header.
FileType mp3Rule(const Head& head) {
    if (std::memcmp(head.data(), "ID3", 3) == 0) return FileType::Mp3;
    return FileTypeRecognizer::isMpegFrameHeader(head.data()) ? FileType::Mp3 : FileType::Unrecognised;
}

struct Rule {
    const char* extension;
    FileType (*test)(const Head&);
};

constexpr Rule kRules[] = {{".wav", wavRule}, {".mp3", mp3Rule}};

std::string lowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

bool FileTypeRecognizer::isMpegFrameHeader(const uint8_t* b) {
    if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0) return false;  // 11 sync bits
    if (((b[1] >> 3) & 3) == 1) return false;                 // version 01 is reserved
    if (((b[1] >> 1) & 3) == 0) return false;                 // layer 00 is reserved
    if ((b[2] >> 4) == 15) return false;                      // bit-rate index 1111 is invalid
    if (((b[2] >> 2) & 3) == 3) return false;                 // sampling-rate index 11 is reserved
    if ((b[3] & 3) == 2) return false;                        // emphasis 10 is reserved
    return true;
}

FileTypeRecognizer::FileType FileTypeRecognizer::checkHead(const std::string& extension, const Head& head) {
    // The rules of the file's own extension first, then the others, each in table order.
    for (const Rule& rule : kRules) {
        if (extension != rule.extension) continue;
        if (FileType answer = rule.test(head); answer != FileType::Unrecognised) return answer;
    }
    for (const Rule& rule : kRules) {
        if (extension == rule.extension) continue;
        if (FileType answer = rule.test(head); answer != FileType::Unrecognised) return answer;
    }
    return FileType::Unrecognised;
}

FileTypeRecognizer::FileType FileTypeRecognizer::check(const std::filesystem::path& path) {
    const std::string extension = lowerAscii(path.extension().string());
    // Only a regular file: opening a named pipe would wait for a writer.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return FileType::Unrecognised;
    Head head{};
    std::ifstream file(path, std::ios::binary);
    if (!file) return FileType::Unrecognised;
    file.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    return checkHead(extension, head);
}

}  // namespace marqo
