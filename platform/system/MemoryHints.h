#pragma once
// Hints to the system about large blocks of memory about to be written whole (a decoded
// backing track is tens of megabytes): their pages are made present in one call, in large pages
// where the system offers them, instead of one page fault per 4 KiB as they are first written.
// Only a hint: where it is not supported, nothing changes.
//
// Thread safety: stateless.

#include <cstddef>

namespace platform {

// Prepares the whole pages inside [data, data + bytes) for writing.
void prepareForWriting(void* data, size_t bytes);

}  // namespace platform
