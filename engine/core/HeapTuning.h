#pragma once
// Keeps freed heap memory in the process instead of handing it back to the kernel after every
// frame.
//
// The software rasteriser allocates its per-frame bins and state copies from the C heap (tens of
// MiB for a busy frame) and frees them at the end of the frame. By default glibc then returns the
// top of the heap to the kernel, and the next frame takes every page again as a fresh page fault:
// hundreds of faults, milliseconds, per frame. Raising the trim threshold keeps that
// memory for the next frame. Every rendering state calls it when made, so it holds before the
// first frame of the program.
//
// Thread safety: call on any thread; the first call sets the process-wide heap option, later
// calls do nothing.

namespace brisel {

// Freed memory at the top of the heap that glibc keeps instead of trimming.
inline constexpr int kHeapTrimThresholdBytes = 64 << 20;
// Blocks below this size come from the heap (and stay in it when freed) instead of being mapped
// on their own; glibc's largest allowed value.
inline constexpr int kHeapMmapThresholdBytes = 32 << 20;

// Sets glibc's trim and mmap thresholds once for the process. Where the C library is not glibc it does
// nothing.
void keepFreedHeapForFrames();

}  // namespace brisel
