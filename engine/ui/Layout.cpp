/*
 * Passes pointer events to indexed children and divides a rectangle among five border slots. The
 * slots hold nothing themselves: their accessors go to fixed entries of `children`, so code that
 * walks `children` and code that uses the names see the same objects.
 */
#include "engine/ui/Layout.h"

namespace briselui {

const std::shared_ptr<object>& layout::child(std::size_t index) const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::shared_ptr<object> none;
    return index < children.size() ? children[index] : none;
}

const std::shared_ptr<object>& layout::setChild(std::size_t index, const std::shared_ptr<object>& value) {
    if (children.size() < index + 1) children.resize(index + 1);
    children[index] = value;
    return children[index];
}

void layout::hover(float x, float y) {
    for (const auto& entry : children)
        if (entry) entry->hover(x, y);
}

std::shared_ptr<object> layout::hit_test(float x, float y) {
    if (!is_active()) return {};
    // Asked in index order, so the earlier entry wins where children overlap. A hit test can
    // change the child, and the entries after the taker are not asked.
    for (const auto& entry : children)
        if (entry && entry->hit_test(x, y)) return entry;
    return {};
}

std::shared_ptr<layout_nswe> layout_nswe::create(std::uint64_t id) {
    return std::make_shared<layout_nswe>(id);
}

layout_nswe::layout_nswe(std::uint64_t id) : layout(id) {
    children.resize(5);
    auto bindSlot = [this](brisel::Property<std::shared_ptr<object>>& slot, position at) {
        const auto index = static_cast<std::size_t>(at);
        slot.bind([this, index]() -> const std::shared_ptr<object>& { return child(index); },
                  [this, index](const std::shared_ptr<object>& value) -> const std::shared_ptr<object>& {
                      return setChild(index, value);
                  });
    };
    bindSlot(north, position::north);
    bindSlot(south, position::south);
    bindSlot(east, position::east);
    bindSlot(west, position::west);
    bindSlot(centre, position::centre);
}

void layout_nswe::arrange(const std::shared_ptr<brisel::Node>& node, const rectangle& r) {
    // Copies: a child's arrange must not be able to change the slots under our feet.
    const std::shared_ptr<object> n = north, s = south, e = east, w = west, c = centre;
    rectangle inner = r;
    // Hidden children take no room. In a box of 200 x 100, a west child 30 wide and a north child
    // 20 high leave the centre (30, 20, 200, 100).
    if (w && w->is_shown()) inner.left = r.left + w->width;
    if (e && e->is_shown()) inner.right = r.right - e->width;
    if (n && n->is_shown()) inner.top = r.top + n->height;
    if (s && s->is_shown()) inner.bottom = r.bottom - s->height;

    // Hidden children are arranged too, so that they can hide their nodes.
    if (w) w->arrange(node, {r.left, inner.top, inner.left, inner.bottom});
    if (e) e->arrange(node, {inner.right, inner.top, r.right, inner.bottom});
    if (n) n->arrange(node, {inner.left, r.top, inner.right, inner.top});
    if (s) s->arrange(node, {inner.left, inner.bottom, inner.right, r.bottom});
    if (c) c->arrange(node, inner);
}

}  // namespace briselui
