#pragma once
// Entries compressed with LZMA (method 14). Debian's libzip does not decode this method, so the
// entry's raw bytes are read from the archive and decoded here with liblzma.

#include <zip.h>

#include <cstdint>
#include <vector>

namespace ziparch {

// Decodes the raw data of entry `index`, which the central directory declares as
// `uncompressedSize` bytes with CRC-32 `crc`. The stream may or may not end with an
// end-of-payload marker. Throws CorruptEntry for damaged data.
std::vector<uint8_t> readLzmaEntry(zip_t* archive, zip_uint64_t index, std::uint64_t uncompressedSize,
                                   std::uint32_t crc);

}  // namespace ziparch
