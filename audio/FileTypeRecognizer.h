#pragma once
// Decides a backing-track file's kind from its first 128 bytes, trying the rule of the file's
// own extension first and then the others.
//
// Thread safety: stateless; may be called from any thread.

#include <array>
#include <cstdint>
#include <filesystem>

namespace marqo {

class FileTypeRecognizer {
  public:
    enum class FileType : int32_t { Unrecognised = 0, Wav = 1, Mp3 = 2 };

    // Bytes of the file's start that the rules look at.
    static constexpr size_t kHeadBytes = 128;
    using Head = std::array<uint8_t, kHeadBytes>;

    // Unrecognised when the file cannot be opened or no rule matches.
    static FileType check(const std::filesystem::path& path);

    // The rules applied to a file's first bytes (zero beyond a short file's end); `extension`
    // is lower-case with its dot.
    static FileType checkHead(const std::string& extension, const Head& head);

    // Whether the bytes begin with an MPEG audio frame header (sync, valid version, layer,
    // bit-rate, sampling-rate and emphasis fields).
    static bool isMpegFrameHeader(const uint8_t* bytes);
};

}  // namespace marqo
