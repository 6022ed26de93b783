#pragma once
// A view's rectangle in pixels of its window: left, top, right, bottom.

namespace marqo {

struct Rect {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;

    float width() const { return right - left; }
    float height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

}  // namespace marqo
