#pragma once
// A test screen that draws one 2D scene root in pixel coordinates (y downwards) over its
// background colour, the way the HUD pass draws: for tests of handles and widgets that need no
// tablature view.

#include <memory>
#include <string>

#include "engine/core/RenderingState.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderingBatcher.h"
#include "views/ViewGL.h"

namespace marqo::testing {

class FlatSceneView : public ViewGL {
  public:
    FlatSceneView(std::shared_ptr<AppContext> context, const std::string& name)
        : ViewGL(std::move(context), name, kMarqo2d) {}

    void update() override {}
    void draw() override {
        const int w = static_cast<int>(rect.width());
        const int h = static_cast<int>(rect.height());
        state->setViewportSize(w, h);
        state->projection =
            brisel::Matrix4f::orthographic(0, static_cast<float>(w), static_cast<float>(h), 0, -depth, depth);
        state->view = brisel::Matrix4f();
        state->clearColour = backgroundColour;
        state->sortMode = 4;
        batcher->clear();
        root->collect(*batcher);
        batcher->render(state);
        stats->addRenderedNodes(state->drawnCount);
    }

    // The projection keeps z within -depth..depth.
    float depth = 1;
    std::shared_ptr<brisel::Node> root = brisel::Node::createRoot();
    std::shared_ptr<brisel::RenderingBatcher> batcher = brisel::RenderingBatcher::create();
    std::shared_ptr<brisel::RenderingState> state = brisel::RenderingState::create();
};

}  // namespace marqo::testing
