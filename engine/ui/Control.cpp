/*
 * Tracks a press on a box from hit test to release, and gives the spacer a hit test that takes
 * nothing.
 */
#include "engine/ui/Control.h"

namespace briselui {

std::shared_ptr<object> control::hit_test(float x, float y) {
    if (!is_active() || x < left || x > right || y < top || y > bottom) return {};
    pressX = x;
    pressY = y;
    pressed = true;
    return shared_from_this();
}

bool control::release(float x, float y) {
    // A release with no press returns before the hover.
    if (!pressed) return false;
    pressed = false;
    hover(x, y);
    return true;
}

std::shared_ptr<distance> distance::create(std::uint64_t id) {
    return std::make_shared<distance>(id);
}

std::shared_ptr<object> distance::hit_test(float, float) {
    return {};
}

}  // namespace briselui
