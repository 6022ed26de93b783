#pragma once
// Scrollbars of the engine-drawn screens. A scrollbar keeps a position within [minimum, maximum],
// tells its observers when the position changes, pages by `page` when its track is pressed before
// or after the thumb, follows the pointer while its thumb is dragged, shows its hover materials
// while the pointer is over it, and draws itself as two unit quads (track, and the thumb 0.1
// nearer) under the node its layout hands to `arrange`. It is shown and active only while
// maximum > minimum. `vertical_scrollbar` and `horisontal_scrollbar` differ only in the axis they
// measure (the height and y, or the width and x).
//
// Thread safety: rendering thread only; observers are called synchronously from the position
// setter on that thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/ui/Control.h"

namespace brisel {
class Material;
class Mesh;
class Node;
}  // namespace brisel

namespace briselui {

// Told the new position; held weakly by the scrollbars, so its owner keeps it.
struct scrollbar_observer {
    std::function<void(double)> callback;
};

class scrollbar : public control {
  public:
    enum class axis { vertical, horizontal };

    void hover(float x, float y) override;
    // A press inside pages before or after the thumb, or starts a drag on it.
    std::shared_ptr<object> hit_test(float x, float y) override;
    // Follows the pointer while dragging.
    void drag(float x, float y) override;
    // Ends a drag at the release point.
    bool release(float x, float y) override;
    // Places the track and the thumb along the axis, creating their nodes the first time.
    void arrange(const std::shared_ptr<brisel::Node>& node, const rectangle& r) override;
    bool is_shown() const override;
    bool is_active() const override;

    // Thumb length on a track of `length` pixels: at most half the track, at least minThumbSize
    // (so it may exceed a track shorter than that), the whole track when the range is empty.
    float thumbLength(float length) const;
    // Distance of the thumb from the track's start.
    float thumbOffset(float thumb, float length) const;

    brisel::Property<std::shared_ptr<brisel::Material>> thumbMaterial;
    brisel::Property<std::shared_ptr<brisel::Material>> thumbHoverMaterial;
    brisel::Property<std::shared_ptr<brisel::Material>> trackMaterial;
    brisel::Property<std::shared_ptr<brisel::Material>> trackHoverMaterial;
    brisel::Property<std::shared_ptr<brisel::Mesh>> thumbMesh;
    brisel::Property<std::shared_ptr<brisel::Mesh>> trackMesh;
    // Setting a bound clamps the position again.
    brisel::Property<double> maximum;
    brisel::Property<double> minimum;
    // Clamped into [minimum, maximum]; a change is told to the observers.
    brisel::Property<double> position;
    brisel::Property<double> page;
    brisel::Property<float> minThumbSize;

    // Appends a weak reference.
    std::function<void(const std::shared_ptr<scrollbar_observer>&)> addObserver;
    // Erases every entry of that observer and every entry whose observer is gone.
    std::function<void(const std::shared_ptr<scrollbar_observer>&)> removeObserver;

    std::weak_ptr<brisel::Node> trackNode;
    std::weak_ptr<brisel::Node> thumbNode;
    std::vector<std::weak_ptr<scrollbar_observer>> observers;
    bool dragging = false;
    // From the thumb's start to the point where the drag began.
    float dragOffset = 0;

  protected:
    scrollbar(std::uint64_t id, axis along);

  private:
    float length() const;
    float start() const;
    float pointer(float x, float y) const;
    void notify(double value);

    const axis along_;
    std::shared_ptr<brisel::Material> thumbMaterial_;
    std::shared_ptr<brisel::Material> thumbHoverMaterial_;
    std::shared_ptr<brisel::Material> trackMaterial_;
    std::shared_ptr<brisel::Material> trackHoverMaterial_;
    std::shared_ptr<brisel::Mesh> thumbMesh_;
    std::shared_ptr<brisel::Mesh> trackMesh_;
    double maximum_ = 100;
    double minimum_ = 0;
    double position_ = 0;
    double page_ = 10;
    float minThumbSize_ = 10;
};

class vertical_scrollbar : public scrollbar {
  public:
    static std::shared_ptr<vertical_scrollbar> create(std::uint64_t id);

    explicit vertical_scrollbar(std::uint64_t id) : scrollbar(id, axis::vertical) {}
};

class horisontal_scrollbar : public scrollbar {
  public:
    static std::shared_ptr<horisontal_scrollbar> create(std::uint64_t id);

    explicit horisontal_scrollbar(std::uint64_t id) : scrollbar(id, axis::horizontal) {}
};

}  // namespace briselui
