#pragma once
// An object that can be pressed (`control`), and a spacer that reserves room in a border layout
// and is never hit (`distance`).
//
// Thread safety: rendering thread only.

#include <cstdint>
#include <memory>

#include "engine/ui/Object.h"

namespace briselui {

class control : public object {
  public:
    explicit control(std::uint64_t id) : object(id) {}

    // While active, a press inside the box (edges included) sets `pressed`, remembers the point
    // and returns this control. std::bad_weak_ptr when the control is not owned by a shared
    // pointer.
    std::shared_ptr<object> hit_test(float x, float y) override;
    // Ends a press: clears `pressed` and hovers at the release point.
    bool release(float x, float y) override;

    bool pressed = false;
    float pressX = 0;
    float pressY = 0;
};

class distance : public control {
  public:
    static std::shared_ptr<distance> create(std::uint64_t id);

    explicit distance(std::uint64_t id) : control(id) {}

    std::shared_ptr<object> hit_test(float x, float y) override;
};

}  // namespace briselui
