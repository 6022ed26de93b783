// The 2D and 2.5D views on their scene and state: scroll time and marker per view, the table's
// camera and content root, Ctrl+wheel zoom about the pointer and its bounds, the layout of the
// measures after a zoom or a changed measure count, track choices (from other threads too, and
// out of range), and a view dropped with its scene steps still queued.

#include "views/StripView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "document/model/MeasureHeader.h"
#include "document/model/Track.h"
#include "engine/core/Vector3f.h"
#include "tests/views/FrameTest.h"
#include "tests/views/StripFixture.h"
#include "tests/views/StripViewFixture.h"
#include "views/MeasureView2d.h"
#include "views/ZoomBounds.h"

namespace marqo {
namespace {

using testing::FrameHarness;

// The strip's flat test materials under prefix "t", the two backgrounds and the marker; no HUD
// widgets; 100 px/s between 10 and 105 in both views.
std::map<std::string, std::string> stripViewAssets(
    const std::string& zoom = R"("default": 100, "min": 10, "max": 105)") {
    // The flat test materials take their names from the prefix "t", which has to match
    // "materialsPrefix" in the section below, or the strip would look up materials that are not in
    // this set.
    std::string materials = testing::stripTestMaterials("t");
    for (const char* name : {"marqo2d.background.color", "marqo25d.background.color"})
        materials += "\n@" + std::string(name) + "\nshader %flatV %flatF\nuniform color RGB 10 20 30\n";
    materials += "\n@overview.marker.current\nshader %flatV %flatF\nuniform color RGB 255 0 255\n";
    // Both views get this one section, so a difference between them in these tests comes from
    // their code and not from their settings.
    const std::string section =
        R"j({"pixelsPerSecond": {)j" + zoom + R"j(}, "dragMsFactor": 1, "tabulature": {"materialsPrefix": "t",
           "spaceAbove": 30, "lineDistance": 10, "stringColor": {"0": "RGB(1,2,3)"}}})j";
    return {{"materials.mdb", materials},
            {"config/hud.json", R"({"marqoHud": {"widgets": []}})"},
            {"config/views.json", R"({"marqo2dView": )" + section + R"(, "marqo25dView": )" + section + "}"}};
}

// Fixture for the view tests on an 800 x 400 frame. The world's x 0 is the middle of the flat
// view, so a pixel column c there is world x c - 400, and at the default zoom of 100 px/s the
// frame's width spans 8 seconds.
class StripViewTest : public testing::FrameTest {
  protected:
    FrameHarness::Options options() const override {
        FrameHarness::Options o;
        o.width = 800;
        o.height = 400;
        o.testAssets = stripViewAssets();
        return o;
    }
    void SetUp() override {
        FrameTest::SetUp();
        // The controllers take the harness's clock, so they are made only once the harness is
        // known to be ready.
        if (!harness || !harness->ready()) return;
        controllers = std::make_unique<testing::StripViewControllers>(harness->clock);
    }
    // Drops the fixture's own reference to the view; a test that opens several views also resets
    // it between them.
    void releaseScene() override { view.reset(); }

    // Opens a view on a song and shows it. Only the document and the view are replaced: the
    // controllers live for the whole test, so a position or track index set before the call is
    // what the new view starts from.
    template <typename View>
    void open(std::shared_ptr<Document> doc = testing::stripViewSong()) {
        document = std::move(doc);
        view = controllers->make<View>(harness->context, document);
        harness->show(view);
    }
    // Moves the current position only. The tests draw a frame before they read the scroll time or
    // the measures' rectangles.
    void seekTo(int64_t ms) { controllers->current->update(ms, 100, false); }
    // Refers to the current track view's own list. A chosen track replaces the track view and a
    // changed measure count replaces the entries, so call this again after a frame instead of
    // keeping the reference.
    std::vector<std::shared_ptr<MeasureView2d>>& measures() { return view->trackView->measureViews; }

    std::shared_ptr<Document> document;
    std::unique_ptr<testing::StripViewControllers> controllers;
    std::shared_ptr<StripView> view;
};

TEST_F(StripViewTest, TheFlatViewPutsThePositionAQuarterOfTheWidthFromTheLeft) {
    open<Marqo2dView>();
    // The scroll time is the time at world x 0, the middle of the frame. The marker stands a
    // quarter of 800 px = 200 px to the left of it, which at 100 px/s is 2000 ms, so the scroll
    // time leads the position by 2000.
    for (const int64_t position : {0, 1234, 7000}) {
        seekTo(position);
        harness->frame(*view);
        EXPECT_EQ(view->scrollTimeMs, position + 2000);
        EXPECT_EQ(view->trackView->scrollTimeMs, position + 2000);
        EXPECT_FLOAT_EQ(testing::worldPosition(view->marker).x, -200);
    }
    // The measure that starts at the position starts at the marker.
    seekTo(4000);
    harness->frame(*view);
    // Measure 2 begins at 4000 ms and the scroll time is 6000, so its left edge is (4000 - 6000) x
    // 100 / 1000 = -200. Vertically, six strings have five gaps of 10 below the 30 of space above.
    EXPECT_FLOAT_EQ(measures()[2]->rect.left, -200);
    EXPECT_FLOAT_EQ(measures()[2]->rect.top, 30);
    EXPECT_FLOAT_EQ(measures()[2]->rect.bottom, 30 + 5 * 10);
}

TEST_F(StripViewTest, TheFlatMarkerIsTruncatedToWholePixels) {
    open<Marqo2dView>();
    view->timeZoom->value = 33;  // 800 x 0.25 x 1000 / 33 = 6060.6: the lead truncates to 6060 ms
    seekTo(0);
    harness->frame(*view);
    EXPECT_EQ(view->scrollTimeMs, 6060);
    // The exact place is (0 - 6060) x 33 / 1000. Truncation goes toward zero, so the marker ends
    // one pixel to the right of -200, where flooring would have put it.
    EXPECT_FLOAT_EQ(testing::worldPosition(view->marker).x, -199);  // -199.98 truncated
}

TEST_F(StripViewTest, The25dMarkerStaysAtTheOriginJustInFrontOfTheStrip) {
    open<Marqo25dView>();
    // This view has no lead: the scroll time is the position itself, so the marker keeps x 0 at
    // the start, inside a measure (999) and on a measure's first millisecond (12000).
    for (const int64_t position : {0, 999, 12000}) {
        seekTo(position);
        harness->frame(*view);
        EXPECT_EQ(view->scrollTimeMs, position);
        const auto p = testing::worldPosition(view->marker);
        EXPECT_FLOAT_EQ(p.x, 0);
        EXPECT_FLOAT_EQ(p.z, 0.81f);
    }
}

TEST_F(StripViewTest, TheTwinsDifferAsTheirTableSays) {
    // Expected values per view. Both lay the track out over the same rectangle, 800 wide about x
    // 0; they differ in the visible range and in the z scale of the content root, where -1 mirrors
    // the depth.
    struct Case {
        bool flat;
        int32_t viewType;
        float contentZ;
        Rect track;
        Rect visible;
    } cases[] = {{true, 5, 1, {-400, 0, 400, 400}, {-400, 0, 400, 400}},
                 {false, 4, -1, {-400, 0, 400, 400}, {-100, 0, 200, 100}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flat ? "2D" : "2.5D");
        if (c.flat)
            open<Marqo2dView>();
        else
            open<Marqo25dView>();
        harness->frame(*view);
        EXPECT_EQ(view->viewType, c.viewType);
        // Element 10 of the 4 x 4 matrix is the z scale on its diagonal.
        EXPECT_FLOAT_EQ(view->contentRoot->getLocalMatrix().m[10], c.contentZ);
        EXPECT_EQ(view->trackRect(), c.track);
        EXPECT_EQ(view->visibleRect(), c.visible);
        EXPECT_EQ(view->trackView->config.materialsPrefix, "t");
        EXPECT_EQ(view->renderingState->viewportWidth, 800);
        EXPECT_EQ(view->renderingState->viewportHeight, 400);
        if (c.flat) {
            EXPECT_EQ(view->viewMatrix(), brisel::Matrix4f());
            // Bottom is 400 and top is 0, so y grows downwards, and one world unit is one pixel at
            // this frame size.
            EXPECT_EQ(view->projectionView(), brisel::Matrix4f::orthographic(-400, 400, 400, 0, -10, 10));
        } else {
            brisel::Vector3f up{0, 0, -1};
            const auto look = brisel::Matrix4f::lookAt({50, 150, -80}, {50, 0, 50}, up);
            EXPECT_EQ(view->viewMatrix(), look);
            // projectionView is the projection already multiplied by the view matrix, in that
            // order; in 2D the view matrix is the identity, so the plain projection is enough
            // there. The aspect of 2 is 800 / 400.
            EXPECT_EQ(view->projectionView(), brisel::Matrix4f::perspective(20, 2, 1, 200) * look);
        }
        // open makes the new view before it assigns over the old one. Without this reset both
        // would exist for a moment on the same controllers.
        view.reset();
    }
}

TEST_F(StripViewTest, The25dSceneKeepsTheSortModeTheHudPassLeft) {
    open<Marqo25dView>();
    view->renderingState->sortMode = 6;  // the state's initial mode
    harness->frame(*view);               // scene pass with 6, then the HUD pass sets 4
    EXPECT_EQ(view->renderingState->sortMode, 4);
    view.reset();
    open<Marqo2dView>();
    // Set to 6 again so that the 4 below has to come from this view's own frame.
    view->renderingState->sortMode = 6;
    harness->frame(*view);
    EXPECT_EQ(view->renderingState->sortMode, 4);
}

TEST_F(StripViewTest, CtrlWheelZoomsWithinTheBoundsAboutThePointer) {
    open<Marqo2dView>();
    seekTo(3000);
    harness->frame(*view);
    const int x = 600;  // track x 600 - 400 = 200
    // Works the time out from the first measure's rectangle, not from the scroll time, so it is
    // right only if the wheel event has also laid the measures out again. At first the scroll time
    // is 5000 and the measure's left edge is -500, which gives (200 + 500) x 1000 / 100 = 7000 ms.
    const auto timeUnderPointer = [&] {
        const auto& m = *measures()[0];
        const double pps = view->timeZoom->value;
        return m.measure.lock()->header->getBeginMs() + (x - 400 - m.rect.left) * 1000 / pps;
    };
    const double before = timeUnderPointer();
    const int64_t scrollBefore = view->scrollTimeMs;
    MouseModifiers ctrl;
    ctrl.control = true;
    // No frame is drawn between the wheel events and the checks, so everything below must already
    // hold when onMouseWheel returns.
    view->onMouseWheel(120, ctrl, x, 50);
    EXPECT_DOUBLE_EQ(view->timeZoom->value, 105);  // +10 % of 100 stops at the maximum
    EXPECT_NEAR(timeUnderPointer(), before, 1);
    // The pointer is 200 px right of the middle: 2000 ms at the old scale, 200000 / 105 truncated
    // to 1904 ms at the new one. The scroll time becomes 5000 - 1904 + 2000 = 5096, which keeps
    // 7000 ms under the pointer to within the lost fraction.
    EXPECT_EQ(view->scrollTimeMs, scrollBefore - static_cast<int64_t>(200000 / 105.0) + 2000);
    EXPECT_EQ(view->trackView->scrollTimeMs, view->scrollTimeMs);
    view->onMouseWheel(-120, ctrl, x, 50);
    // The step is 10 % of the current value, so 105 goes to 94.5 and not back to 100.
    EXPECT_DOUBLE_EQ(view->timeZoom->value, 94.5);
    // Each zoom truncates to whole milliseconds, so two of them get twice the tolerance.
    EXPECT_NEAR(timeUnderPointer(), before, 2);
    view->onMouseWheel(0, ctrl, x, 50);
    EXPECT_DOUBLE_EQ(view->timeZoom->value, 94.5);
}

TEST_F(StripViewTest, AWheelWithoutCtrlChangesNothingNotEvenTheLayout) {
    open<Marqo2dView>();
    harness->frame(*view);
    view->trackView->scrollTimeMs += 5000;  // a layout now would move every measure
    const Rect first = measures()[0]->rect;
    const int64_t scroll = view->scrollTimeMs;
    view->onMouseWheel(120, MouseModifiers{}, 300, 50);
    view->onMouseWheel(-120, MouseModifiers{}, 300, 50);
    EXPECT_DOUBLE_EQ(view->timeZoom->value, 100);
    EXPECT_EQ(view->scrollTimeMs, scroll);
    EXPECT_EQ(measures()[0]->rect, first);
    // The count also rules out a zoom that was changed and then put back, which the value alone
    // would not show.
    EXPECT_EQ(view->timeZoom->changeCount.load(), 0);
}

TEST_F(StripViewTest, AZoomClearsTheMeasuresWhichRebuildAtTheNewScaleWhenInView) {
    open<Marqo2dView>();
    harness->frame(*view);
    const auto firstNode = measures()[0]->node;
    ASSERT_TRUE(firstNode);
    // With the scroll time at 2000 the frame ends 400 px further on, at 6000 ms, long before the
    // last measure.
    ASSERT_FALSE(measures().back()->node);  // 14 s ahead: never in view
    MouseModifiers ctrl;
    ctrl.control = true;
    // Column 400 is track x 0, where the time under the pointer is the scroll time itself, so this
    // zoom changes the scale without shifting the scroll time.
    view->onMouseWheel(-120, ctrl, 400, 50);  // 90 px/s
    harness->frame(*view);
    const auto& m = *measures()[0];
    ASSERT_TRUE(m.node);
    EXPECT_NE(m.node, firstNode);
    // The old node must also have left the scene; otherwise the measure would be drawn at both
    // scales.
    const auto& live = view->trackView->rootNode->getChildren();
    EXPECT_EQ(std::find(live.begin(), live.end(), firstNode), live.end());
    EXPECT_FLOAT_EQ(m.rect.right - m.rect.left, 180);  // 2000 ms at 90 px/s
    // The second beat line stands at W / 2, less half a line's thickness, at the new scale.
    const auto beats = testing::nodesWithMaterial(m.node, "t.measure.beat");
    // A 4/4 measure has lines only between its four beats, hence three. At 180 px they fall at 45,
    // 90 and 135, which makes index 1 the one at the middle.
    ASSERT_EQ(beats.size(), 3u);
    EXPECT_FLOAT_EQ(testing::placementOf(*beats[1]).x, 90 - 0.5f);
    EXPECT_FALSE(measures().back()->node);
}

TEST_F(StripViewTest, AChangedMeasureCountGivesOneNewMeasureViewPerMeasure) {
    open<Marqo2dView>();
    harness->frame(*view);
    // Keeping this reference holds the old measure view in memory, so a new one cannot get the
    // same address and the inequality check below means something.
    const auto old = measures()[0];
    ASSERT_EQ(measures().size(), 8u);
    // A reimport-like change of the track's measures: one measure more.
    const uint64_t index = document->addMeasureHeader();
    document->measureHeaders[index]->setLenMs(2000);
    document->prepareForSharing();
    ASSERT_EQ(document->tracks[0]->measures.size(), 9u);
    // No change notice is sent through docChange: drawing the frame must be enough for the view to
    // find that the counts differ.
    harness->frame(*view);
    ASSERT_EQ(measures().size(), 9u);
    EXPECT_NE(measures()[0], old);
    // Each view must belong to the measure at its own index, including the eight that were there
    // before.
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(measures()[i]->measure.lock(), document->tracks[0]->measures[i]);
    EXPECT_FLOAT_EQ(measures()[8]->rect.left, measures()[7]->rect.right);
}

TEST_F(StripViewTest, AnIndexOutsideTheTracksGivesAnEmptyTrackView) {
    struct Case {
        const char* name;
        int tracks;
        int32_t index;
    } cases[] = {{"stale index", 2, 5}, {"negative index", 2, -1}, {"song without tracks", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written straight into the field before the view exists, so the view meets the index
        // while it is being built. In the last case 0 is out of range because the song has no
        // tracks.
        controllers->selectedTrack->trackIndex = c.index;
        open<Marqo2dView>(testing::stripViewSong(4, c.tracks));
        harness->frame(*view);
        // The second frame starts with the empty track view already in place, so that state has to
        // survive being drawn again.
        harness->frame(*view);
        ASSERT_TRUE(view->trackView);
        EXPECT_TRUE(view->trackView->track.expired());
        EXPECT_TRUE(measures().empty());
        EXPECT_TRUE(view->marker->getParent());
        EXPECT_TRUE(view->trackView->rootNode);
        EXPECT_TRUE(view->trackView->rootNode->getChildren().empty());
        view.reset();
    }
}

TEST_F(StripViewTest, ATrackChosenOnAnotherThreadShowsOnALaterFrameThread) {
    open<Marqo25dView>();
    harness->frame(*view);
    // This copy keeps the first track view alive after the switch; the use count at the end relies
    // on it being the only one left.
    const auto first = view->trackView;
    EXPECT_EQ(first->track.lock(), document->tracks[0]);
    // Joined at once, so nothing runs in parallel; the thread is there only to make the call come
    // from outside the rendering thread.
    std::thread([&] { controllers->selectedTrack->setTrack(1); }).join();
    EXPECT_EQ(view->trackView, first);  // queued for the rendering thread
    harness->frame(*view);
    EXPECT_EQ(view->trackView->track.lock(), document->tracks[1]);
    // The choice is stored per document under its UUID; the fallback of -1 would show that nothing
    // had been saved.
    EXPECT_EQ(harness->context->config.getDocumentInt(document->getUuid(), "selected-track", -1), 1);
    EXPECT_EQ(view->hud.track, document->tracks[1]);
    // The old track's node leaves the scene when the rendering queue runs.
    EXPECT_EQ(first.use_count(), 1);
}

TEST_F(StripViewTest, AViewClosedWithItsSceneStepsQueuedIsLeftAloneConcurrent) {
    document = testing::stripViewSong();
    std::weak_ptr<StripView> gone;
    // The view lives only inside this thread's function, so it loses its last owner there while
    // the steps queued by its creation, layout and track choice still wait.
    std::thread([&] {
        auto v = controllers->make<Marqo2dView>(harness->context, document);
        gone = v;
        v->relayoutTo({0, 0, 800, 400});
        controllers->selectedTrack->setTrack(1);
    }).join();
    // Checked before the queues run: a queued step that owned the view would still keep it alive
    // here.
    EXPECT_TRUE(gone.expired());
    // Now the leftover steps run without their view. Getting through both queues is the test, so
    // no expectation follows.
    harness->pumpRendering();
    harness->pumpUi();
}

TEST_F(StripViewTest, TheSceneStepsRunOnTheRenderingQueueWhenMadeElsewhereConcurrent) {
    document = testing::stripViewSong();
    // The join puts the thread's writes to view before the reads below.
    std::thread([&] {
        view = controllers->make<Marqo2dView>(harness->context, document);
        view->relayoutTo({0, 0, 800, 400});
    }).join();
    // Until the rendering queue runs, neither the marker nor the rectangle may have been touched
    // from the other thread.
    EXPECT_FALSE(view->marker);
    EXPECT_EQ(view->rect, Rect{});
    harness->pumpRendering();
    ASSERT_TRUE(view->marker);
    // The 800 px wide layout rectangle is moved so that x 0 is its middle.
    EXPECT_EQ(view->rect, (Rect{-400, 0, 400, 400}));
    EXPECT_TRUE(view->trackView);
}

TEST(StripZoomBoundsTest, UnusableBoundsAreReplacedWithOneWarning) {
    const double inf = std::numeric_limits<double>::infinity();
    // A bad bound is replaced on its own, but a minimum above the maximum replaces both. An
    // unusable default becomes the geometric middle, such as sqrt(10 x 40) = 20. In the last case
    // a bound is replaced and the default of 5000 is pulled down to 1000, while with usable bounds
    // the same 5000 stays.
    struct Case {
        double initial, minimum, maximum;
        ZoomBounds expected;
        bool warns;
    } cases[] = {
        {100, 10, 1000, {100, 10, 1000}, false},
        {5000, 10, 1000, {5000, 10, 1000}, false},  // usable bounds come back as read
        {100, 0, 1000, {100, ZoomBounds::kSafeMinimum, 1000}, true},
        {100, 10, inf, {100, 10, ZoomBounds::kSafeMaximum}, true},
        {100, -5, std::nan(""), {100, ZoomBounds::kSafeMinimum, ZoomBounds::kSafeMaximum}, true},
        {100, 500, 50, {100, ZoomBounds::kSafeMinimum, ZoomBounds::kSafeMaximum}, true},
        {0, 10, 1000, {100, 10, 1000}, true},  // the geometric middle of the bounds
        {inf, 10, 40, {20, 10, 40}, true},
        {5000, 0, 1000, {1000, ZoomBounds::kSafeMinimum, 1000}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.initial << " " << c.minimum << " " << c.maximum);
        // A fresh capture per case, so the count holds this case's lines only; two bad bounds
        // together still give one line.
        testing::LogCapture log;
        const ZoomBounds b = ZoomBounds::sanitised("marqo2dView", c.initial, c.minimum, c.maximum);
        EXPECT_DOUBLE_EQ(b.initial, c.expected.initial);
        EXPECT_DOUBLE_EQ(b.minimum, c.expected.minimum);
        EXPECT_DOUBLE_EQ(b.maximum, c.expected.maximum);
        EXPECT_EQ(log.snapshot().size(), c.warns ? 1u : 0u);
    }
}

// The same fixture with a minimum of 300 above a maximum of 200; the frame size and the other
// assets come from the base options.
class StripViewBadZoomTest : public StripViewTest {
  protected:
    FrameHarness::Options options() const override {
        FrameHarness::Options o = StripViewTest::options();
        o.testAssets = stripViewAssets(R"("default": 100, "min": 300, "max": 200)");
        return o;
    }
};

TEST_F(StripViewBadZoomTest, AViewWithUnusableZoomSettingsStillConvertsAndWarnsOnce) {
    open<Marqo2dView>();
    EXPECT_DOUBLE_EQ(view->timeZoom->minValue, ZoomBounds::kSafeMinimum);
    EXPECT_DOUBLE_EQ(view->timeZoom->maxValue, ZoomBounds::kSafeMaximum);
    harness->frame(*view);
    // The lead of 2000 ms shows that the default of 100 px/s was kept although both bounds were
    // replaced.
    EXPECT_EQ(view->scrollTimeMs, 2000);
    int warnings = 0;
    // Other lines may be in the log, so only those that name this view's section are counted.
    for (const std::string& line : harness->log.snapshot())
        if (line.find("marqo2dView: unusable pixelsPerSecond") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);
}

}  // namespace
}  // namespace marqo
