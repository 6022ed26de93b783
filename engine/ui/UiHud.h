#pragma once
// Hosts one layout of controls over a view: its own scene root (the node the layout arranges
// into), batcher and rendering state set up for flat pixel drawing (origin at the top left, y
// downwards, transparent nodes in ascending z). It gives the layout its box on every resize,
// routes the view's pointer with one capture (a press captures the object that took it until
// the button is released; meanwhile moves go only to it as drags and nothing hovers), and draws
// its scene over the view's picture, clearing only depth.
//
// Thread safety: rendering thread only (the screen's input and drawing run there).

#include <memory>

#include "engine/scene/Property.h"
#include "engine/ui/Layout.h"

namespace brisel {
class Node;
class RenderingBatcher;
class RenderingState;
}  // namespace brisel

namespace briselui {

class ui_hud {
  public:
    static std::shared_ptr<ui_hud> create();

    ui_hud();
    ui_hud(const ui_hud&) = delete;
    ui_hud& operator=(const ui_hud&) = delete;

    // True when an object took the press; an earlier capture is dropped without a release.
    bool mouse_down(int x, int y);
    // True when the move went to the captured object; otherwise the layout hovers.
    bool mouse_move(int x, int y);
    // True when a captured object was released.
    bool mouse_up(int x, int y);
    // The host's new box: pixel viewport (sizes truncated), y-down projection, and the layout
    // arranged in `r` itself. Without a layout only the state is set.
    void resize(const rectangle& r);
    // Draws the host's scene over what is on the framebuffer.
    void render();

    brisel::Property<std::shared_ptr<briselui::layout>> layout;
    // The object that took the current press.
    std::shared_ptr<object> captured;
    // Known to the Cache as a scene root; the layout's objects make their nodes under it.
    const std::shared_ptr<brisel::Node> root;
    const std::shared_ptr<brisel::RenderingBatcher> batcher;
    const std::shared_ptr<brisel::RenderingState> state;

  private:
    std::shared_ptr<briselui::layout> layout_;
};

}  // namespace briselui
