/*
 * Turns the view's statistics into a small text scene and renders it in pixel coordinates. The
 * view prints into the shared stream, the font lays that text out, and the measured size sets the
 * extent of the box behind it. The root is made on the first draw and kept, while the batcher is
 * refilled each time.
 */
#include "hud/DebugHud.h"

#include "app/context/AppContext.h"
#include "engine/core/Matrix4f.h"
#include "engine/core/RenderingState.h"
#include "engine/resources/MeshBuilder.h"
#include "engine/scene/Font.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderingBatcher.h"
#include "views/ViewGL.h"

namespace marqo {

namespace {

// Empties the stream when the draw ends, however it ends, so that a failed frame's text never
// shows in the next one.
struct StreamReset {
    std::wostringstream& stream;
    ~StreamReset() {
        stream.str(std::wstring());
        stream.clear();
    }
};

}  // namespace

DebugHud::DebugHud(std::shared_ptr<AppContext> context)
    : appContext(std::move(context)),
      batcher(brisel::RenderingBatcher::create()),
      renderingState(brisel::RenderingState::create()) {}

void DebugHud::draw(ViewGL* view) {
    if (!root) root = brisel::Node::createRoot();
    if (!view) return;
    StreamReset reset{stream};
    view->printStats(stream);
    // Without this the previous text would stay under the root and be drawn too; it also drops a
    // subtree left half built by a failed draw.
    if (textNode) textNode->removeFromParent();
    textNode = brisel::Node::createChild(root, 0);
    brisel::Font font(appContext->getMaterial("debughud.font"));
    auto block = brisel::Node::createChild(textNode, 0);
    const brisel::TextSize size = font.createText(block, stream.str(), 2, 1, 0, 20);
    const float width = view->rect.width();
    block->setPosition(width - 30, 10, 1);
    auto box = brisel::Node::createChild(block, brisel::Node::kTransparent);
    brisel::MeshBuilder builder;
    // In a window 1000 wide with text of 200 x 80, the block sits at x 970 and the box covers x
    // 765 to 965, y 15 to 95.
    box->setMesh(builder.flat2dXY({-5 - size.width, 5}, {-5, size.height + 5}, {0, 1}, {0, 1}, 0, 0));
    box->setMaterial(appContext->getMaterial("debughud.background"), false);
    box->setPosition(0, 0, -1);

    brisel::RenderingState& state = *renderingState;
    const int w = static_cast<int>(view->rect.width());
    const int h = static_cast<int>(view->rect.height());
    state.setViewportSize(w, h);
    state.shadowsEnabled = false;
    state.projection =
        brisel::Matrix4f::orthographic(0, static_cast<float>(w), static_cast<float>(h), 0, -1, 1);
    state.view = brisel::Matrix4f();
    state.sortMode = 4;
    // Colour is kept so that the view's picture stays underneath; depth is cleared so that its
    // depth values cannot hide the overlay.
    state.clearColourEnabled = false;
    state.clearDepthEnabled = true;
    batcher->clear();
    root->collect(*batcher);
    batcher->render(renderingState);
}

}  // namespace marqo
