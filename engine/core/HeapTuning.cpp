#include "engine/core/HeapTuning.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace brisel {

void keepFreedHeapForFrames() {
#if defined(__GLIBC__)
    static const bool once = [] {
        mallopt(M_TRIM_THRESHOLD, kHeapTrimThresholdBytes);
        return true;
    }();
    (void)once;
#endif
}

}  // namespace brisel
