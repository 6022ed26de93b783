// The debug overlay on the headless context: where the statistics and their box land, a frame's
// text never shown again in the next, and nothing without a view.

#include "hud/DebugHud.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/scene/Font.h"
#include "engine/scene/Node.h"
#include "tests/hud/HudTestAssets.h"
#include "tests/views/FlatSceneView.h"
#include "tests/views/FrameTest.h"

namespace marqo {
namespace {

using testing::Rgba;

const Rgba kBlue{0, 0, 255, 255};

// A flat screen on blue whose statistics are the text the test gives (and that may fail).
class StatsView : public testing::FlatSceneView {
  public:
    using FlatSceneView::FlatSceneView;
    void printStats(std::wostream& out) override {
        out << text;
        if (fail) throw std::runtime_error("statistics failed");
    }
    std::wstring text;
    bool fail = false;
};

class DebugHudTest : public testing::FrameTest {
  protected:
    testing::FrameHarness::Options options() const override {
        testing::FrameHarness::Options o;
        o.width = 800;
        o.height = 200;
        o.testAssets = testing::shippedMaterialsOnScreen("0 0 255");
        return o;
    }
    void SetUp() override {
        FrameTest::SetUp();
        if (!harness || !harness->ready()) return;
        view = std::make_shared<StatsView>(harness->context, "test");
        harness->show(view);
        overlay = std::make_unique<DebugHud>(harness->context);
    }
    void releaseScene() override {
        overlay.reset();
        view.reset();
    }
    brisel::TextSize measure(const std::wstring& text) {
        brisel::Font font(harness->context->getMaterial("debughud.font"));
        return font.createText(brisel::Node::createRoot(), text, 2, 1, 0, 20);
    }
    // The box's colour: 70 % black over the blue screen (the alpha channel left as blending wrote it).
    bool isBox(int x, int y) {
        const Rgba p = harness->pixel(x, y);
        return Rgba{p.r, p.g, p.b, 255}.near(Rgba{0, 0, 77, 255}, 6);
    }

    std::shared_ptr<StatsView> view;
    std::unique_ptr<DebugHud> overlay;
};

TEST_F(DebugHudTest, TheTextEndsThirtyFromTheRightTenFromTheTopOverABoxFiveWider) {
    view->text = L"FPS: 60\nNodes: 1234\nDrag: 0";
    const brisel::TextSize size = measure(view->text);
    harness->frame(*view);
    overlay->draw(view.get());
    const int right = 770;
    const int bottom = 10 + static_cast<int>(size.height);
    const int left = right - static_cast<int>(size.width);
    // The glyphs (yellow) lie inside the text block, up to its right edge.
    EXPECT_GT(harness->countNear(left, 10, right + 1, bottom, Rgba{255, 255, 0, 255}, 40), 0);
    EXPECT_EQ(harness->countNear(right + 1, 0, 800, 200, Rgba{255, 255, 0, 255}, 40), 0);
    EXPECT_EQ(harness->countNear(0, 0, 800, 10, Rgba{255, 255, 0, 255}, 40), 0);
    // The box: 5 px around the text on every side.
    EXPECT_TRUE(isBox(right + 4, 6));
    EXPECT_TRUE(isBox(left - 4, bottom + 4));
    EXPECT_TRUE(harness->pixel(right + 6, 20).near(kBlue));
    EXPECT_TRUE(harness->pixel(left - 6, 20).near(kBlue));
    EXPECT_TRUE(harness->pixel(right, 4).near(kBlue));
    EXPECT_TRUE(harness->pixel(right, bottom + 6).near(kBlue));
    EXPECT_TRUE(overlay->stream.str().empty());
}

TEST_F(DebugHudTest, EachFrameShowsOnlyItsOwnStatisticsEvenAfterAFailedOne) {
    view->text = L"first frame\nwith two lines";
    view->fail = true;
    harness->frame(*view);
    EXPECT_THROW(overlay->draw(view.get()), std::runtime_error);
    EXPECT_TRUE(overlay->stream.str().empty());
    view->fail = false;
    view->text = L"one";
    const brisel::TextSize one = measure(L"one");
    harness->frame(*view);
    overlay->draw(view.get());
    const int bottom = 10 + static_cast<int>(one.height);
    EXPECT_TRUE(isBox(765, bottom + 3));
    EXPECT_TRUE(harness->pixel(765, bottom + 7).near(kBlue));  // one line tall, not two
    EXPECT_EQ(overlay->root->getChildren().size(), 1u);
}

TEST_F(DebugHudTest, NothingWithoutAView) {
    harness->frame(*view);
    overlay->draw(nullptr);
    ASSERT_TRUE(overlay->root);
    EXPECT_TRUE(overlay->root->getChildren().empty());
    EXPECT_TRUE(harness->allNear(0, 0, 800, 200, kBlue));
}

}  // namespace
}  // namespace marqo
