// The view base: background colour from the material file, redraw requests while animations run,
// invalidation through the rendering queue, and the input tasks' modifiers.

#include "views/ViewGL.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/assets/Exceptions.h"
#include "engine/core/RenderingState.h"
#include "tests/views/FrameTest.h"

namespace marqo {
namespace {

using testing::FrameHarness;
using testing::Rgba;

// A view finds its colour by name: the view "test" reads the material "test.background.color". The
// last two entries exist but are unusable, one because its colour is a single float, the other
// because it has no uniform called color.
const char* const kMaterials = R"(version 2
@test.background.color
uniform color RGB 0 0 255
@vec3.background.color
uniform color vec3 0.5 0.25 1
@float.background.color
uniform color float 1
@nocolor.background.color
uniform other float 1
)";

// Clears to its background colour; counts its rebuilds (one per frame that finds it invalidated)
// and the input it received.
class ClearView : public ViewGL {
  public:
    ClearView(std::shared_ptr<AppContext> context, const std::string& name)
        : ViewGL(std::move(context), name, 5) {}

    void update() override {
        // The flag stays set until a frame sees it, so invalidating twice before a frame adds one
        // to the count, not two.
        if (invalidated) {
            ++rebuilds;
            invalidated = false;
        }
    }
    void draw() override {
        state->setViewportSize(static_cast<int>(rect.width()), static_cast<int>(rect.height()));
        state->clearColour = backgroundColour;
        state->beginRendering();
    }
    // The handlers only record what arrived, so a test can compare it with what it sent.
    void onMouseLeftDown(int x, int y, const MouseModifiers& m) override {
        lastX = x;
        lastY = y;
        last = m;
    }
    void onMouseWheel(short delta, const MouseModifiers& m, int x, int y) override {
        lastDelta = delta;
        lastX = x;
        lastY = y;
        last = m;
    }

    std::shared_ptr<brisel::RenderingState> state = brisel::RenderingState::create();
    int rebuilds = 0;
    // Starts at -1, which no test sends, so a handler that was not called cannot pass for a click
    // at 0, 0.
    int lastX = -1, lastY = -1;
    short lastDelta = 0;
    MouseModifiers last;
};

class ViewGLTest : public testing::FrameTest {
  protected:
    FrameHarness::Options options() const override {
        FrameHarness::Options o;
        o.testAssets = {{"materials.mdb", kMaterials}};
        return o;
    }
    // Builds the view and shows it in the harness, leaving the first frame to the test.
    std::shared_ptr<ClearView> makeView(const std::string& name = "test") {
        auto view = std::make_shared<ClearView>(harness->context, name);
        harness->show(view);
        return view;
    }
};

TEST_F(ViewGLTest, ClearsToTheRgbBackgroundOfItsMaterial) {
    auto view = makeView();
    // RGB components are scaled from 0..255 to 0..1 and alpha is filled in as 1, so "0 0 255"
    // becomes 0, 0, 1, 1.
    EXPECT_EQ(view->backgroundColour, (brisel::Vector4f{0, 0, 1, 1}));
    harness->frame(*view);
    EXPECT_TRUE(harness->allNear(0, 0, 320, 200, Rgba{0, 0, 255, 255}));
}

TEST_F(ViewGLTest, BackgroundColourKindsAndFailures) {
    auto vec3 = std::make_shared<ClearView>(harness->context, "vec3");
    // A vec3 is taken unscaled, in contrast to RGB; only the alpha of 1 is added.
    EXPECT_EQ(vec3->backgroundColour, (brisel::Vector4f{0.5f, 0.25f, 1, 1}));
    // The constructor reads the colour, so a bad material throws before a view exists. A material
    // without a usable colour gives NotFoundException, while an absent material gives
    // MaterialNotFound and is the one that leaves an error line.
    EXPECT_THROW(ClearView(harness->context, "float"), brisel::NotFoundException);
    EXPECT_THROW(ClearView(harness->context, "nocolor"), brisel::NotFoundException);
    EXPECT_THROW(ClearView(harness->context, "missing"), brisel::MaterialNotFound);
    allowErrorLines = true;
    EXPECT_EQ(
        harness->errorLines(),
        std::vector<std::string>{"Brisel E: Material missing.background.color not found in materials.mdb"});
}

TEST_F(ViewGLTest, AsksForRedrawUntilOneFrameAfterTheAnimationEnds) {
    auto view = makeView();
    harness->frame(*view);
    // The first call may return true for the frame just drawn, and it clears the request. The
    // second must then be false. This also leaves no old request to disturb the list below.
    EXPECT_FALSE(view->consumeNeedsRedraw() && view->consumeNeedsRedraw());  // consumed once
    view->animator->add(brisel::SlideAnimation::create(
        100, [](auto&, float) {}, [] {}));
    std::vector<bool> asked;
    for (int i = 0; i < 5; ++i) {
        // Five steps of 40 ms reach 200 ms against an animation of 100 ms. Consuming the request
        // after each frame ties each entry of the list to its own frame.
        harness->clock->advance(40);
        harness->frame(*view);
        asked.push_back(view->consumeNeedsRedraw());
    }
    // 40 and 80 ms run; 120 ms finishes it (still listed); the next frame drops it.
    EXPECT_EQ(asked, (std::vector<bool>{true, true, true, false, false}));
}

TEST_F(ViewGLTest, TwoInvalidatesFromAnotherThreadRebuildOnce) {
    auto view = makeView();
    // Joining at once means both calls are over before the checks, so the outcome doesn't depend
    // on thread timing.
    std::thread([&] {
        view->invalidate();
        view->invalidate();
    }).join();
    EXPECT_FALSE(view->invalidated);  // queued, not yet run
    // The first frame runs both queued tasks and rebuilds once. The second shows that nothing is
    // left over to rebuild again.
    harness->frame(*view);
    harness->frame(*view);
    EXPECT_EQ(view->rebuilds, 1);
    view->invalidate();  // on the rendering thread: at once
    EXPECT_TRUE(view->invalidated);
}

TEST_F(ViewGLTest, AnInvalidateQueuedFromAnotherThreadForADroppedViewTouchesNothing) {
    auto view = makeView();
    std::thread([&] { view->invalidate(); }).join();
    // The weak pointer proves that the reset really destroyed the view: neither the harness nor
    // the queued task may hold an owning reference, or the pump below would test nothing.
    std::weak_ptr<ClearView> weak = view;
    view.reset();
    EXPECT_TRUE(weak.expired());
    harness->pumpRendering();  // ASan reports a use after free here if the task held a raw pointer
}

TEST_F(ViewGLTest, InputTasksAskForAFrameAndPassTheModifiers) {
    auto view = makeView();
    harness->frame(*view);
    // Discards the request left from showing and drawing, so the one checked below can only come
    // from the click.
    view->consumeNeedsRedraw();
    MouseModifiers shiftLeft;
    shiftLeft.left = true;
    shiftLeft.shift = true;
    harness->leftDown(view, 12, 34, shiftLeft);
    // Input is delivered as a task on the rendering queue, so the handler has not run until the
    // queue is pumped.
    harness->pumpRendering();
    EXPECT_TRUE(view->consumeNeedsRedraw());
    EXPECT_TRUE(view->last.left && view->last.shift && !view->last.control);
    EXPECT_EQ(view->lastX, 12);
    EXPECT_EQ(view->lastY, 34);

    MouseModifiers control;
    control.control = true;
    // The harness takes the delta before the position, while the handler receives the position
    // last. Distinct values for all three would expose a mix-up.
    harness->wheel(view, -120, 5, 6, control);
    harness->pumpRendering();
    EXPECT_TRUE(view->last.control);
    EXPECT_EQ(view->lastDelta, -120);
}

TEST_F(ViewGLTest, KeepsTheWindowWrapperItIsGiven) {
    auto view = makeView();
    auto wrapper = std::make_shared<testing::RecordingWindowWrapper>();
    view->setWindowWrapper(wrapper);
    view->getWindowWrapper()->setCursorSizeNS();
    EXPECT_EQ(wrapper->lines(), std::vector<std::string>{"sizeNS"});
    // An empty wrapper is accepted and replaces the earlier one, so callers have to test the
    // result before using it.
    view->setWindowWrapper({});
    EXPECT_FALSE(view->getWindowWrapper());
    KeyCombo key;
    key.key = 0x20;
    // With no key handler of its own, the view reports the key as not handled.
    EXPECT_FALSE(view->onKey(key));
}

}  // namespace
}  // namespace marqo
