/*
 * Binds the accessor members to one stored box and size, and supplies default pointer handling
 * that takes no press. Every setter updates both the edges and the size, and `arrange` stores the
 * box through the same setter, so the two stay in step.
 */
#include "engine/ui/Object.h"

#include "engine/scene/Node.h"

namespace briselui {

// The bound functions capture `this`, so an object must stay at its address; a copy's accessors
// would still write to the source.
object::object(std::uint64_t identifier) : id_(identifier) {
    width.bind([this]() -> const float& { return width_; },
               [this](const float& v) -> const float& {
                   width_ = v;
                   rect_.right = rect_.left + v;
                   return width_;
               });
    height.bind([this]() -> const float& { return height_; },
                [this](const float& v) -> const float& {
                    height_ = v;
                    rect_.bottom = rect_.top + v;
                    return height_;
                });
    // Moving an edge keeps the opposite edge and changes the size, while setting the size keeps
    // the left or top edge. From 0 to 16, left = 4 gives width 12, but width = 12 gives right =
    // 12.
    left.bind([this]() -> const float& { return rect_.left; },
              [this](const float& v) -> const float& {
                  rect_.left = v;
                  width_ = rect_.right - v;
                  return rect_.left;
              });
    right.bind([this]() -> const float& { return rect_.right; },
               [this](const float& v) -> const float& {
                   rect_.right = v;
                   width_ = v - rect_.left;
                   return rect_.right;
               });
    top.bind([this]() -> const float& { return rect_.top; },
             [this](const float& v) -> const float& {
                 rect_.top = v;
                 height_ = rect_.bottom - v;
                 return rect_.top;
             });
    bottom.bind([this]() -> const float& { return rect_.bottom; },
                [this](const float& v) -> const float& {
                    rect_.bottom = v;
                    height_ = v - rect_.top;
                    return rect_.bottom;
                });
    rect.bind([this]() -> const rectangle& { return rect_; },
              [this](const rectangle& v) -> const rectangle& {
                  rect_ = v;
                  width_ = v.right - v.left;
                  height_ = v.bottom - v.top;
                  return rect_;
              });
    id.bind([this]() -> const std::uint64_t& { return id_; });
}

void object::hover(float, float) {}

void object::drag(float, float) {}

std::shared_ptr<object> object::hit_test(float, float) {
    return {};
}

bool object::release(float, float) {
    return false;
}

void object::arrange(const std::shared_ptr<brisel::Node>&, const rectangle& r) {
    // A hidden object keeps its last box. In mode 2 the box is stored although the node is made
    // invisible, because visibility follows `is_active`.
    if (is_shown()) rect = r;
    if (auto shown = node.lock()) shown->setVisible(is_active());
}

bool object::is_shown() const {
    return mode != 1;
}

bool object::is_active() const {
    return mode == 0 || mode == 3;
}

}  // namespace briselui
