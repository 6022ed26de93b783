// The heap keeps large per-frame blocks: after the tuning, a block of a few MiB comes from the
// heap instead of a mapping of its own, and freeing it does not hand the memory back.

#include "engine/core/HeapTuning.h"

#include <gtest/gtest.h>

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

#include <cstdlib>
#include <cstring>

namespace brisel {
namespace {

TEST(HeapTuningTest, AFewMiBComeFromTheHeapAndStayThereWhenFreed) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(M_MMAP_THRESHOLD)
    GTEST_SKIP() << "the C library's allocator is not in use";
#else
    keepFreedHeapForFrames();
    const size_t mappedBefore = mallinfo2().hblkhd;
    void* block = std::malloc(8 << 20);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, 8 << 20);
    EXPECT_EQ(mallinfo2().hblkhd, mappedBefore);  // not mapped on its own
    const size_t heapWithBlock = mallinfo2().arena;
    std::free(block);
    EXPECT_EQ(mallinfo2().arena, heapWithBlock);  // not trimmed away
#endif
}

}  // namespace
}  // namespace brisel
