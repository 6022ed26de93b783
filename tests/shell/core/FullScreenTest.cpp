// GLEW before any other GL header (through the rendering fixture).
#include "tests/shell/rendering/RenderingFixture.h"
// Then the rest.
#include "platform/gl/GlxContext.h"
#include "platform/gl/HeadlessGlContext.h"
#include "shell/core/FullScreenWindow.h"
#include "shell/core/WinApplication.h"
#include "tests/shell/core/ShellAppFixture.h"

namespace marqo::testing {
namespace {

// The windowed application with its main window and rendering thread, as `run` makes them.
class FullScreenApp : public ShellApp {
  public:
    // False when no GL context could be made on the main window.
    bool start() {
        // The thread is made before the main window and handed to it by setRenderThread below, so
        // the window exists before it is given a thread to draw it.
        renderThread = RenderingGLThread::create(context);
        createMainWindow();
        // Without a native window there is no handle to wait on, so the start ends here and SetUp
        // skips or fails the test.
        if (!mainWindow.window) return false;
        mainWindow.setRenderThread(renderThread);
        waitShown(mainWindow.window->handle);
        // full() and fullWindow() dereference the window built here, so they may be called only
        // after this step.
        platformBuildFullScreenWindow();
        // Contexts are made on the rendering thread, so the start waits for the counter. If it is
        // still 0 after 5 seconds, the result is false.
        return pumpUi([&] { return renderThread->contextsMade() >= 1; });
    }
    // Runs GTK's loop and UI queue 0 until `done` holds.
    bool pumpUi(const std::function<bool()>& done, int timeoutMs = 5000) {
        // The qualified name is needed because ShellApp has a pumpUntil of its own, which would
        // hide the free function here.
        return ::marqo::testing::pumpUntil(
            [&] {
                // The queue is pumped before the condition is read, so `done` sees what the tasks
                // of this round changed.
                context->scheduler.pump(0);
                return done();
            },
            timeoutMs);
    }
    FullScreenWindow& full() { return *fullScreenWindow; }
    std::shared_ptr<nimbwin::Window> fullWindow() { return fullScreenWindow->glWindow.getWindow(); }
};

class FullScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SV_REQUIRE_DISPLAY();
        app = std::make_unique<FullScreenApp>();
        // A failed start fails the test only where the environment demands a GL context. Elsewhere
        // the test is skipped.
        if (!app->start()) {
            if (HeadlessGlContext::requiredByEnvironment()) FAIL() << "no GLX context made";
            GTEST_SKIP() << "no GLX context on this display";
        }
    }
    void TearDown() override {
        // TearDown also runs when SetUp ended early, and then there may be no application yet.
        if (!app) return;
        // The order matters: the view goes back to the main window, rendering stops, the
        // application goes, and only then are the remaining windows destroyed and their events
        // drained.
        if (app->isFullScreen()) app->toggleFullScreen();
        app->getMainWindow().stopRendering();
        app.reset();
        nimbwin::destroyAllWindows();
        pumpEvents();
    }

    std::shared_ptr<TestView> view(uint32_t colour) {
        auto made = std::make_shared<TestView>(app->context);
        made->colour = colour;
        return made;
    }
    // The screen colour at (x, y).
    static uint32_t screenAt(int x, int y) { return grabScreen(x, y, 1, 1).at(0, 0); }

    std::unique_ptr<FullScreenApp> app;
};

TEST_F(FullScreenTest, ViewFillsTheScreenAndACloseRequestReturnsToTheWindow) {
    auto shown = view(0x2060A0);
    app->setCurrentView(shown);
    // A first frame in the main window shows that drawing works before the switch is tested.
    ASSERT_TRUE(app->pumpUi([&] { return shown->frames.load() > 0; }));

    app->executeCommand("fullscreen");
    EXPECT_TRUE(app->isFullScreen());
    EXPECT_EQ(app->getCurrentView(), shown);
    EXPECT_FALSE(app->getMainWindow().window->isVisible());
    ASSERT_TRUE(waitShown(app->fullWindow()->handle));
    GdkRectangle monitor{};
    gdk_monitor_get_geometry(gdk_display_get_monitor(gdk_display_get_default(), 0), &monitor);
    EXPECT_TRUE(app->pumpUi([&] {
        // The samples lie two pixels in from opposite corners. On a 1920x1080 monitor at (0, 0)
        // they are (2, 2) and (1917, 1077), so a view that covers only part of the screen fails.
        return screenAt(monitor.x + 2, monitor.y + 2) == 0x2060A0 &&
               screenAt(monitor.x + monitor.width - 3, monitor.y + monitor.height - 3) == 0x2060A0;
    })) << "the view covers the whole monitor";

    sendDelete(app->fullWindow()->handle);
    EXPECT_TRUE(app->pumpUi([&] { return !app->isFullScreen(); }));
    // The handle must survive the close request, which only hides the window, so that a later
    // switch can show it again.
    EXPECT_TRUE(app->fullWindow()->handle != nullptr) << "the full-screen window is kept, not destroyed";
    EXPECT_FALSE(app->fullWindow()->isVisible());
    EXPECT_TRUE(app->getMainWindow().window->isVisible());
    EXPECT_EQ(app->getCurrentView(), shown);
    // Frames were already counted in full screen, so only a rise above this number proves new
    // drawing.
    const int before = shown->frames.load();
    EXPECT_TRUE(app->pumpUi([&] { return shown->frames.load() > before; }))
        << "drawn in the main window again";
}

TEST_F(FullScreenTest, TenTogglesLeaveOneLiveContext) {
    auto shown = view(0x308030);
    app->setCurrentView(shown);
    for (int i = 0; i < 10; ++i) {
        // The count is read before the toggle, and each toggle must add exactly one. Waiting for
        // that also keeps the next toggle from overtaking the rendering thread.
        const int made = app->getRenderThread()->contextsMade();
        app->toggleFullScreen();
        ASSERT_TRUE(app->pumpUi([&] { return app->getRenderThread()->contextsMade() == made + 1; })) << i;
    }
    // Ten is even, so the toggles end where they began, in the main window.
    EXPECT_FALSE(app->isFullScreen());
    // Old contexts may be released a little later than new ones are made, so the live count is
    // polled.
    EXPECT_TRUE(app->pumpUi([] { return GlxContext::liveCount() == 1; })) << GlxContext::liveCount();
}

TEST_F(FullScreenTest, ViewSwitchedInFullScreenStaysCurrentAfterwards) {
    auto first = view(0x800000);
    auto second = view(0x008000);
    app->setCurrentView(first);
    app->toggleFullScreen();
    // Nothing is pumped between the toggle and this switch, so the second view arrives while the
    // change of window may still be under way.
    app->setCurrentView(second);
    EXPECT_EQ(app->getCurrentView(), second);
    EXPECT_TRUE(app->pumpUi([&] { return second->frames.load() > 0; }));
    app->toggleFullScreen();
    EXPECT_EQ(app->getCurrentView(), second);
    EXPECT_EQ(app->getMainWindow().getView(), second);
    // Activated once per window it came to, deactivated once per window it left.
    EXPECT_EQ(second->activations.load(), 2);
    EXPECT_EQ(second->deactivations.load(), 1);
    // The first view was left in both windows, so its two counts must match, whatever their
    // number.
    EXPECT_EQ(first->deactivations.load(), first->activations.load());
    const int before = second->frames.load();
    EXPECT_TRUE(app->pumpUi([&] { return second->frames.load() > before; }));
}

}  // namespace
}  // namespace marqo::testing
