#pragma once
// The fixture of the HUD widget tests on the headless context: a flat screen "test" shown in
// the frame harness, over the shipped materials with a black test screen unless a fixture
// names its own assets, and the placing of a widget's computed rectangle.

#include <memory>

#include "hud/HudWidget.h"
#include "tests/hud/HudTestAssets.h"
#include "tests/views/FlatSceneView.h"
#include "tests/views/FrameTest.h"

namespace marqo::testing {

class HudWidgetTest : public FrameTest {
  protected:
    FrameHarness::Options options() const override {
        FrameHarness::Options o;
        o.testAssets = shippedMaterialsOnScreen("0 0 0");
        return o;
    }
    // Leaves `view` empty when there is no context (the test then skips or has failed).
    void SetUp() override {
        FrameTest::SetUp();
        if (!harness || !harness->ready()) return;
        view = std::make_shared<FlatSceneView>(harness->context, "test");
        harness->show(view);
    }
    void releaseScene() override { view.reset(); }

    // Gives the widget the rectangle its layout would have computed.
    static void place(HudWidget& widget, double left, double top, double width, double height) {
        widget.left = left;
        widget.top = top;
        widget.right = left + width;
        widget.bottom = top + height;
        widget.computed = true;
    }

    std::shared_ptr<FlatSceneView> view;
};

}  // namespace marqo::testing
