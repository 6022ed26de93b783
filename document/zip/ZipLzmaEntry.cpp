#include "document/zip/ZipLzmaEntry.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

#include "document/zip/ZipExceptions.h"
#include "document/zip/ZipFileReading.h"
#include "foundation/base/Limits.h"

namespace ziparch {
namespace {

struct LzmaStreamEnd {
    void operator()(lzma_stream* s) const { lzma_end(s); }
};

}  // namespace

std::vector<uint8_t> readLzmaEntry(zip_t* archive, zip_uint64_t index, std::uint64_t uncompressedSize,
                                   std::uint32_t crc) {
    ZipFilePtr file(zip_fopen_index(archive, index, ZIP_FL_COMPRESSED));
    if (!file) throw CorruptEntry();

    // The zip form of LZMA: 2 bytes of the compressor's version, 2 bytes (little-endian) giving
    // the size of the properties that follow (5: the lc/lp/pb byte and the dictionary size),
    // then the raw LZMA stream.
    std::array<uint8_t, 4> header{};
    if (!readExactly(file.get(), header.data(), header.size())) throw CorruptEntry();
    const unsigned propsSize = header[2] | (header[3] << 8);
    if (propsSize != 5) throw CorruptEntry();
    std::array<uint8_t, 5> props{};
    if (!readExactly(file.get(), props.data(), props.size())) throw CorruptEntry();

    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_properties_decode(&filters[0], nullptr, props.data(), props.size()) != LZMA_OK) {
        throw CorruptEntry();
    }
    std::unique_ptr<lzma_options_lzma, decltype(&std::free)> options(
        static_cast<lzma_options_lzma*>(filters[0].options), &std::free);
    // The size comes from the central directory; the stream may still end with a marker.
    filters[0].id = LZMA_FILTER_LZMA1EXT;
    options->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    options->ext_size_low = static_cast<uint32_t>(uncompressedSize);
    options->ext_size_high = static_cast<uint32_t>(uncompressedSize >> 32);
    // A distance can never reach back past the start of the output, so a dictionary larger than
    // the entry is never used; capping it keeps a hostile header from reserving gigabytes. A
    // header may ask for less than the decoder's smallest dictionary, which it raises itself.
    options->dict_size = static_cast<uint32_t>(std::min<std::uint64_t>(
        options->dict_size, std::max<std::uint64_t>(uncompressedSize, LZMA_DICT_SIZE_MIN)));
    if (lzma_raw_decoder_memusage(filters) > marqo::limits::kZipMaxLzmaMemoryBytes) throw CorruptEntry();

    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_decoder(&stream, filters) != LZMA_OK) throw CorruptEntry();
    std::unique_ptr<lzma_stream, LzmaStreamEnd> streamGuard(&stream);

    std::vector<uint8_t> out(uncompressedSize);
    stream.next_out = out.data();
    stream.avail_out = out.size();
    std::array<uint8_t, 64 * 1024> chunk{};
    bool inputEnded = false;
    for (;;) {
        if (stream.avail_in == 0 && !inputEnded) {
            zip_int64_t r = zip_fread(file.get(), chunk.data(), chunk.size());
            if (r < 0) throw CorruptEntry();
            inputEnded = r == 0;
            stream.next_in = chunk.data();
            stream.avail_in = static_cast<size_t>(r);
        }
        lzma_ret ret = lzma_code(&stream, inputEnded ? LZMA_FINISH : LZMA_RUN);
        if (ret == LZMA_STREAM_END) break;
        if (ret != LZMA_OK) throw CorruptEntry();  // damaged data, or data that ends early
        if (stream.avail_out == 0 && stream.avail_in == 0 && inputEnded) throw CorruptEntry();
    }
    if (stream.total_out != uncompressedSize) throw CorruptEntry();
    if (crc32_z(crc32(0L, Z_NULL, 0), out.data(), out.size()) != crc) throw CorruptEntry();
    return out;
}

}  // namespace ziparch
