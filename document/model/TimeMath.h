#pragma once
// The arithmetic of the time model, kept free of overflow and division by zero: values come
// from hostile files, and a bad measure must not stop the program.

#include <cstdint>
#include <limits>

namespace marqo::timemath {

// Ticks of one quarter note.
inline constexpr int32_t kTicksPerQuarter = 65536;

// a + b, held at the int64 range instead of wrapping.
inline int64_t addSaturated(int64_t a, int64_t b) {
    int64_t sum;
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    return sum;
}

// (numerator << 18) / denominator in signed 32-bit arithmetic (the shift wraps as a 32-bit
// value does); 0 for a denominator of 0 and for the one quotient that does not fit.
inline int32_t measureTicks(int32_t numerator, int32_t denominator) {
    const auto shifted = static_cast<int32_t>(static_cast<uint32_t>(numerator) << 18);
    if (denominator == 0) return 0;
    if (denominator == -1 && shifted == std::numeric_limits<int32_t>::min()) return 0;
    return shifted / denominator;
}

// (lenMs * ticks) / measureTicks with a 128-bit product, truncating toward zero, held at the
// int64 range; 0 for a measure without tick length.
inline int64_t scaleTicks(int64_t lenMs, int32_t ticks, int32_t measureTicksValue) {
    if (measureTicksValue == 0) return 0;
    int64_t product;
    if (!__builtin_mul_overflow(lenMs, int64_t{ticks}, &product)) return product / measureTicksValue;
    // Only lengths beyond any real song get here: the 128-bit division is a slow library call.
    const __int128 q = static_cast<__int128>(lenMs) * ticks / measureTicksValue;
    if (q > std::numeric_limits<int64_t>::max()) return std::numeric_limits<int64_t>::max();
    if (q < std::numeric_limits<int64_t>::min()) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(q);
}

}  // namespace marqo::timemath
