/*
 * Passes pointer input, sizes and frames between a view and a layout. The hit test of a press
 * picks the object that gets the later moves and the release. resize() sets up the rendering state
 * and arranges the layout under the root; render() collects that root and draws it with the same
 * state, so a resize must come first.
 */
#include "engine/ui/UiHud.h"

#include "engine/core/Matrix4f.h"
#include "engine/core/RenderingState.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderingBatcher.h"

namespace briselui {

std::shared_ptr<ui_hud> ui_hud::create() {
    return std::make_shared<ui_hud>();
}

ui_hud::ui_hud()
    : root(brisel::Node::createRoot()),
      batcher(brisel::RenderingBatcher::create()),
      state(brisel::RenderingState::create()) {
    // Both accessors capture this, so the host must stay at its address; the setter arranges
    // nothing itself, leaving that to resize().
    layout.bind(
        [this]() -> const std::shared_ptr<briselui::layout>& { return layout_; },
        [this](const std::shared_ptr<briselui::layout>& value) -> const std::shared_ptr<briselui::layout>& {
            layout_ = value;
            return layout_;
        });
}

bool ui_hud::mouse_down(int x, int y) {
    captured = layout_ ? layout_->hit_test(static_cast<float>(x), static_cast<float>(y)) : nullptr;
    return captured != nullptr;
}

bool ui_hud::mouse_move(int x, int y) {
    if (captured) {
        captured->drag(static_cast<float>(x), static_cast<float>(y));
        return true;
    }
    if (layout_) layout_->hover(static_cast<float>(x), static_cast<float>(y));
    return false;
}

bool ui_hud::mouse_up(int x, int y) {
    if (!captured) return false;
    // Emptied first, so that the release may start a new capture or end the host's life safely.
    const std::shared_ptr<object> released = std::move(captured);
    released->release(static_cast<float>(x), static_cast<float>(y));
    return true;
}

void ui_hud::resize(const rectangle& r) {
    // A box 640.8 wide gives 640 to both viewport and projection, keeping one unit to one pixel.
    const int w = static_cast<int>(r.right - r.left);
    const int h = static_cast<int>(r.bottom - r.top);
    state->setViewportSize(w, h);
    state->projection =
        brisel::Matrix4f::orthographic(0, static_cast<float>(w), static_cast<float>(h), 0, -1, 1);
    state->view = brisel::Matrix4f();
    state->sortMode = 4;
    state->shadowsEnabled = false;
    if (layout_) layout_->arrange(root, r);
}

void ui_hud::render() {
    state->clearColourEnabled = false;
    // Depth left by the view's picture could otherwise hide the controls.
    state->clearDepthEnabled = true;
    batcher->clear();
    root->collect(*batcher);
    batcher->render(state);
}

}  // namespace briselui
