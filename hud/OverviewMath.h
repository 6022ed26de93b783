#pragma once
// The overview's conversions between song time, pixels and scrollbar units. A hostile document
// (any backing-track offset, any accepted sample rate) can put times far outside what a pixel
// or a 32-bit millisecond holds, so every narrowing here saturates at the target's range
// instead of overflowing; NaN becomes 0.
//
// Thread safety: pure functions.

#include <cmath>
#include <cstdint>
#include <limits>

namespace marqo::overview {

// trunc(v) held in an int, clamped at its range.
inline int saturateInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// trunc(v) held in an int64, clamped at its range.
inline int64_t saturateInt64(double v) {
    if (std::isnan(v)) return 0;
    // 2^63 is the first double above the range.
    constexpr double kLimit = 9223372036854775808.0;
    if (v >= kLimit) return std::numeric_limits<int64_t>::max();
    if (v <= -kLimit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

// The whole pixel at song time ms when scrollMs sits at x = 0: (int)(pps x (ms - scroll) / 1000).
inline int timeToX(double pps, int64_t ms, int64_t scrollMs) {
    return saturateInt(pps * (static_cast<double>(ms) - static_cast<double>(scrollMs)) / 1000.0);
}

// A handle's x kept within +-2^24 pixels: far outside any view, still exact as a float, and far
// from the int range that the handle's hit rectangle is computed in.
inline int handleX(int x) {
    constexpr int kLimit = 1 << 24;
    return x < -kLimit ? -kLimit : x > kLimit ? kLimit : x;
}

// The song time at pixel x: scroll + trunc(x x 1000 / pps).
inline int64_t xToTime(double pps, double x, int64_t scrollMs) {
    return saturateInt64(static_cast<double>(scrollMs) + std::trunc(x * 1000.0 / pps));
}

}  // namespace marqo::overview
