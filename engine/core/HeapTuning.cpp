#include "engine/core/HeapTuning.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace brisel {

void keepFreedHeapForFrames() {
#if defined(M_TRIM_THRESHOLD) && defined(M_MMAP_THRESHOLD)
    static const bool once = [] {
        mallopt(M_TRIM_THRESHOLD, kHeapTrimThresholdBytes);
        // A trim threshold set by hand stops glibc from raising its mmap threshold as large
        // blocks come and go; left at 128 KiB, the rasteriser's larger per-frame blocks would be
        // mapped and unmapped every frame, each time as fresh page faults.
        mallopt(M_MMAP_THRESHOLD, kHeapMmapThresholdBytes);
        return true;
    }();
    (void)once;
#endif
}

}  // namespace brisel
