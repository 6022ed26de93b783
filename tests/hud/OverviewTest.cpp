// The overview without a GL context: frames are stepped with `update` on the test thread, which
// owns the rendering queue. The band height, the scroll ranges, following playback, zooming about
// the pointer, marker clicks, the handles' drags fed as pointer events (each one undo step), the
// right-click rule, and a table of hostile documents and settings.

#include "hud/Overview.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include "document/model/Measure.h"
#include "document/model/MeasureHeader.h"
#include "document/model/Track.h"
#include "foundation/base/Limits.h"
#include "tests/hud/OverviewFixture.h"
#include "tests/support/LogCapture.h"

namespace marqo {
namespace {

using testing::ManualClock;
using testing::OverviewContext;
using testing::OverviewControllers;

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// A song of `measures` measures of 2000 ms in `tracks` tracks, with a stereo backing track of
// 20 s (unless `withPcm` is false).
std::shared_ptr<Document> song(int measures = 8, int tracks = 1, bool withPcm = true) {
    auto document =
        testing::makeDocument(std::vector<int64_t>(static_cast<size_t>(measures), 2000), 0, tracks);
    if (withPcm) document->pcmTrack = testing::squareTrack(2, 8000, 20, 250, {8000, 16000});
    document->prepareForSharing();
    return document;
}

class OverviewTest : public ::testing::Test {
  protected:
    void build(std::shared_ptr<Document> doc, int width = kWidth, int height = kHeight,
               const std::string& userConfig = "{}") {
        context = std::make_unique<OverviewContext>(userConfig);
        stop = testing::RecordingCommand::installAs(*context->context, "Stop");
        controllers = std::make_unique<OverviewControllers>(clock);
        document = std::move(doc);
        view = controllers->make(context->context, document);
        view->relayoutTo(Rect{0, 0, static_cast<float>(width), static_cast<float>(height)});
        frame();
        frame();
    }
    void TearDown() override {
        view.reset();
        controllers.reset();
        context.reset();
    }
    void frame() {
        context->pumpRendering();
        view->update();
    }
    // Pointer events take window coordinates: view x + W/2.
    int windowX(int viewX) const { return viewX + static_cast<int>(view->rect.right - view->rect.left) / 2; }
    void leftDrag(int fromX, int fromY, int toX, int toY, bool release = true) {
        view->onMouseLeftDown(windowX(fromX), fromY, {});
        view->onMouseMove(windowX(toX), toY, {});
        frame();
        if (release) view->onMouseLeftUp(windowX(toX), toY, {});
        frame();
    }
    testing::Point3 centre(const std::shared_ptr<Draggable>& handle) {
        return testing::worldPosition(handle->getNode());
    }

    testing::LogCapture log;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<OverviewContext> context;
    std::shared_ptr<testing::RecordingCommand> stop;
    std::unique_ptr<OverviewControllers> controllers;
    std::shared_ptr<Document> document;
    std::shared_ptr<Overview> view;
};

TEST_F(OverviewTest, BandHeightIsThreeQuartersOfTheViewAtMostAndZeroWithoutBackingTrack) {
    struct Case {
        int pcmTrackHeight;
        bool withPcm;
        int expected;
    } cases[] = {{120, true, 75}, {40, true, 40}, {120, false, 0}};
    for (const Case& c : cases) {
        build(song(2, 1, c.withPcm), kWidth, 100);
        view->pcmTrackHeight = c.pcmTrackHeight;
        EXPECT_EQ(view->pcmHeight(), c.expected) << c.pcmTrackHeight << " " << c.withPcm;
        TearDown();
    }
}

TEST_F(OverviewTest, WithoutTracksTheVerticalMaximumCoversTheHeaderOnly) {
    // spaceAbove 50 + band 60 - height 100 + ruler 24.
    build(song(0, 0, true), kWidth, 100);
    EXPECT_TRUE(view->strips.empty());
    EXPECT_EQ(view->verticalScrollbar->maximum.get(), 34);
    TearDown();
    build(song(0, 0, true), kWidth, 400);
    EXPECT_EQ(view->verticalScrollbar->maximum.get(), 0);
}

TEST_F(OverviewTest, WhilePlayingTheCurrentMarkerStaysAQuarterLeftAndTheScrollbarIsIgnored) {
    build(song());
    controllers->current->update(7000, 100, true);
    for (int i = 0; i < 5; ++i) {
        clock->advance(300);
        frame();
        EXPECT_NEAR(testing::worldPosition(view->currentMarker).x, -kWidth / 4, 1.0);
    }
    const int64_t scroll = view->scrollTimeMs;
    view->horizontalScrollbar->position = view->horizontalScrollbar->position.get() + 50;
    EXPECT_EQ(view->scrollTimeMs, scroll);
    EXPECT_TRUE(view->needsRedraw.load());
    // Stopped, the scrollbar moves the timeline by its resolution.
    controllers->current->update(7000, 100, false);
    view->horizontalScrollbar->position = 30.0;
    EXPECT_EQ(view->scrollTimeMs, 3000);
}

TEST_F(OverviewTest, CtrlWheelKeepsTheTimeUnderThePointerAndAPlainWheelDoesNothing) {
    build(song());
    MouseModifiers ctrl;
    ctrl.control = true;
    for (int windowPointerX : {100, 400, 700}) {
        for (short delta : {120, -120, 240}) {
            const int x = windowPointerX - kWidth / 2;
            const int64_t before = view->timeAtX(x);
            const double zoom = view->timeZoom->value;
            view->onMouseWheel(delta, ctrl, windowPointerX, 300);
            EXPECT_NE(view->timeZoom->value, zoom);
            EXPECT_NEAR(static_cast<double>(view->timeAtX(x)), static_cast<double>(before), 1.0);
            frame();
        }
    }
    const double zoom = view->timeZoom->value;
    const int64_t scroll = view->scrollTimeMs;
    view->onMouseWheel(120, {}, 100, 300);
    view->onMouseWheel(0, ctrl, 100, 300);
    EXPECT_EQ(view->timeZoom->value, zoom);
    EXPECT_EQ(view->scrollTimeMs, scroll);
}

TEST_F(OverviewTest, ClicksOnTheTimelineSetTheMarkersTurnRepeatOnAndStop) {
    build(song());
    // At 20 pixels per second, view x 100 is 5000 ms and x -40 is -2000 ms.
    view->onMouseLeftDown(windowX(100), 300, {});
    view->onMouseLeftUp(windowX(100), 300, {});
    EXPECT_EQ(controllers->start->position(), 5000);
    EXPECT_FALSE(controllers->stop->enabled.load());
    view->onMouseRightDown(windowX(160), 300, {});
    view->onMouseRightUp(windowX(160), 300, {});
    EXPECT_EQ(controllers->stop->position(), 8000);
    EXPECT_TRUE(controllers->stop->enabled.load());
    EXPECT_EQ(*stop->lines, (std::vector<std::string>{"Stop", "Stop"}));
    frame();
    EXPECT_NEAR(testing::worldPosition(view->startMarkerNode).x, 100, 0.01);
    EXPECT_NEAR(testing::worldPosition(view->stopMarkerNode).x, 160, 0.01);
    EXPECT_TRUE(view->stopMarkerNode->isVisible());
}

TEST_F(OverviewTest, OffsetHandleAtFiftyPixelsPerSecondMovesTwoSecondsPerHundredPixelsAsOneUndoStep) {
    for (int32_t startFrames : {0, -8000 * 3}) {
        auto doc = song();
        doc->pcmTrack->offsetFrames = startFrames;
        build(doc);
        view->timeZoom->value = 50;
        view->invalidate();
        frame();
        const auto handle = view->offsetHandle;
        ASSERT_TRUE(handle);
        const auto c = centre(handle);
        const int64_t before = doc->pcmTrack->getOffsetMs();
        EXPECT_EQ(static_cast<int>(c.x), static_cast<int>(before * 50 / 1000));
        leftDrag(static_cast<int>(c.x), static_cast<int>(c.y), static_cast<int>(c.x) + 100,
                 static_cast<int>(c.y));
        EXPECT_EQ(doc->pcmTrack->getOffsetMs(), std::max<int64_t>(0, before + 2000));
        ASSERT_TRUE(controllers->undoRedo->canUndo());
        controllers->undoRedo->undo(doc);
        EXPECT_EQ(doc->pcmTrack->offsetFrames.load(), startFrames);
        EXPECT_FALSE(controllers->undoRedo->canUndo());
        TearDown();
    }
}

TEST_F(OverviewTest, TabBeginHandleMovesTheTablatureTwoSecondsPerHundredPixels) {
    auto doc = song();
    doc->tabBegOffsetMs = 1000;
    doc->updateMeasureHeaderTimes(0);
    build(doc);
    view->timeZoom->value = 50;
    view->invalidate();
    frame();
    const auto handle = view->strips[0]->tabOffsetHandle;
    ASSERT_TRUE(handle);
    const auto c = centre(handle);
    EXPECT_EQ(static_cast<int>(c.x), 50);
    leftDrag(50, static_cast<int>(c.y), 150, static_cast<int>(c.y));
    EXPECT_EQ(doc->tabBegOffsetMs.load(), 3000);
    EXPECT_EQ(doc->measureHeaders[0]->getBeginMs(), 3000);
    controllers->undoRedo->undo(doc);
    EXPECT_EQ(doc->tabBegOffsetMs.load(), 1000);
    EXPECT_EQ(doc->measureHeaders[0]->getBeginMs(), 1000);
}

TEST_F(OverviewTest, EndLockHandleLocksToTheTimeUnderThePointerAndRightClickRemovesIt) {
    build(song());
    view->timeZoom->value = 50;
    view->invalidate();
    frame();
    frame();
    // Measure 1 ends at 4000 ms: x 200 at 50 pixels per second.
    ASSERT_GE(view->strips[0]->endLockHandles.size(), 2u);
    const auto handle = view->strips[0]->endLockHandles[1];
    ASSERT_TRUE(handle);
    const auto c = centre(handle);
    EXPECT_NEAR(c.x, 199, 1.0);
    leftDrag(static_cast<int>(c.x), static_cast<int>(c.y), 225, static_cast<int>(c.y));
    const auto& header = document->measureHeaders[1];
    EXPECT_EQ(header->endLockMs.load(), 4500);
    EXPECT_EQ(header->getEndMs(), 4500);
    frame();
    // Right press and release on the handle remove the lock, as one more undo step.
    const auto moved = centre(handle);
    view->onMouseRightDown(windowX(static_cast<int>(moved.x)), static_cast<int>(moved.y), {});
    view->onMouseRightUp(windowX(static_cast<int>(moved.x)), static_cast<int>(moved.y), {});
    EXPECT_EQ(header->endLockMs.load(), 0);
    EXPECT_TRUE(stop->lines->empty());
    controllers->undoRedo->undo(document);
    EXPECT_EQ(header->endLockMs.load(), 4500);
    controllers->undoRedo->undo(document);
    EXPECT_EQ(header->endLockMs.load(), 0);
    EXPECT_EQ(header->getEndMs(), 4000);
    EXPECT_FALSE(controllers->undoRedo->canUndo());
}

TEST_F(OverviewTest, EndLockDraggedFarLeftOfItsMeasureKeepsEveryLengthPositive) {
    build(song());
    view->timeZoom->value = 50;
    view->invalidate();
    frame();
    frame();
    const auto handle = view->strips[0]->endLockHandles[3];
    ASSERT_TRUE(handle);
    const auto c = centre(handle);
    for (int x : {100, 0, -300})
        leftDrag(static_cast<int>(c.x), static_cast<int>(c.y), x, static_cast<int>(c.y));
    for (const auto& header : document->measureHeaders) EXPECT_GT(header->lenMs.load(), 0);
}

// A zoom clears the strips' measures and builds again only those in view: the handle of a
// measure now out of view is not drawn, and a press where it stood before the zoom must not take
// it (it would lock the end of a measure the user cannot see).
TEST_F(OverviewTest, AHandleWhoseMeasureLeftTheViewWithAZoomTakesNoPress) {
    build(song(12));
    view->timeZoom->value = 50;
    view->invalidate();
    frame();
    frame();
    // Measure 2 ends at 6000 ms: x 300 at 50 pixels per second.
    ASSERT_TRUE(view->strips[0]->endLockHandles[2]);
    const auto before = centre(view->strips[0]->endLockHandles[2]);
    EXPECT_NEAR(before.x, 299, 1.0);
    // At 400 pixels per second measure 2 spans x 1600 to 2400, far right of the view (and of
    // what the strip builds); at x 300 stands no handle (measure 0 ends at x 800).
    view->timeZoom->value = 400;
    view->invalidate();
    frame();
    frame();
    EXPECT_FALSE(view->draggables.findAt(static_cast<int>(before.x), static_cast<int>(before.y)));
    leftDrag(static_cast<int>(before.x), static_cast<int>(before.y), 350, static_cast<int>(before.y));
    for (const auto& header : document->measureHeaders) EXPECT_EQ(header->endLockMs.load(), 0);
    EXPECT_FALSE(controllers->undoRedo->canUndo());
}

// An edit of the tablature (every end-lock drag step is one) leaves the backing track's waveform
// as it was: the strips keep their waveform segments. A change of what the waveform shows makes
// them again.
TEST_F(OverviewTest, WaveformsAreMadeAgainOnlyWhenTheBackingTrackOrTheZoomChanged) {
    const auto anotherTrack = [] { return testing::squareTrack(2, 8000, 20, 250, {8000, 16000}); };
    struct Case {
        const char* change;
        std::function<void(Overview&, Document&)> apply;
        bool remade;
    } cases[] = {
        {"an end lock", [](Overview&, Document& d) { d.measureHeaders[1]->endLockMs = 4500; }, false},
        {"nothing but a notice", [](Overview&, Document&) {}, false},
        {"the offset, by one frame", [](Overview&, Document& d) { d.pcmTrack->offsetFrames += 1; }, true},
        {"the zoom", [](Overview& v, Document&) { v.timeZoom->value = 40; }, true},
        {"another backing track", [&](Overview&, Document& d) { d.setPcmTrack(anotherTrack()); }, true},
        {"no backing track", [](Overview&, Document& d) { d.setPcmTrack(nullptr); }, true},
    };
    for (const Case& c : cases) {
        build(song());
        ASSERT_FALSE(view->strips[0]->waveform.segments.empty());
        const auto before = view->strips[0]->waveform.segments.front();
        c.apply(*view, *document);
        controllers->docChange->notify(controllers->docChange);
        frame();
        const auto& segments = view->strips[0]->waveform.segments;
        const bool kept = !segments.empty() && segments.front() == before;
        EXPECT_EQ(!kept, c.remade) << c.change;
    }
}

TEST_F(OverviewTest, AReleaseOffTheHandleClosesTheTransaction) {
    build(song());
    const auto c = centre(view->offsetHandle);
    view->onMouseLeftDown(windowX(static_cast<int>(c.x)), static_cast<int>(c.y), {});
    view->onMouseMove(windowX(static_cast<int>(c.x) + 40), static_cast<int>(c.y), {});
    view->onMouseMove(windowX(static_cast<int>(c.x) + 60), 400, {});
    view->onMouseLeftUp(windowX(300), 500, {});
    EXPECT_FALSE(view->draggedHandle);
    EXPECT_EQ(document->pcmTrack->getOffsetMs(), 3000);
    ASSERT_TRUE(controllers->undoRedo->canUndo());
    controllers->undoRedo->undo(document);
    EXPECT_EQ(document->pcmTrack->getOffsetMs(), 0);
    EXPECT_FALSE(controllers->undoRedo->canUndo());
}

TEST_F(OverviewTest, ARightPressOnTheTimelineReleasedOverAHandleClicksNothing) {
    build(song());
    view->timeZoom->value = 50;
    view->invalidate();
    frame();
    frame();
    const auto handle = view->strips[0]->endLockHandles[1];
    ASSERT_TRUE(handle);
    const auto c = centre(handle);
    leftDrag(static_cast<int>(c.x), static_cast<int>(c.y), 225, static_cast<int>(c.y));
    frame();
    const auto locked = centre(handle);
    const int hx = windowX(static_cast<int>(locked.x)), hy = static_cast<int>(locked.y);
    // Pressed on the handle, released elsewhere: nothing; the press is forgotten.
    view->onMouseRightDown(hx, hy, {});
    view->onMouseRightUp(windowX(-300), 400, {});
    EXPECT_FALSE(view->rightPressedHandle);
    // Pressed on the timeline, released over the handle clicked before: nothing either.
    view->onMouseRightDown(windowX(-300), 400, {});
    view->onMouseRightUp(hx, hy, {});
    EXPECT_EQ(document->measureHeaders[1]->endLockMs.load(), 4500);
}

TEST_F(OverviewTest, TheHeightHandleSetsTheBandHeightAndNeverMakesItNegative) {
    build(song());
    auto wrapper = std::make_shared<testing::RecordingWindowWrapper>();
    view->setWindowWrapper(wrapper);
    const auto c = centre(view->heightHandle);
    EXPECT_EQ(static_cast<int>(c.y), 60);
    view->onMouseMove(windowX(0), 60, {});
    leftDrag(0, 60, 0, 100);
    EXPECT_EQ(view->pcmTrackHeight, 100);
    EXPECT_EQ(view->pcmHeight(), 100);
    leftDrag(0, 100, 0, -50);
    EXPECT_EQ(view->pcmTrackHeight, 0);
    const auto lines = wrapper->lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "sizeNS");
    EXPECT_EQ(lines.back(), "default");
}

TEST_F(OverviewTest, ScrollTimeWithAnUnchangedScrollbarPositionLeavesTheScrollbarAlone) {
    build(song());
    int told = 0;
    auto observer =
        std::make_shared<briselui::scrollbar_observer>(briselui::scrollbar_observer{[&](double) { ++told; }});
    view->horizontalScrollbar->addObserver(observer);
    view->horizontalScrollbar->position = 20.0;
    EXPECT_EQ(view->scrollTimeMs, 2000);
    told = 0;
    MouseModifiers ctrl;
    ctrl.control = true;
    // A zoom about the centre keeps the scroll time, so the scrollbar is not touched.
    view->onMouseWheel(120, ctrl, kWidth / 2, 300);
    EXPECT_EQ(view->scrollTimeMs, 2000);
    EXPECT_EQ(told, 0);
}

// Documents and settings a hostile file or a broken configuration could give: nothing may crash,
// hang or allocate without bound, and a replaced setting says so once.
TEST_F(OverviewTest, HostileDocumentsAndSettingsAreDrawnSafely) {
    struct Case {
        const char* name;
        int32_t offsetFrames;
        uint32_t rate;
        int64_t tabOffset;
        std::string userConfig;
        int warnings;
    } cases[] = {
        {"offset at the int32 maximum", INT32_MAX, 8000, 0, "{}", 0},
        {"offset at the int32 minimum", INT32_MIN, 8000, 0, "{}", 0},
        {"a 1 Hz rate", 0, 1, 0, "{}", 0},
        {"a 1 Hz rate far out", INT32_MAX, 1, 0, "{}", 0},
        {"a negative tab offset", 0, 8000, -5000, "{}", 0},
        {"segment size 0", 0, 8000, 0, R"({"overview": {"pcmDisplay": {"segmentSize": 0}}})", 1},
        {"segment size at the int32 maximum", 0, 8000, 0,
         R"({"overview": {"pcmDisplay": {"segmentSize": 2147483647}}})", 1},
        {"resolution 0", 0, 8000, 0, R"({"overview": {"timelineScroll": {"resolution": 0}}})", 1},
        {"zoom minimum 0", 0, 8000, 0, R"({"overview": {"pixelsPerSecond": {"min": 0}}})", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = testing::makeDocument(std::vector<int64_t>(4, 2000), c.tabOffset, 1);
        doc->pcmTrack = testing::squareTrack(2, c.rate, c.rate == 1 ? 600 : 4, 250, {1000});
        doc->pcmTrack->offsetFrames = c.offsetFrames;
        doc->prepareForSharing();
        const size_t before = log.countWithPrefix("Strumvane W: ");
        build(doc, kWidth, kHeight, c.userConfig);
        EXPECT_EQ(log.countWithPrefix("Strumvane W: ") - before, static_cast<size_t>(c.warnings));
        MouseModifiers ctrl;
        ctrl.control = true;
        for (int i = 0; i < 30; ++i) view->onMouseWheel(-120, ctrl, 700, 300);
        frame();
        for (int i = 0; i < 60; ++i) view->onMouseWheel(120, ctrl, 100, 300);
        frame();
        view->horizontalScrollbar->position = view->horizontalScrollbar->maximum.get();
        frame();
        controllers->current->update(INT64_MAX / 4, 100, true);
        frame();
        if (view->offsetHandle) {
            const auto h = centre(view->offsetHandle);
            leftDrag(static_cast<int>(h.x), static_cast<int>(h.y), -399, static_cast<int>(h.y));
        }
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_LE(view->pcmDisplay.storedColumns(ch), limits::kPcmPeakMaxColumns);
        EXPECT_GT(view->scrollResolution, 0);
        EXPECT_GT(view->segmentSize, 0);
        EXPECT_LE(view->segmentSize, PcmDisplayStrip::kMaxSegmentSize);
        EXPECT_GT(view->timeZoom->minValue, 0);
        TearDown();
    }
}

}  // namespace
}  // namespace marqo

namespace marqo {
namespace {

// The materials of the shipped file without one section.
std::string materialsWithout(const std::string& name) {
    std::ifstream in(testing::FrameHarness::shippedAssets() / "materials.mdb");
    std::stringstream text;
    text << in.rdbuf();
    std::string all = text.str();
    const size_t at = all.find("\n@" + name + "\n");
    if (at == std::string::npos) return all;
    const size_t end = all.find("\n@", at + 1);
    all.erase(at, end - at);
    return all;
}

// Strip layouts run on the worker pool while the calling thread waits: a strip whose layout
// throws (here: its measure views miss a material) ends the wait with one error line per strip.
TEST(OverviewThreadTest, AStripThatThrowsDuringParallelLayoutEndsTheLayoutWithOneErrorLine) {
    testing::LogCapture log;
    OverviewContext context("{}", {{"materials.mdb", materialsWithout("overview.measure.beat")}});
    auto clock = std::make_shared<ManualClock>();
    OverviewControllers controllers(clock);
    auto document = testing::makeDocument(std::vector<int64_t>(4, 2000), 0, 2);
    document->prepareForSharing();
    auto view = controllers.make(context.context, document);
    view->relayoutTo(Rect{0, 0, 800, 600});
    const auto errors = log.withPrefix("Strumvane E: Overview: the layout of track strip");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("strip 0"), std::string::npos);
    EXPECT_NE(errors[1].find("strip 1"), std::string::npos);
    // The next layout waits again and ends again.
    view->relayoutTo(Rect{0, 0, 640, 480});
    EXPECT_EQ(log.withPrefix("Strumvane E: Overview: the layout of track strip").size(), 4u);
    view.reset();
}

// A missing marker material stops the scene task: frames then do nothing and input is ignored,
// with one error line and no crash.
TEST(OverviewScene, AMissingMaterialLeavesTheBackgroundAndOneErrorLine) {
    testing::LogCapture log;
    OverviewContext context("{}", {{"materials.mdb", materialsWithout("overview.marker.start")}});
    auto clock = std::make_shared<ManualClock>();
    OverviewControllers controllers(clock);
    auto document = song();
    auto view = controllers.make(context.context, document);
    view->relayoutTo(Rect{0, 0, 800, 600});
    context.pumpRendering();
    EXPECT_FALSE(view->sceneReady());
    view->update();
    view->onMouseLeftDown(400, 300, {});
    view->onMouseMove(420, 300, {});
    view->onMouseLeftUp(420, 300, {});
    view->onMouseRightDown(400, 300, {});
    view->onMouseRightUp(400, 300, {});
    view->onMouseWheel(120, MouseModifiers{true}, 400, 300);
    EXPECT_EQ(log.countWithPrefix("Strumvane E: "), 1u);
    EXPECT_EQ(controllers.start->position(), 0);
    view.reset();
}

}  // namespace
}  // namespace marqo
