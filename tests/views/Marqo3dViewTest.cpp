// The 3D view on the frame harness with the shipped assets (the test thread owns queues 0 and 1):
// how it lays out its measures from the tab begin offset, which it places in the render distance,
// the rebuilds that relayouts, zooms and track changes cause, the camera fixed by a task from
// another thread, and views dropped with their tasks still queued.

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "document/model/Event.h"
#include "document/model/Measure.h"
#include "document/model/Note.h"
#include "document/model/Track.h"
#include "tests/views/FrameTest.h"
#include "tests/views/StripViewFixture.h"
#include "views/Marqo3dView.h"

namespace marqo {
namespace {

using namespace testing;

class Marqo3dViewTest : public testing::FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        if (!harness || !harness->ready()) return;
        controllers = std::make_unique<testing::StripViewControllers>(harness->clock);
        // The worked examples' scale: 10 units per second, 30 units ahead.
        userConfig(R"({"marqo3dView": {"pixelsPerSecond": {"default": 10, "min": 2, "max": 40},
                       "renderDistance": 30}})");
    }
    void releaseScene() override { view.reset(); }

    void userConfig(const std::string& json) {
        std::ofstream(harness->userConfig) << json;
        harness->context->config.load();
    }
    std::shared_ptr<Marqo3dView> make(const std::shared_ptr<Document>& document) {
        view = controllers->make<Marqo3dView>(harness->context, document);
        return view;
    }
    // Whether the node still hangs in the view's scene.
    bool inScene(const std::shared_ptr<brisel::Node>& node) const {
        return !findNodes(view->sceneRoot, [&](const brisel::Node& n) { return &n == node.get(); }).empty();
    }
    void frameAt(int64_t ms) {
        controllers->current->update(ms, 100, false);
        harness->frame(*view);
    }

    std::unique_ptr<testing::StripViewControllers> controllers;
    std::shared_ptr<Marqo3dView> view;
};

TEST_F(Marqo3dViewTest, MeasuresLieFromTheTabBeginAtTheZoomAndShowWithinTheRenderDistance) {
    make(makeDocument({2000, 2000}, 1000));
    harness->show(view);
    ASSERT_EQ(view->measureViews.size(), 2u);
    const auto& a = *view->measureViews[0];
    const auto& b = *view->measureViews[1];
    EXPECT_DOUBLE_EQ(a.startDistance, 10);
    EXPECT_DOUBLE_EQ(a.endDistance, 30);
    EXPECT_DOUBLE_EQ(b.startDistance, 30);
    EXPECT_DOUBLE_EQ(b.endDistance, 50);
    EXPECT_EQ(a.beginMs, 1000);
    EXPECT_EQ(a.endMs, 3000);
    EXPECT_EQ(b.beginMs, 3000);
    EXPECT_EQ(b.endMs, 5000);

    // At 2000 ms the window is 20 .. 50: both measures, the first passing the fretboard.
    frameAt(2000);
    ASSERT_TRUE(a.node && b.node);
    EXPECT_FLOAT_EQ(testing::worldPosition(a.node).y, -10);
    EXPECT_FLOAT_EQ(testing::worldPosition(b.node).y, 10);
    // At 0 ms the window is 0 .. 30: the second measure (30 .. 50) touches it.
    frameAt(0);
    EXPECT_TRUE(b.node->isVisible());
    frameAt(-1000);
    EXPECT_FALSE(b.node->isVisible());
}

TEST_F(Marqo3dViewTest, ARelayoutAndAZoomRebuildTheMeasureViews) {
    make(makeDocument({2000, 2000}, 1000));
    harness->show(view);
    frameAt(2000);
    const std::weak_ptr<MeasureView3d> first = view->measureViews[0];
    const auto firstNode = view->measureViews[0]->node;
    ASSERT_TRUE(firstNode);

    harness->show(view);
    EXPECT_TRUE(first.expired());
    EXPECT_FALSE(view->measureViews[0]->node);
    frameAt(2000);
    ASSERT_TRUE(view->measureViews[0]->node);
    EXPECT_NE(view->measureViews[0]->node, firstNode);
    // The dropped view's node left the scene.
    EXPECT_FALSE(inScene(firstNode));

    // Ctrl with the wheel: 10 -> 11, rebuilt at the new zoom on the next frame.
    const auto before = view->measureViews[0];
    MouseModifiers ctrl;
    ctrl.control = true;
    harness->wheel(view, 120, 10, 10, ctrl);
    frameAt(2000);
    EXPECT_DOUBLE_EQ(view->timeZoom->value, 11);
    ASSERT_NE(view->measureViews[0], before);
    EXPECT_DOUBLE_EQ(view->measureViews[0]->startDistance, 11);
    EXPECT_FLOAT_EQ(testing::worldPosition(view->measureViews[0]->node).y, 11 - 22);

    // Without the control key, or with no turn, nothing changes; down zooms out.
    const auto settled = view->measureViews[0];
    harness->wheel(view, 120, 10, 10);
    harness->wheel(view, 0, 10, 10, ctrl);
    frameAt(2000);
    EXPECT_DOUBLE_EQ(view->timeZoom->value, 11);
    EXPECT_EQ(view->measureViews[0], settled);
    harness->wheel(view, -120, 10, 10, ctrl);
    frameAt(2000);
    EXPECT_NEAR(view->timeZoom->value, 9.9, 1e-9);
}

TEST_F(Marqo3dViewTest, EventsWithNotesGetChordViewsWhenTheirMeasureComesIntoView) {
    auto document = makeDocument({2000, 2000});
    const auto& track = document->tracks[0];
    auto struck = appendNote(appendEvent(track->measures[1], 0, 65536), 2, 5);
    appendNote(appendEvent(track->measures[1], 65536, 65536), 2, 5)->tiePrevious = struck;
    document->prepareForSharing();
    make(document);
    harness->show(view);
    frameAt(-3000);
    EXPECT_FALSE(view->measureViews[1]->node);
    frameAt(0);
    ASSERT_TRUE(view->measureViews[1]->node);
    EXPECT_EQ(view->measureViews[1]->chords.size(), 1u);
}

TEST_F(Marqo3dViewTest, TheCameraLooksFromBehindTheNeckAndStepsBackUpTheNeck) {
    make(makeDocument({2000}));
    view->cameraX = 20;
    view->cameraZ = 1;
    brisel::Vector3f up{0, 0, 1};
    const brisel::Matrix4f expected = brisel::Matrix4f::lookAt({20, -21, 12}, {20.25F, 2, 5}, up);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(view->viewMatrix().m[i], expected.m[i]) << i;
}

// fixCameraOnFret comes from the thread that runs the commands; the camera moves only once the
// rendering queue has run its task.
TEST_F(Marqo3dViewTest, CameraFixedFromAnotherThreadMovesAfterTheRenderingQueueRuns) {
    make(makeDocument({2000, 2000}));
    harness->show(view);
    frameAt(0);
    ASSERT_EQ(view->fretBoard.numFrets, 24);
    struct Case {
        int fret;
        bool follows;
        int fixedOn;
    };
    const Case cases[] = {{0, true, 0}, {99, false, 24}, {-3, false, 1}, {7, false, 7}, {0, true, 0}};
    int64_t now = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fret);
        const float x = view->cameraX;
        const bool follows = view->followCamera;
        std::thread commands([&] { view->fixCameraOnFret(c.fret); });
        commands.join();
        // Nothing yet: the task waits on queue 1.
        EXPECT_EQ(view->followCamera, follows);
        EXPECT_EQ(view->cameraX, x);
        frameAt(now += 16);
        EXPECT_EQ(view->followCamera, c.follows);
        if (c.follows) {
            EXPECT_EQ(view->cameraX, view->follower.x);
        } else {
            EXPECT_FLOAT_EQ(view->cameraX, view->fretBoard.fretCenter(c.fixedOn));
            EXPECT_EQ(view->cameraZ, 0);
            EXPECT_EQ(view->fretBoard.debugCameraFret, c.fixedOn);
        }
    }
    // Following again leaves the last box where it was.
    EXPECT_EQ(testing::nodesWithMaterial(view->sceneRoot, "marqo3d.fretboard.debug.cam").size(), 1u);
}

TEST_F(Marqo3dViewTest, TrackChangesRebuildTheBoardAndTheMeasures) {
    auto document = makeDocument({2000, 2000, 2000}, 0, 2);
    document->tracks[1]->tuning = {28, 33, 38, 43};
    document->tracks[1]->measures.pop_back();
    make(document);
    harness->show(view);
    frameAt(0);
    EXPECT_EQ(view->fretBoard.stringPositions.size(), 6u);
    const auto measures = view->measuresNode;

    controllers->selectedTrack->setTrack(1);
    frameAt(0);
    EXPECT_EQ(view->fretBoard.stringPositions.size(), 4u);
    EXPECT_EQ(view->measureViews.size(), 2u);
    EXPECT_NE(view->measuresNode, measures);
    EXPECT_FALSE(inScene(measures));
    EXPECT_EQ(harness->context->config.getDocumentInt(document->getUuid(), "selected-track", -1), 1);

    // An index past the list: a track without measures or strings; the stored choice stays.
    controllers->selectedTrack->setTrack(5);
    frameAt(100);
    frameAt(200);
    EXPECT_TRUE(view->measureViews.empty());
    EXPECT_TRUE(view->fretBoard.stringPositions.empty());
    EXPECT_EQ(harness->context->config.getDocumentInt(document->getUuid(), "selected-track", -1), 1);
    // A relayout and an invalidation keep it so.
    harness->show(view);
    view->invalidate();
    frameAt(300);
    EXPECT_TRUE(view->measureViews.empty());
}

TEST_F(Marqo3dViewTest, ADocumentWithoutTracksDrawsTheBareBoard) {
    auto document = Document::create();
    make(document);
    harness->show(view);
    frameAt(0);
    frameAt(1000);
    EXPECT_TRUE(view->measureViews.empty());
    EXPECT_EQ(view->fretBoard.frets.size(), 25u);
}

// A view made on the opening thread queues its scene steps on the rendering queue; dropped before
// that queue runs, its tasks must leave it alone.
TEST_F(Marqo3dViewTest, ViewDroppedOnAnotherThreadWithItsTasksStillQueued) {
    auto document = makeDocument({2000, 2000});
    std::thread opening([&] {
        auto dropped = controllers->make<Marqo3dView>(harness->context, document);
        dropped->relayoutTo(harness->fullRect());
        dropped->fixCameraOnFret(5);
        dropped->invalidate();
        controllers->selectedTrack->setTrack(1);
        controllers->docChange->notify(controllers->docChange);
    });
    opening.join();
    harness->pumpRendering();
    harness->pumpUi();

    // And one shown, with measures built, dropped with a relayout and a camera task queued.
    make(document);
    harness->show(view);
    frameAt(0);
    std::thread commands([&] {
        view->fixCameraOnFret(3);
        view->relayoutTo(harness->fullRect());
    });
    commands.join();
    view.reset();
    harness->pumpRendering();
}

}  // namespace
}  // namespace marqo
