/*
 * Reads one asset through a binary ifstream whose position `read` and `readAll` share, so
 * `readAll` returns what earlier reads left.
 */
#include "engine/assets/Asset.h"

#include "engine/assets/Exceptions.h"
#include "foundation/base/TextConversion.h"

namespace brisel {

Win32Asset::Win32Asset(const std::filesystem::path& path, size_t size)
    : stream_(path, std::ios::binary), path_(path), size_(size) {
    if (!stream_) throw FileNotFound(marqo::fromUtf8(path.u8string()));
}

size_t Win32Asset::read(char* buffer, size_t n) {
    if (n == 0 || !stream_) return 0;
    stream_.read(buffer, static_cast<std::streamsize>(n));
    return static_cast<size_t>(stream_.gcount());
}

std::string Win32Asset::readAll() {
    std::string content;
    if (!stream_) return content;
    content.reserve(size_);
    char chunk[16384];
    // The last partial chunk fails the read but is still counted: 20000 bytes arrive as 16384,
    // then 3616 through the gcount test.
    while (stream_.read(chunk, sizeof chunk) || stream_.gcount() > 0) {
        content.append(chunk, static_cast<size_t>(stream_.gcount()));
    }
    return content;
}

}  // namespace brisel
