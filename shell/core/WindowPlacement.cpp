/*
 * Turns the four stored numbers of a window placement into a checked value, or rejects all four
 * together. Each number passes the same range-checked conversion, and the two sizes then decide
 * the kind.
 */
#include "shell/core/WindowPlacement.h"

#include <cmath>
#include <cstdint>

namespace marqo {

namespace {

using nimbjson::Type;

// The whole number a value holds when it lies within [low, high].
std::optional<int> wholeNumberIn(const nimbjson::json& value, int low, int high) {
    // Compared in 64 bits before narrowing, so 4294967296 is refused instead of wrapping to 0.
    if (value.type() == Type::Integer) {
        const std::int64_t number = value.asInt64();
        if (number < low || number > high) return std::nullopt;
        return static_cast<int>(number);
    }
    if (value.type() == Type::Double) {
        const double number = value.asDouble();
        // The range is tested before the cast because converting an out-of-range double to int is
        // undefined. 800.0 is accepted as 800, 800.5 is refused.
        if (!std::isfinite(number) || number != std::trunc(number) || number < low || number > high)
            return std::nullopt;
        return static_cast<int>(number);
    }
    return std::nullopt;
}

}  // namespace

std::optional<WindowPlacement> readWindowPlacement(const nimbjson::json& x, const nimbjson::json& y,
                                                   const nimbjson::json& width,
                                                   const nimbjson::json& height) {
    const std::optional<int> left = wholeNumberIn(x, kPlacementMinCoordinate, kPlacementMaxCoordinate);
    const std::optional<int> top = wholeNumberIn(y, kPlacementMinCoordinate, kPlacementMaxCoordinate);
    const std::optional<int> w = wholeNumberIn(width, -1, kPlacementMaxSize);
    const std::optional<int> h = wholeNumberIn(height, 0, kPlacementMaxSize);
    if (!left || !top || !w || !h) return std::nullopt;
    WindowPlacement placement{WindowPlacement::Kind::Rect, *left, *top, *w, *h};
    // Zero is tested before the negative width, so a width of -1 with a height of 0 gives
    // NoStoredSize, not Maximized.
    if (*w == 0 || *h == 0) {
        placement.kind = WindowPlacement::Kind::NoStoredSize;
    } else if (*w < 0) {
        placement.kind = WindowPlacement::Kind::Maximized;
    }
    return placement;
}

}  // namespace marqo
