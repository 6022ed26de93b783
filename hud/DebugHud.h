#pragma once
// The switchable overlay that prints the current view's drawing statistics in the top right
// corner of the window over a dark box. It keeps its own scene root, batcher and rendering
// state, so it draws over any view without touching the view's scene; the text subtree is
// rebuilt on every draw and the statistics stream starts empty each frame.
//
// Thread safety: rendering thread only. The rendering loop owns one and calls `draw` right after
// the current view while the overlay is on; errors (a missing material) leave `draw` for that
// loop to end the frame, and the stream is emptied on that path too.

#include <memory>
#include <sstream>

namespace brisel {
class Node;
class RenderingBatcher;
class RenderingState;
}  // namespace brisel

namespace marqo {

struct AppContext;
class ViewGL;

class DebugHud {
  public:
    explicit DebugHud(std::shared_ptr<AppContext> appContext);

    // Draws the view's statistics over what the view drew; nothing without a view. Needs the
    // view's GL context current.
    void draw(ViewGL* view);

    std::shared_ptr<AppContext> appContext;
    std::wostringstream stream;
    std::shared_ptr<brisel::Node> root;
    std::shared_ptr<brisel::Node> textNode;
    std::shared_ptr<brisel::RenderingBatcher> batcher;
    std::shared_ptr<brisel::RenderingState> renderingState;
};

}  // namespace marqo
