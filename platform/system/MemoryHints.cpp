/*
 * Shrinks a large block to its whole pages and asks for large pages before populating them, since
 * that advice must come before the pages are made present; madvise results are ignored.
 */
#include "platform/system/MemoryHints.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace platform {

void prepareForWriting(void* data, size_t bytes) {
    // Below this the faults cost less than the calls.
    constexpr size_t kWorthIt = size_t{4} << 20;
    if (bytes < kWorthIt) return;
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    // The start rounds up and the end down: with 4096-byte pages, 0x1800 to 0x801800 becomes
    // 0x2000 to 0x801000.
    const auto begin = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(page - 1);
    if (end <= begin) return;
    void* start = reinterpret_cast<void*>(begin);
#ifdef MADV_HUGEPAGE
    ::madvise(start, end - begin, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    ::madvise(start, end - begin, MADV_POPULATE_WRITE);
#endif
}

}  // namespace platform
