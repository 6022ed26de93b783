#pragma once
// A rectangle in screen or client pixels: left, top, right, bottom. A left of CW_USEDEFAULT
// asks for the default position, a right of CW_USEDEFAULT for the default size.

#include <cstdint>

namespace nimbwin {

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

}  // namespace nimbwin
