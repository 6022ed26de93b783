// The HUD inside the program: a tablature view of an open document of the test application,
// made current by the window's set-view sequence, reads the program's state every frame (speed,
// full screen, playing, user activity, current screen, run-up, repeat) and hands its clicks to
// the program's command registry.

#include <gtest/gtest.h>

#include "app/core/DocumentWrapper.h"
#include "audio/AudioMixer.h"
#include "audio/PlaybackSpeedController.h"
#include "document/model/Document.h"
#include "document/model/Track.h"
#include "engine/scene/Node.h"
#include "hud/HudButton.h"
#include "hud/HudPlaybackSpeed.h"
#include "tests/support/app/TestApplication.h"
#include "tests/views/FrameTest.h"
#include "tests/views/TestTablatureView.h"

namespace marqo {
namespace {

using testing::FrameHarness;

// Drives a view's HUD inside the test application and checks it against the program's state.
// Set-up builds the application, then the harness on its context, then a document with one named
// track, and makes a tablature view of that document current. The tests change the application
// directly and look at the next frame or a freshly filled HudContext, while clicks go through the
// harness to a button and on to the command registry. Teardown lets go of the view before it
// removes the document.
class HudApplicationTest : public testing::FrameTest {
  protected:
    // Reads app->context, so SetUp has to create the application before it calls the base set-up.
    FrameHarness::Options options() const override {
        FrameHarness::Options o;
        o.width = 1280;
        o.height = 720;
        o.context = app->context;
        return o;
    }
    void SetUp() override {
        app = std::make_unique<testing::TestApplication>();
        FrameTest::SetUp();
        if (!harness || !harness->ready()) return;
        auto document = Document::create();
        document->tracks.push_back(Track::create(document, {}));
        document->tracks.back()->name = "Lead";
        wrapper = app->documents.findOrAdd(document);
        view = testing::TestTablatureView::createFor(app->context, *wrapper, "marqo2d");
        app->setCurrentView(view);
        harness->pumpRendering();
    }
    // Copes with a SetUp that returned early, which leaves view and wrapper null. The wrapper is
    // kept until last because it names the document to remove.
    void releaseScene() override {
        if (app) app->setCurrentView({});
        view.reset();
        if (wrapper) app->documents.remove(wrapper->document);
        wrapper.reset();
    }
    HudContext programState() {
        HudContext c;
        view->hud.readProgramState(c);
        return c;
    }
    // The cast is unchecked: the id must belong to a widget that is a HudButton.
    std::shared_ptr<HudButton> button(const std::string& id) {
        return std::static_pointer_cast<HudButton>(view->hud.widget(id));
    }
    // Presses and releases at the centre of the button's laid-out box, then runs the rendering
    // work only. A command the click posts to the UI thread still waits for pumpUi().
    void click(const std::string& id) {
        auto b = button(id);
        const int x = static_cast<int>((b->left + b->right) / 2);
        const int y = static_cast<int>((b->top + b->bottom) / 2);
        harness->leftDown(view, x, y);
        harness->leftUp(view, x, y);
        harness->pumpRendering();
    }

    std::unique_ptr<testing::TestApplication> app;
    std::shared_ptr<DocumentWrapper> wrapper;
    std::shared_ptr<testing::TestTablatureView> view;
};

TEST_F(HudApplicationTest, TheSetViewSequenceLaysTheViewOutAndGivesItTheWindow) {
    EXPECT_EQ(view->getWindowWrapper(), app->windowWrapper);
    EXPECT_EQ(view->rect, app->clientRect);
    EXPECT_TRUE(view->hud.widget("playPause")->computed);
    auto other = testing::TestTablatureView::createFor(app->context, *wrapper, "marqo2d");
    app->setCurrentView(other);
    EXPECT_FALSE(view->getWindowWrapper());
    EXPECT_EQ(other->getWindowWrapper(), app->windowWrapper);
    // Makes the fixture's view current again before the local one goes out of scope.
    app->setCurrentView(view);
}

TEST_F(HudApplicationTest, TheFrameContextFollowsTheProgram) {
    HudContext c = programState();
    EXPECT_EQ(c.view, ViewGL::kMarqo2d);
    EXPECT_EQ(c.fullScreen, false);
    EXPECT_EQ(c.playing, false);
    EXPECT_EQ(c.repeatModeEnabled, false);
    EXPECT_EQ(c.speedPercent, 100);
    app->fullScreen = true;
    wrapper->stopMarker->enabled = true;
    app->speedController->setSpeed(80);
    c = programState();
    EXPECT_EQ(c.fullScreen, true);
    EXPECT_EQ(c.repeatModeEnabled, true);
    EXPECT_EQ(c.speedPercent, 80);
    // The view kind is taken from the program's current view, not from the view that owns this
    // HUD, so it reads 0 here.
    app->currentView.reset();
    EXPECT_EQ(programState().view, 0);
}

TEST_F(HudApplicationTest, ControlsHideWhilePlayingUntilThePointerMoves) {
    harness->frame(*view);
    auto playPause = button("playPause")->node.lock();
    ASSERT_TRUE(playPause);
    EXPECT_TRUE(playPause->isVisible());
    app->mixer->state = AudioMixer::Playing;  // the timer starts inactive
    harness->frame(*view);
    EXPECT_FALSE(playPause->isVisible());
    harness->move(view, 10, 10);
    harness->frame(*view);
    EXPECT_TRUE(playPause->isVisible());
    app->mixer->state = AudioMixer::Stopped;
}

TEST_F(HudApplicationTest, TheSpeedTextFollowsTheSpeedController) {
    // Draws once at the initial speed, so the second frame has to replace a text already shown.
    harness->frame(*view);
    app->speedController->setSpeed(110);
    harness->frame(*view);
    EXPECT_EQ(std::static_pointer_cast<HudPlaybackSpeed>(view->hud.widget("speedText"))->shownSpeed, 110);
}

TEST_F(HudApplicationTest, ClicksReachTheProgramsCommandsOnTheUiThread) {
    app->addProbe("Speed");
    app->addProbe("RepeatModeToggle");
    harness->frame(*view);
    click("speedUp");
    click("repeat");
    // The clicks have only been queued so far; pumpUi() runs both commands, in click order.
    EXPECT_TRUE(app->probeLines().empty());
    harness->pumpUi();
    EXPECT_EQ(app->probeLines(), (std::vector<std::string>{"Speed Up 10", "RepeatModeToggle"}));
}

}  // namespace
}  // namespace marqo
