// The tablature view base: drag seeking, the HUD taking presses, the HUD pass's state, and the
// track choice reaching the HUD and the document's configuration through the rendering queue.

#include "views/MarqoView.h"

#include <gtest/gtest.h>

#include <thread>

#include "audio/AudioMixer.h"
#include "document/model/Document.h"
#include "document/model/Track.h"
#include "hud/HudButton.h"
#include "tests/document/model/ModelBuilders.h"
#include "tests/hud/HudTestAssets.h"
#include "tests/hud/RecordingCommand.h"
#include "tests/support/app/TestApplication.h"
#include "tests/views/FrameTest.h"
#include "tests/views/TestTablatureView.h"

namespace marqo {
namespace {

using testing::FrameHarness;

const char* const kWidgets = R"([
  {"type": "button", "id": "play", "left": 10, "top": 10, "width": 40, "height": 40, "icon": "test.icon",
   "cmd": "Record PlayPause"},
  {"type": "trackNameWidget", "id": "track", "left": 100, "top": 10, "right": 300, "height": 20}
])";

class MarqoViewTest : public testing::FrameTest {
  protected:
    FrameHarness::Options options() const override {
        FrameHarness::Options o;
        o.testAssets = testing::hudTestAssets(kWidgets);
        return o;
    }
    void SetUp() override {
        FrameTest::SetUp();
        if (!harness || !harness->ready()) return;
        document = Document::create();
        for (const char* name : {"Lead", "Rhythm", "Bass"}) {
            document->tracks.push_back(Track::create(document, {}));
            document->tracks.back()->name = name;
        }
        // The drag moves the current position of the application's open document.
        app = std::make_unique<testing::TestApplication>();
        auto song = testing::makeDocument({10000});
        song->prepareForSharing();
        playbackPos = app->documents.findOrAdd(song)->playbackPos;
        command = testing::RecordingCommand::install(*harness->context, std::make_shared<int>(0));
        view = testing::TestTablatureView::create(harness->context, document, 100);
        harness->show(view);
    }
    void releaseScene() override {
        view.reset();
        if (app) app->executeCommand("Stop");
        app.reset();
    }

    std::shared_ptr<Document> document;
    std::shared_ptr<testing::TestTablatureView> view;
    std::shared_ptr<testing::RecordingCommand> command;
    std::unique_ptr<testing::TestApplication> app;
    std::shared_ptr<PlaybackPosController> playbackPos;
};

TEST_F(MarqoViewTest, DragSeeksOnceTheDistancePasses50Ms) {
    harness->frame(*view);
    harness->leftDown(view, 200, 150);
    harness->move(view, 195, 150);  // 5 px at 100 px/s: 50 ms, not more than 50
    harness->pumpRendering();
    EXPECT_EQ(app->mixer->state, AudioMixer::Stopped);
    harness->move(view, 194, 150);  // 60 ms: moves, and the next step starts at 194
    harness->move(view, 189, 150);
    harness->pumpRendering();
    // The first move started and paused the stopped mixer.
    EXPECT_EQ(app->mixer->state, AudioMixer::Paused);
    EXPECT_EQ(playbackPos->position(), 60);
    harness->move(view, 188, 150);  // 60 ms more
    harness->pumpRendering();
    EXPECT_EQ(playbackPos->position(), 120);
    harness->move(view, 200, 150);  // back to the right: backwards in time
    harness->leftUp(view, 200, 150);
    harness->move(view, 100, 150);  // released: no drag
    harness->pumpRendering();
    EXPECT_EQ(playbackPos->position(), 0);
    EXPECT_FALSE(view->dragStartX);
}

TEST_F(MarqoViewTest, APressOnAHudButtonStartsNoDrag) {
    harness->frame(*view);
    harness->leftDown(view, 30, 30);
    harness->move(view, 20, 30);
    harness->move(view, 5, 30);
    harness->pumpRendering();
    EXPECT_FALSE(view->dragStartX);
    EXPECT_EQ(app->mixer->state, AudioMixer::Stopped);
    EXPECT_EQ(playbackPos->position(), 0);
}

TEST_F(MarqoViewTest, TheHudPassLeavesSortMode4AndColourClearingOff) {
    harness->frame(*view);
    EXPECT_EQ(view->renderingState->sortMode, 4);
    EXPECT_FALSE(view->renderingState->clearColourEnabled);
    EXPECT_TRUE(view->renderingState->clearDepthEnabled);
    // The button is drawn over the cleared scene.
    EXPECT_TRUE(harness->allNear(19, 19, 41, 41, testing::kTestIcon, 3));
    EXPECT_TRUE(harness->allNear(100, 100, 300, 190, testing::Rgba{0, 0, 0, 255}));
}

TEST_F(MarqoViewTest, TheHudFollowsThePlaybackClockOfTheHarness) {
    // The view's timer and a position controller both run on the harness's clock.
    auto position = harness->positionController(true);
    position->tick();
    position->update(1000, 100, true);
    harness->clock->advance(250);
    position->tick();
    EXPECT_EQ(position->position(), 1250);
    view->animator->add(brisel::SlideAnimation::create(
        100, [](auto&, float) {}, [] {}));
    harness->frame(*view);
    harness->clock->advance(100);
    harness->frame(*view);  // 100 ms on the view's timer end the animation
    harness->frame(*view);
    EXPECT_TRUE(view->animator->empty());
}

TEST_F(MarqoViewTest, DocumentAndZoomChangesInvalidateTheView) {
    harness->frame(*view);
    view->docChange->notify(view->docChange);
    view->timeZoom->zoomBy(10);
    harness->frame(*view);
    EXPECT_EQ(view->rebuilds, 1);
}

TEST_F(MarqoViewTest, TrackChosenOnAnotherThreadIsStoredAndReachesTheHudOnceQueue1Runs) {
    harness->frame(*view);
    std::thread([&] { view->selectedTrack->setTrack(2); }).join();
    const std::string uuid = document->getUuid();
    EXPECT_EQ(harness->context->config.getDocumentInt(uuid, "selected-track", -1), -1);
    EXPECT_FALSE(view->hud.track);
    harness->frame(*view);
    EXPECT_EQ(harness->context->config.getDocumentInt(uuid, "selected-track", -1), 2);
    EXPECT_EQ(view->hud.track, document->tracks[2]);
    harness->frame(*view);
    EXPECT_FALSE(view->hud.widget("track")->node.expired());
}

TEST_F(MarqoViewTest, ATrackIndexOutsideTheTracksChangesNothing) {
    view->selectedTrack->setTrack(7);
    harness->frame(*view);
    EXPECT_FALSE(view->getSelectedTrack());
    EXPECT_FALSE(view->hud.track);
    EXPECT_EQ(harness->context->config.getDocumentInt(document->getUuid(), "selected-track", -1), -1);
}

TEST_F(MarqoViewTest, TasksQueuedFromAnotherThreadForADroppedViewTouchNothing) {
    // The widget root step and a track change are queued from another thread, then the view goes.
    std::shared_ptr<testing::TestTablatureView> other;
    std::thread([&] {
        other = testing::TestTablatureView::create(harness->context, document, 100);
        other->selectedTrack->setTrack(1);
    }).join();
    std::weak_ptr<testing::TestTablatureView> weak = other;
    other.reset();
    EXPECT_TRUE(weak.expired());
    harness->pumpRendering();
}

}  // namespace
}  // namespace marqo
