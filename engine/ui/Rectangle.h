#pragma once
// The box of a control in the host's pixels: x to the right, y downwards.

namespace briselui {

struct rectangle {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;

    bool operator==(const rectangle&) const = default;
};

}  // namespace briselui
