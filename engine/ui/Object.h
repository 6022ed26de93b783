#pragma once
// The base of the engine's small control layer: a box in host pixels with accessor members that
// keep the edges and the size consistent, a display mode, and the virtual operations through which
// the host routes the pointer and its layout arranges the boxes. Objects do not draw themselves; a
// control that wants a picture makes scene nodes under the node handed to `arrange`.
//
// Thread safety: rendering thread only (the thread that owns the host and its scene).

#include <cstdint>
#include <memory>

#include "engine/scene/Property.h"
#include "engine/ui/Rectangle.h"

namespace brisel {
class Node;
}

namespace briselui {

class object : public std::enable_shared_from_this<object> {
  public:
    explicit object(std::uint64_t id);
    object(const object&) = delete;
    object& operator=(const object&) = delete;
    virtual ~object() = default;

    // Sent to objects while the pointer moves with no press captured.
    virtual void hover(float x, float y);
    // Sent to the captured object while the pointer moves.
    virtual void drag(float x, float y);
    // The object that takes a press at (x, y), or empty.
    virtual std::shared_ptr<object> hit_test(float x, float y);
    // Ends a press; true when the object had one.
    virtual bool release(float x, float y);
    // Stores the box (when shown) and shows or hides the object's own node.
    virtual void arrange(const std::shared_ptr<brisel::Node>& node, const rectangle& r);
    virtual bool is_shown() const;
    virtual bool is_active() const;

    // Accessor members; the setters keep the box and the size consistent.
    brisel::Property<float> width;
    brisel::Property<float> height;
    brisel::Property<float> left;
    brisel::Property<float> right;
    brisel::Property<float> top;
    brisel::Property<float> bottom;
    brisel::Property<rectangle> rect;
    // Read-only.
    brisel::Property<std::uint64_t> id;

    // 0 shown and active, 1 hidden, 2 shown but inactive, 3 shown and active.
    std::int32_t mode = 0;
    // The node that shows the object; empty for objects that draw nothing.
    std::weak_ptr<brisel::Node> node;

  private:
    std::uint64_t id_;
    float width_ = 16;
    float height_ = 16;
    rectangle rect_{0, 0, 16, 16};
};

}  // namespace briselui
