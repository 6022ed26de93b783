// GoogleTest before Xlib, whose macros (None) clash with GoogleTest's names.
#include "tests/win32/window/WindowTestFixture.h"
// GLEW before any other GL header.
#include <GL/glew.h>
#include <gdk/gdkkeysyms.h>
#include <gdk/gdkx.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/gl/GlxContext.h"
#include "platform/gl/HeadlessGlContext.h"
#include "tests/support/LogCapture.h"
#include "win32/window/Keys.h"

namespace nimbwin::testing {
namespace {

// Makes a context on the surface on a thread of its own and, like a rendering loop, clears to
// the colour and swaps every few milliseconds (an expose of the window may wipe a frame) until
// the UI thread has seen the colour on the screen at (x, y) or a few seconds passed.
struct ClearResult {
    // Stays false when the context can't be made; SV_REQUIRE_GL turns that into a skip or a
    // failure that shows whyNot.
    bool made = false;
    std::string whyNot;
    // GLEW_OK is 0, so the starting value 1 can't pass for a successful GLEW start when no context
    // was made.
    unsigned glewResult = 1;
    bool seen = false;
};

// The calling thread stays the UI thread: it pumps events and reads the screen while a second
// thread owns the context and draws. The plain fields of result need no lock, because the worker
// fills them before it sets ready, and seen is written by the UI thread alone. The surface is
// taken by reference and used by the worker, which is joined before the function returns.
ClearResult clearUntilSeen(const GlSurface& surface, float r, float g, float b, int x, int y, uint32_t rgb) {
    ClearResult result;
    std::atomic<bool> stop{false};
    std::atomic<bool> ready{false};
    std::thread rendering([&] {
        // The context is created, used and destroyed inside this lambda, because a GL context is
        // current on one thread at a time.
        auto context = marqo::GlxContext::create(surface, result.whyNot);
        if (context) {
            result.made = true;
            result.glewResult = context->glewResult();
        }
        // Set on failure too, or the UI thread would wait out its whole time limit for a context
        // that isn't coming. It has to follow the writes to result, since this atomic store is
        // what makes them visible to the other thread.
        ready = true;
        // Without a context the loop is skipped and the thread ends at once, so the join below
        // returns in that case as well.
        while (context && !stop.load()) {
            glClearColor(r, g, b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            context->swapBuffers();
            // Waits until the GL commands are carried out, so frames don't pile up in the queue
            // while the thread sleeps.
            glFinish();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    pumpUntil([&] { return ready.load(); });
    if (result.made) {
        // A single pixel is grabbed anew on each check, so the wait ends soon after the first
        // frame that reaches the screen.
        result.seen = pumpUntil([&] { return grabScreen(x, y, 1, 1).at(0, 0) == rgb; });
    }
    // Must come before the join: the drawing loop has no other way to end.
    stop = true;
    rendering.join();
    return result;
}

// FAIL and GTEST_SKIP both return from the enclosing function, so the macro has to stand directly
// in a test body and not in a helper that returns a value. A machine without usable GL skips the
// test, unless the environment demands GL; then the same lack is a failure. The do/while makes the
// macro a single statement.
#define SV_REQUIRE_GL(result)                                                                 \
    do {                                                                                      \
        if (!(result).made) {                                                                 \
            if (marqo::HeadlessGlContext::requiredByEnvironment()) FAIL() << (result).whyNot; \
            GTEST_SKIP() << (result).whyNot;                                                  \
        }                                                                                     \
    } while (0)

Display* xDisplay() {
    return GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
}

TEST_F(WindowTest, GlWindowClassTakesTheSharedCounter) {
    auto top = Window::CreateTopLevelWindow();
    auto child = Window::CreateChildWindow(top, {0, 0, 10, 10});
    auto gl = Window::CreateGLWindow(top, {0, 0, 10, 10}, nullptr, true);
    EXPECT_EQ(gl->className.rfind(L"nimbwin_gl_", 0), 0u);
    // Plain and GL windows draw from one counter: if top has number 5, child takes 6 and gl takes
    // 7, although the prefix of the GL class differs.
    EXPECT_EQ(classNumber(gl->className), classNumber(top->className) + 2);
    EXPECT_TRUE(gl->isGL());
}

TEST_F(WindowTest, GlVisualFollowsTheDoubleBufferFlagAndTheHook) {
    auto top = shownTopLevel();
    const int screen = DefaultScreen(xDisplay());
    // Serves two purposes: 0 shows that the server has no usable visual, and otherwise it is the
    // visual that the PicksSingle hook sets.
    const unsigned long single = marqo::chooseGlxVisual(xDisplay(), screen, false);
    if (single == 0) {
        if (marqo::HeadlessGlContext::requiredByEnvironment()) FAIL() << "no GLX visual";
        GTEST_SKIP() << "the X server offers no GLX visual";
    }
    enum class Hook { Absent, Declines, PicksSingle };
    struct Case {
        bool doubleBuffer;
        Hook hook;
        bool expectedDoubleBuffer;
    };
    // The double-buffer flag decides when there is no hook or when the hook declines. A hook that
    // sets a format itself wins: in the last row the flag asks for double buffering, yet the
    // window ends up single-buffered.
    const Case cases[] = {
        {true, Hook::Absent, true},
        {false, Hook::Absent, false},
        {true, Hook::Declines, true},
        {true, Hook::PicksSingle, false},
    };
    for (const Case& c : cases) {
        int hookCalls = 0;
        Window::PixelFormatHook hook;
        if (c.hook != Hook::Absent) {
            // The case is captured by copy and the rest by reference, so the counter and the
            // visual must outlive the window's use of the hook; both are declared outside the call
            // that creates it.
            hook = [&, c](std::shared_ptr<Window>& window, bool doubleBuffer) {
                ++hookCalls;
                EXPECT_EQ(doubleBuffer, c.doubleBuffer);
                // False means that the hook chose nothing, which leaves the choice to the flag.
                if (c.hook == Hook::Declines) return false;
                return window->setPixelFormat(single, false);
            };
        }
        auto gl = Window::CreateGLWindow(top, {0, 0, 40, 30}, hook, c.doubleBuffer);
        waitShown(gl->handle);
        EXPECT_EQ(hookCalls, c.hook == Hook::Absent ? 0 : 1);
        marqo::GlxVisualAttributes attributes =
            marqo::describeGlxVisual(xDisplay(), screen, gl->pixelFormat());
        ASSERT_TRUE(attributes.valid);
        EXPECT_EQ(attributes.doubleBuffer, c.expectedDoubleBuffer);
        EXPECT_EQ(attributes.redBits, 8);
        EXPECT_EQ(attributes.greenBits, 8);
        EXPECT_EQ(attributes.blueBits, 8);
        // Depth and stencil are lower bounds, since a server may offer more than was asked for,
        // while the colour channels must have exactly 8 bits.
        EXPECT_GE(attributes.depthBits, 24);
        EXPECT_GE(attributes.stencilBits, 8);
        // The realised X window really has that visual.
        GdkWindow* native = gtk_widget_get_window(gl->client());
        // A GDK window without an X window of its own has no visual of its own to compare, so this
        // is checked first.
        ASSERT_TRUE(gdk_window_has_native(native));
        EXPECT_EQ(gdk_x11_visual_get_xvisual(gdk_window_get_visual(native))->visualid, gl->pixelFormat());
        gl->destroy();
    }
}

TEST_F(WindowTest, RenderingThreadClearsAChildThenTheFullScreenWindow) {
    auto top = shownTopLevel({100, 100, 500, 400});
    auto gl = Window::CreateGLWindow(top, {20, 30, 120, 110}, nullptr, true);
    waitShown(gl->handle);
    auto dc = gl->getDC();
    ASSERT_NE(dc->glSurface(), nullptr);
    ASSERT_NE(dc->glSurface()->window, 0u);
    EXPECT_EQ(dc->cairo(), nullptr);

    GdkRectangle rect = screenRectOf(gl->client());
    // The rectangle {20, 30, 120, 110} holds edges, not a size, so the client area is 100 by 80
    // and the probe at (50, 40) is its centre. The corners (0, 0) and (99, 79) below then show
    // that the clear filled the whole area.
    ClearResult first =
        clearUntilSeen(*dc->glSurface(), 1.0f, 0.0f, 0.0f, rect.x + 50, rect.y + 40, 0xFF0000u);
    // The check waits until here because only an attempt to make a context tells whether GL works.
    // The second context further down uses a plain assertion, as GL has been shown to work by
    // then.
    SV_REQUIRE_GL(first);
    EXPECT_EQ(first.glewResult, static_cast<unsigned>(GLEW_OK));
    EXPECT_TRUE(first.seen);
    auto shot = grabScreen(rect.x, rect.y, 100, 80);
    ASSERT_EQ(shot.width, 100);
    EXPECT_EQ(shot.at(0, 0), 0xFF0000u);
    EXPECT_EQ(shot.at(99, 79), 0xFF0000u);

    // The first context is gone; the full-screen window gets one of its own.
    auto full = Window::CreateFullScreenGLWindow(nullptr, true);
    ASSERT_NE(full, nullptr);
    waitShown(full->handle);
    GdkRectangle monitor;
    gdk_monitor_get_geometry(gdk_display_get_monitor(gdk_display_get_default(), 0), &monitor);
    // The window manager may apply the full-screen size some time after the window is shown, so
    // the rectangle is polled. Drawing starts after that, on a surface of the final size.
    EXPECT_TRUE(pumpUntil([&] {
        return full->getWindowRect() ==
               Rect{monitor.x, monitor.y, monitor.x + monitor.width, monitor.y + monitor.height};
    }));
    auto fullDc = full->getDC();
    ASSERT_NE(fullDc->glSurface(), nullptr);
    // Green differs from the red of the first pass, so pixels left over from the child window
    // can't satisfy this check.
    ClearResult second = clearUntilSeen(*fullDc->glSurface(), 0.0f, 1.0f, 0.0f, monitor.x + monitor.width / 2,
                                        monitor.y + monitor.height / 2, 0x00FF00u);
    ASSERT_TRUE(second.made) << second.whyNot;
    EXPECT_TRUE(second.seen);
    auto fullShot = grabScreen(monitor.x, monitor.y, monitor.width, monitor.height);
    ASSERT_EQ(fullShot.width, monitor.width);
    EXPECT_EQ(fullShot.at(monitor.width / 2, monitor.height / 2), 0x00FF00u);
    EXPECT_EQ(fullShot.at(0, 0), 0x00FF00u);
    EXPECT_EQ(fullShot.at(monitor.width - 1, monitor.height - 1), 0x00FF00u);
}

TEST_F(WindowTest, FullScreenWindowGetsKeys) {
    auto full = Window::CreateFullScreenGLWindow(nullptr, true);
    ASSERT_NE(full, nullptr);
    waitShown(full->handle);
    std::vector<int> keys;
    full->setOnKeyDown([&](int key) -> LRESULT {
        keys.push_back(key);
        return 0;
    });
    marqo::testing::sendKey(full->handle, GDK_KEY_Escape);
    marqo::testing::sendKey(full->handle, GDK_KEY_F11);
    // Function keys are numbered without gaps from VK_F1, so F11 is VK_F1 + 10. Nothing is pumped
    // before this check: the keys must have reached the handler by the time sendKey returns.
    EXPECT_EQ(keys, (std::vector<int>{VK_ESCAPE, VK_F1 + 10}));
}

// The two threads take turns through stage: the worker sets 1 once it has tried to make a context,
// the UI thread destroys the window and sets 2, and the worker sets 3 after its GL calls have
// returned. Reaching 3 proves that the X errors did not end the process.
TEST_F(WindowTest, DestroyingAGlWindowUnderALiveContextDoesNotEndTheProcess) {
    auto top = shownTopLevel();
    auto gl = Window::CreateGLWindow(top, {0, 0, 64, 64}, nullptr, true);
    waitShown(gl->handle);
    // A copy, because the worker still needs the surface's values after the window is destroyed.
    const GlSurface surface = gl->glSurface();
    marqo::testing::LogCapture log;
    // The count is shared by all contexts of the process, so the test compares against its value
    // at the start and not against zero.
    const int errorsBefore = marqo::GlxContext::ignoredErrorCount();
    std::atomic<int> stage{0};
    std::string whyNot;
    bool made = false;
    std::thread rendering([&] {
        auto context = marqo::GlxContext::create(surface, whyNot);
        made = context != nullptr;
        stage = 1;
        while (stage.load() != 2) std::this_thread::yield();
        if (context) {
            // The window is gone: every call fails on the server, none may end the process.
            context->makeCurrent();
            glClear(GL_COLOR_BUFFER_BIT);
            context->swapBuffers();
        }
        stage = 3;
    });
    ASSERT_TRUE(pumpUntil([&] { return stage.load() == 1; }));
    gl->destroy();
    // Waits until the server has handled the destroy request. Without it the worker's calls could
    // reach the server while the window still exists, and no error would arise.
    gdk_display_sync(gdk_display_get_default());
    stage = 2;
    rendering.join();
    EXPECT_EQ(stage.load(), 3);
    // Checked after the join, so that a skip or a failure doesn't return while the thread is still
    // running.
    if (!made) {
        if (marqo::HeadlessGlContext::requiredByEnvironment()) FAIL() << whyNot;
        GTEST_SKIP() << whyNot;
    }
    // The server's complaints about the missing window were logged and ignored.
    EXPECT_GT(marqo::GlxContext::ignoredErrorCount(), errorsBefore);
    EXPECT_GE(log.countWithPrefix("Strumvane W: GLX context: X error"), 1u);
    // The UI keeps working after the errors.
    auto again = Window::CreateChildWindow(top, {0, 0, 10, 10});
    EXPECT_NE(again->handle, nullptr);
}

}  // namespace
}  // namespace nimbwin::testing
