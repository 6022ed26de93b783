#pragma once
// Objects with indexed children (`layout`), and the border layout (`layout_nswe`) whose five
// slots are the north, south, east and west bands and the centre. The west and east bands take
// their children's widths and span between the north and south bands; the north and south bands
// take their children's heights and span between the west and east bands, so the four corner
// squares belong to no child. Nothing clamps the sizes: bands wider than the box invert the
// centre.
//
// Thread safety: rendering thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ui/Object.h"

namespace briselui {

class layout : public object {
  public:
    explicit layout(std::uint64_t id) : object(id) {}

    // The entry at `index`, or one shared empty pointer past the end.
    const std::shared_ptr<object>& child(std::size_t index) const;
    // Stores `value` at `index`, growing the children with empty entries as needed.
    const std::shared_ptr<object>& setChild(std::size_t index, const std::shared_ptr<object>& value);

    // Hovers every child; there is no bounds test.
    void hover(float x, float y) override;
    // The first child (not the child's own result) whose hit test takes the press.
    std::shared_ptr<object> hit_test(float x, float y) override;

    // Entries may be empty.
    std::vector<std::shared_ptr<object>> children;
};

class layout_nswe : public layout {
  public:
    // The index of each slot in `children`.
    enum class position : std::size_t { north = 0, south = 1, east = 2, west = 3, centre = 4 };

    static std::shared_ptr<layout_nswe> create(std::uint64_t id);

    explicit layout_nswe(std::uint64_t id);

    // Lays the children out in `r`; the layout keeps no box of its own.
    void arrange(const std::shared_ptr<brisel::Node>& node, const rectangle& r) override;

    // The five slots, read and written through `child` and `setChild`.
    brisel::Property<std::shared_ptr<object>> north;
    brisel::Property<std::shared_ptr<object>> south;
    brisel::Property<std::shared_ptr<object>> east;
    brisel::Property<std::shared_ptr<object>> west;
    brisel::Property<std::shared_ptr<object>> centre;
};

}  // namespace briselui
