// The UI host: one capture from press to release, hovering only without a capture, the pixel
// projection of a resize, and on the headless context two scrollbars drawn where the border
// layout puts them (and in their hover colours once the pointer is over one).

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Matrix4f.h"
#include "engine/core/RenderingState.h"
#include "engine/scene/Material.h"
#include "engine/scene/Node.h"
#include "engine/ui/Control.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/UiHud.h"
#include "foundation/base/TextConversion.h"
#include "tests/engine/core/EngineTestSupport.h"

namespace briselui {
namespace {

// Records what the host sends to a control. The release override still ends in control::release,
// so its answer is that of the real control, while hover and drag are only recorded.
struct SpyControl : control {
    SpyControl() : control(0) {}
    void hover(float, float) override { ++hovers; }
    void drag(float x, float y) override { drags.push_back({x, y}); }
    bool release(float x, float y) override {
        ++releases;
        return control::release(x, y);
    }
    int hovers = 0;
    int releases = 0;
    std::vector<std::pair<float, float>> drags;
};

// Both overrides record first and then hand on to layout_nswe, so the children are still hovered
// and arranged. That is why one pointer move can raise the counts of both this layout and the spy
// inside it.
struct SpyLayout : layout_nswe {
    SpyLayout() : layout_nswe(0) {}
    void hover(float x, float y) override {
        ++hovers;
        layout_nswe::hover(x, y);
    }
    void arrange(const std::shared_ptr<brisel::Node>& node, const rectangle& r) override {
        given = r;
        arrangedUnder = node;
        layout_nswe::arrange(node, r);
    }
    int hovers = 0;
    // Holds the box of the latest arrange only, so a test must check it before it resizes again.
    rectangle given;
    std::shared_ptr<brisel::Node> arrangedUnder;
};

class UiHudTest : public ::testing::Test {
  protected:
    // The centre control is not arranged until a test calls resize, so without one a press at 8, 8
    // hits it and a press at 40, 40 misses.
    void SetUp() override {
        hud->layout = root;
        root->centre = spy;  // the default box 0..16 on both axes
    }
    std::shared_ptr<ui_hud> hud = ui_hud::create();
    std::shared_ptr<SpyLayout> root = std::make_shared<SpyLayout>();
    std::shared_ptr<SpyControl> spy = std::make_shared<SpyControl>();
};

TEST_F(UiHudTest, APressOutsideEveryControlLeavesMovesToHover) {
    EXPECT_FALSE(hud->mouse_down(40, 40));
    // With nothing captured the move goes to the root layout's hover, which passes it on to the
    // spy even though 41, 41 lies outside its box. The false result says that no control took the
    // move.
    EXPECT_FALSE(hud->mouse_move(41, 41));
    EXPECT_EQ(root->hovers, 1);
    EXPECT_EQ(spy->hovers, 1);
    EXPECT_TRUE(spy->drags.empty());
    EXPECT_FALSE(hud->mouse_up(41, 41));
}

TEST_F(UiHudTest, ACapturedControlTakesEveryMoveUntilReleased) {
    EXPECT_TRUE(hud->mouse_down(8, 8));
    EXPECT_EQ(hud->captured, spy);
    EXPECT_TRUE(hud->mouse_move(9, 9));
    EXPECT_TRUE(hud->mouse_move(500, -20));  // far outside: still the captured control's drag
    EXPECT_EQ(spy->drags, (std::vector<std::pair<float, float>>{{9, 9}, {500, -20}}));
    EXPECT_EQ(root->hovers, 0);
    EXPECT_TRUE(hud->mouse_up(500, -20));
    EXPECT_EQ(spy->releases, 1);
    EXPECT_FALSE(hud->captured);
    // The first release ended the capture, so this one finds nothing to release: it returns false
    // and the count stays at 1.
    EXPECT_FALSE(hud->mouse_up(500, -20));
    EXPECT_EQ(spy->releases, 1);
    // Hovering resumes once the capture is gone. The count goes from 0 to 1 here because the two
    // captured moves never reached the layout.
    EXPECT_FALSE(hud->mouse_move(3, 3));
    EXPECT_EQ(root->hovers, 1);
}

TEST_F(UiHudTest, ASecondPressDropsTheFirstCaptureWithoutARelease) {
    EXPECT_TRUE(hud->mouse_down(8, 8));
    // A press replaces the old capture even when it hits nothing. The spy hears nothing of this,
    // so a control cannot count on a release for each press.
    EXPECT_FALSE(hud->mouse_down(40, 40));
    EXPECT_FALSE(hud->captured);
    EXPECT_EQ(spy->releases, 0);
}

TEST_F(UiHudTest, APressOnAScrollbarDragsItWhereverThePointerGoes) {
    auto bar = vertical_scrollbar::create(0);
    root->east = bar;
    // The resize has to come before the press, since it gives the bar the box against which the
    // press is tested.
    hud->resize({0, 0, 100, 200});  // the bar: x 84..100, y 0..200, thumb 20
    EXPECT_TRUE(hud->mouse_down(90, 5));
    EXPECT_TRUE(bar->dragging);
    EXPECT_TRUE(hud->mouse_move(10, 95));  // off the bar, still dragging
    // The thumb can travel 200 - 20 = 180 pixels. The pointer went from y 5 to y 95, and 90 / 180
    // is 50 percent. The x of 10 plays no part in a vertical bar.
    EXPECT_DOUBLE_EQ(bar->position, 50);
    EXPECT_TRUE(hud->mouse_up(10, 500));
    // The release applies its own point without a move before it. From y 5 to y 500 is 495 pixels,
    // far more than the 180 of travel, so the position stops at 100.
    EXPECT_DOUBLE_EQ(bar->position, 100);
    EXPECT_FALSE(bar->dragging);
    EXPECT_FALSE(hud->mouse_up(10, 500));
}

TEST_F(UiHudTest, ResizeTruncatesTheViewportButArrangesTheExactBox) {
    // Both values differ from what a resize sets, so the checks for 4 and false below show that
    // resize overwrites them.
    hud->state->sortMode = 6;
    hud->state->shadowsEnabled = true;
    hud->resize({0, 0, 800.7f, 600.2f});
    EXPECT_EQ(hud->state->viewportWidth, 800);
    EXPECT_EQ(hud->state->viewportHeight, 600);
    // The projection is built from the truncated 800 by 600, not from the exact box, so that one
    // unit equals one viewport pixel. Its y runs downwards, as the pointer's does.
    EXPECT_EQ(hud->state->projection, brisel::Matrix4f::orthographic(0, 800, 600, 0, -1, 1));
    EXPECT_EQ(hud->state->view, brisel::Matrix4f());
    EXPECT_EQ(hud->state->sortMode, 4);
    EXPECT_FALSE(hud->state->shadowsEnabled);
    EXPECT_FLOAT_EQ(root->given.right, 800.7f);
    EXPECT_FLOAT_EQ(root->given.bottom, 600.2f);
    EXPECT_EQ(root->arrangedUnder, hud->root);

    // Sizes truncate towards zero, also from a box that does not start at the origin.
    hud->resize({10.5f, 20, 30.2f, 25.9f});
    // The difference is truncated, not the edges: 30.2 - 10.5 = 19.7 gives 19, where cutting the
    // edges first would give 30 - 10 = 20. The height is 25.9 - 20 = 5.9, so 5.
    EXPECT_EQ(hud->state->viewportWidth, 19);
    EXPECT_EQ(hud->state->viewportHeight, 5);
}

// The layout is optional: without one each pointer call returns false, and a resize still updates
// the viewport but puts no nodes under the root.
TEST(UiHudWithoutLayoutTest, IgnoresThePointerAndResizesOnlyItsState) {
    auto hud = ui_hud::create();
    EXPECT_FALSE(hud->mouse_down(1, 1));
    EXPECT_FALSE(hud->mouse_move(1, 1));
    EXPECT_FALSE(hud->mouse_up(1, 1));
    hud->resize({0, 0, 32, 16});
    EXPECT_EQ(hud->state->viewportWidth, 32);
    EXPECT_TRUE(hud->root->getChildren().empty());
}

// Two scrollbars in a border layout under a header spacer, drawn by the host over a cleared
// framebuffer with the shipped scrollbar materials.
class UiHudGlTest : public brisel::testing::EngineGlTest {
  protected:
    using Pixels = std::vector<unsigned char>;

    void SetUp() override {
        brisel::testing::EngineGlTest::SetUp();
        // Without a context the rest is left out, since it loads materials and arranges the bars
        // for drawing.
        if (!context) return;
        assets = std::make_shared<brisel::AssetManager>(
            marqo::wideFromUtf8(std::string(SV_SOURCE_DIR) + "/assets"));
        // The two bars have different pointer types, and a braced list in a range-for needs a
        // single one, hence the casts to their common base.
        for (auto* bar :
             {static_cast<scrollbar*>(vertical.get()), static_cast<scrollbar*>(horizontal.get())}) {
            bar->trackMaterial = material("overview.scrollbar.track");
            bar->trackHoverMaterial = material("overview.scrollbar.track.highlighted");
            bar->thumbMaterial = material("overview.scrollbar.knob");
            bar->thumbHoverMaterial = material("overview.scrollbar.knob.highlighted");
        }
        vertical->width = 8;
        horizontal->height = 8;
        header->height = 10;
        layout->east = vertical;
        layout->south = horizontal;
        layout->north = header;
        hud->layout = layout;
        // Vertical: x 56..64, y 10..56, 46 long, thumb 10 at 0.5 x 36 = 18, so y 28..38.
        vertical->position = 50;
        // Horizontal: x 0..56, y 56..64, 56 long, thumb 10 at the end, so x 46..56.
        horizontal->position = 100;
        // Sizes, positions and the layout must be set before this call, because the thumbs are
        // placed while arranging. A position changed later shows only after another resize.
        hud->resize({0, 0, kWidth, kHeight});
    }

    std::shared_ptr<brisel::Material> material(const std::string& name) {
        return brisel::Material::get(assets, "materials.mdb", name, 0);
    }
    brisel::Vector4f colour(const std::string& name) {
        const brisel::Uniform& u = material(name)->getUniform("color");
        return {u.values[0], u.values[1], u.values[2], u.values[3]};
    }
    // Ordinary alpha blending of one colour on an opaque one, which is why the resulting alpha is
    // 1. With a top alpha of 0.25, a channel of 1 over 0 gives 0.25.
    static brisel::Vector4f over(const brisel::Vector4f& top, const brisel::Vector4f& under) {
        const float a = top.w;
        return {top.x * a + under.x * (1 - a), top.y * a + under.y * (1 - a), top.z * a + under.z * (1 - a),
                1};
    }

    Pixels frame() {
        // The colour is cleared to the known background so that the expected blends can be
        // computed from it, and the depth is cleared so that an earlier frame cannot hide this
        // one.
        glClearColor(kBackground.x, kBackground.y, kBackground.z, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        hud->render();
        Pixels pixels(static_cast<size_t>(kWidth) * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    // The colour at x, y counted from the top left, as the host counts.
    static brisel::Vector4f at(const Pixels& pixels, int x, int yDown) {
        // glReadPixels delivers the bottom row first, so the row is flipped. In the 64 by 64
        // frame, y 0 from the top is row 63, and its first pixel starts at byte 63 * 64 * 4 =
        // 16128.
        const size_t i = (static_cast<size_t>(kHeight - 1 - yDown) * kWidth + static_cast<size_t>(x)) * 4;
        return {pixels[i] / 255.0f, pixels[i + 1] / 255.0f, pixels[i + 2] / 255.0f, 1};
    }
    // Within two steps of 8 bits: blending rounds once per layer.
    static void expectRgb(const brisel::Vector4f& actual, const brisel::Vector4f& expected,
                          const std::string& what) {
        EXPECT_NEAR(actual.x, expected.x, 2.5f / 255) << what;
        EXPECT_NEAR(actual.y, expected.y, 2.5f / 255) << what;
        EXPECT_NEAR(actual.z, expected.z, 2.5f / 255) << what;
    }

    static constexpr brisel::Vector4f kBackground{0.0f, 0.5f, 0.0f, 1.0f};

    std::shared_ptr<brisel::AssetManager> assets;
    std::shared_ptr<ui_hud> hud = ui_hud::create();
    std::shared_ptr<layout_nswe> layout = layout_nswe::create(0);
    std::shared_ptr<vertical_scrollbar> vertical = vertical_scrollbar::create(0);
    std::shared_ptr<horisontal_scrollbar> horizontal = horisontal_scrollbar::create(0);
    std::shared_ptr<distance> header = distance::create(0);
};

TEST_F(UiHudGlTest, TwoScrollbarsAreDrawnWhereTheLayoutPutsThem) {
    brisel::testing::CapturedLog log;
    const Pixels pixels = frame();
    // Anything logged while drawing fails the test, with the logged line as the message.
    for (const auto& line : log.lines) ADD_FAILURE() << line;
    // One track and one thumb for each of the two bars; the header spacer draws nothing.
    EXPECT_EQ(hud->state->drawnCount, 4);

    const auto track = over(colour("overview.scrollbar.track"), kBackground);
    // The thumb lies on the track, so its colour is blended over the already blended track and not
    // over the background.
    const auto thumb = over(colour("overview.scrollbar.knob"), track);
    struct Probe {
        int x, y;
        brisel::Vector4f expected;
        const char* what;
    };
    // Many probes sit on edges to catch a shift by one pixel. Boxes exclude their far edge: the
    // thumb at y 28..38 covers rows 28 to 37, so row 37 still shows it.
    const Probe probes[] = {
        {60, 12, track, "vertical track below the header"},
        {60, 26, track, "vertical track just above the thumb"},
        {60, 30, thumb, "vertical thumb"},
        {56, 37, thumb, "vertical thumb, first column and last row"},
        {60, 39, track, "vertical track just below the thumb"},
        {63, 55, track, "vertical track, last pixel"},
        {60, 5, kBackground, "header band: the corner belongs to no control"},
        {55, 30, kBackground, "left of the vertical bar"},
        {2, 60, track, "horizontal track"},
        {44, 60, track, "horizontal track just left of the thumb"},
        {50, 60, thumb, "horizontal thumb"},
        {46, 63, thumb, "horizontal thumb, first column and last row"},
        {10, 55, kBackground, "above the horizontal bar"},
        {60, 60, kBackground, "the corner between the bars"},
        {30, 30, kBackground, "centre"},
    };
    for (const Probe& p : probes) expectRgb(at(pixels, p.x, p.y), p.expected, p.what);
}

TEST_F(UiHudGlTest, HoverShowsTheHighlightedMaterialsOfTheBarUnderThePointer) {
    // The point is on the vertical track above the thumb, yet the thumb is expected in its hover
    // colour too: the highlight belongs to the whole bar. The move returns false because hovering
    // captures nothing.
    EXPECT_FALSE(hud->mouse_move(60, 20));
    const Pixels pixels = frame();
    const auto hoverTrack = over(colour("overview.scrollbar.track.highlighted"), kBackground);
    const auto hoverThumb = over(colour("overview.scrollbar.knob.highlighted"), hoverTrack);
    const auto track = over(colour("overview.scrollbar.track"), kBackground);
    expectRgb(at(pixels, 60, 20), hoverTrack, "hovered vertical track");
    expectRgb(at(pixels, 60, 30), hoverThumb, "hovered vertical thumb");
    expectRgb(at(pixels, 2, 60), track, "the horizontal bar stays plain");
}

TEST_F(UiHudGlTest, DraggingTheThumbMovesItOnScreenAtTheNextResize) {
    EXPECT_TRUE(hud->mouse_down(60, 28));  // the thumb's first row
    // The travel is 46 - 10 = 36 pixels, so 18 pixels add 50 percent to the starting 50 and reach
    // exactly 100. No move is sent, so the release alone must apply the distance.
    EXPECT_TRUE(hud->mouse_up(60, 28 + 18));
    EXPECT_DOUBLE_EQ(vertical->position, 100);
    hud->resize({0, 0, kWidth, kHeight});  // the thumb now at y 46..56
    const Pixels pixels = frame();
    const auto track = over(colour("overview.scrollbar.track"), kBackground);
    const auto thumb = over(colour("overview.scrollbar.knob"), track);
    // Row 30 was inside the old thumb at 28..38 and lies outside the new one, so it must show the
    // bare track again.
    expectRgb(at(pixels, 60, 30), track, "where the thumb was");
    expectRgb(at(pixels, 60, 50), thumb, "where it went");
}

}  // namespace
}  // namespace briselui
