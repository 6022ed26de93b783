// The bytes are written to one file per process (the loader reads containers by path) and
// loaded as a document, then read again as the library reads an entry: index and cover only.
// Every failure must be a std::exception; anything else escapes and ends the run.
//
// The zip layer refuses an entry whose CRC-32 does not match, so plain mutations of a stored
// entry's bytes would almost never reach the JSON, Guitar Pro, WAV, MP3 and image readers behind
// it. The custom mutator below mutates as libFuzzer does and then sets the CRC-32 of every stored
// (uncompressed) entry to that of its bytes, in its local header and its central directory
// record; the inputs it makes stay plain files that reproduce as they are.
#include "document/storage/DocumentLoader.h"
#include "engine/assets/AssetManager.h"
#include "foundation/base/Log.h"

#include <unistd.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// One folder per process for the container and a small asset folder; each run gets a fresh
// configuration over them, so documents recorded by earlier runs do not pile up in its library.
struct Setup {
    fs::path dir;
    fs::path file;
    std::shared_ptr<brisel::AssetManager> assets;

    Setup() {
        dir = fs::temp_directory_path() / ("sv_fuzz_svd_" + std::to_string(::getpid()));
        fs::create_directories(dir / "assets/config");
        std::ofstream(dir / "assets/config/app.json") << R"({"maxDocLibrarySize": 50})";
        file = dir / "fuzz.svd";
        assets = std::make_shared<brisel::AssetManager>((dir / "assets").wstring());
        marqo::setLogSink([](std::string_view) {});
    }
    ~Setup() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

uint32_t read16(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

uint32_t read32(const uint8_t* p) {
    return read16(p) | read16(p + 2) << 16;
}

void write32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Sets the CRC-32 of every stored entry found through a central directory record.
void fixStoredCrcs(uint8_t* data, size_t size) {
    constexpr size_t kCentralBytes = 46;
    constexpr size_t kLocalBytes = 30;
    for (size_t at = 0; at + kCentralBytes <= size; ++at) {
        uint8_t* central = data + at;
        if (std::memcmp(central, "PK\1\2", 4) != 0 || read16(central + 10) != 0) continue;
        const size_t local = read32(central + 42);
        if (local > size || size - local < kLocalBytes) continue;
        uint8_t* header = data + local;
        if (std::memcmp(header, "PK\3\4", 4) != 0) continue;
        const size_t begin = local + kLocalBytes + read16(header + 26) + read16(header + 28);
        const size_t length = read32(central + 20);
        if (begin > size || size - begin < length) continue;
        const uint32_t crc = uint32_t(crc32(0, data + begin, uInt(length)));
        write32(central + 16, crc);
        write32(header + 14, crc);
    }
}

}  // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int /*seed*/) {
    const size_t newSize = LLVMFuzzerMutate(data, size, maxSize);
    fixStoredCrcs(data, newSize);
    return newSize;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Setup& s = setup();
    {
        std::ofstream out(s.file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    try {
        marqo::Config config(s.assets, s.dir / "config.json");
        marqo::InProgressState progress;
        marqo::DocumentLoader loader;
        const auto document = loader.load(config, progress, s.file);
        if (!document) __builtin_trap();
    } catch (const std::exception&) {
    }
    try {
        nimbjson::json index;
        (void)marqo::DocumentLoader::readIndexAndCover(s.file, index);
    } catch (const std::exception&) {
    }
    return 0;
}
