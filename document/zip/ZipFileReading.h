#pragma once
// Reading one entry of an open libzip archive: the entry's handle, closed when it goes out of
// scope, and a read of an exact byte count (libzip may hand back fewer bytes per call).

#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace ziparch {

struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileCloser>;

// Reads exactly `n` bytes of the entry into `out`; false when the data ends first or a read
// fails (libzip reports a CRC mismatch as a failed read).
inline bool readExactly(zip_file_t* file, uint8_t* out, std::uint64_t n) {
    std::uint64_t got = 0;
    while (got < n) {
        const zip_int64_t r = zip_fread(file, out + got, n - got);
        if (r <= 0) return false;
        got += static_cast<std::uint64_t>(r);
    }
    return true;
}

}  // namespace ziparch
