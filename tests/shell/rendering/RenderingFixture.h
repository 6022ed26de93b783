#pragma once
// The rendering thread's tests: a real context over the shipped assets, a shown top-level with an
// OpenGL window joined to a rendering thread, and a test view that clears to a colour it is given
// and records what reaches it. The test thread is the UI thread: it runs GTK's loop and UI queue
// 0; queue 1 belongs to the rendering thread.
//
// Thread safety: the test view's records are guarded by its mutex or atomic (input and layouts
// arrive on the rendering thread); the fixture runs on the test thread.

// GLEW before any other GL header; GoogleTest (through DisplayTest.h) before Xlib's macros.
#include <GL/glew.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/context/AppContext.h"
#include "foundation/base/TextConversion.h"
#include "platform/gl/HeadlessGlContext.h"
#include "shell/rendering/RenderingGLThread.h"
#include "shell/rendering/RenderingGLWindow.h"
#include "tests/support/DisplayTest.h"
#include "views/ViewGL.h"
#include "win32/window/Window.h"

namespace marqo::testing {

// One call that reached the view.
struct ViewCall {
    std::string
        kind;  // "leftDown", "leftUp", "rightDown", "rightUp", "middleDown", "middleUp", "move", "wheel"
    int x = 0;
    int y = 0;
    MouseModifiers modifiers;
    int delta = 0;
};

class TestView : public ViewGL {
  public:
    explicit TestView(std::shared_ptr<AppContext> context)
        : ViewGL(std::move(context), "libraryview", kLibrary) {}

    // 0xRRGGBB cleared to in every frame.
    std::atomic<uint32_t> colour{0xFF0000};
    // Update throws this text while set.
    std::atomic<bool> throwInUpdate{false};
    // Asks for the next frame at once, as an animation does.
    std::atomic<bool> keepDrawing{false};
    std::atomic<int> frames{0};
    std::atomic<int> activations{0};
    std::atomic<int> deactivations{0};

    void update() override {
        if (throwInUpdate) throw std::runtime_error("the view's update failed");
        if (keepDrawing) needsRedraw = true;
    }
    void draw() override {
        const uint32_t c = colour.load();
        glViewport(0, 0, static_cast<GLsizei>(rect.width()), static_cast<GLsizei>(rect.height()));
        glClearColor(float((c >> 16) & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f,
                     float(c & 0xFF) / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ++frames;
    }
    void onActivate() override { ++activations; }
    void onDeactivate() override { ++deactivations; }
    void relayoutTo(const Rect& newRect) override {
        {
            std::lock_guard lock(mutex);
            layouts.push_back(newRect);
        }
        // The rectangle the frames use changes on the rendering thread only, as the strip views
        // do it: the window lays a shown view out on the UI thread when it hands it on.
        std::weak_ptr<ViewGL> weak = weak_from_this();
        appContext->scheduler.runOrPost(1, [weak, newRect] {
            if (auto view = weak.lock()) view->ViewGL::relayoutTo(newRect);
        });
    }
    void onMouseLeftDown(int x, int y, const MouseModifiers& m) override { record("leftDown", x, y, m); }
    void onMouseLeftUp(int x, int y, const MouseModifiers& m) override { record("leftUp", x, y, m); }
    void onMouseRightDown(int x, int y, const MouseModifiers& m) override { record("rightDown", x, y, m); }
    void onMouseRightUp(int x, int y, const MouseModifiers& m) override { record("rightUp", x, y, m); }
    void onMouseMiddleDown(int x, int y, const MouseModifiers& m) override { record("middleDown", x, y, m); }
    void onMouseMiddleUp(int x, int y, const MouseModifiers& m) override { record("middleUp", x, y, m); }
    void onMouseMove(int x, int y, const MouseModifiers& m) override { record("move", x, y, m); }
    void onMouseWheel(short delta, const MouseModifiers& m, int x, int y) override {
        record("wheel", x, y, m, delta);
    }

    std::vector<ViewCall> callsSnapshot() {
        std::lock_guard lock(mutex);
        return calls;
    }
    std::vector<Rect> layoutsSnapshot() {
        std::lock_guard lock(mutex);
        return layouts;
    }

  private:
    void record(const char* kind, int x, int y, const MouseModifiers& m, int delta = 0) {
        std::lock_guard lock(mutex);
        calls.push_back({kind, x, y, m, delta});
    }
    std::mutex mutex;
    std::vector<ViewCall> calls;
    std::vector<Rect> layouts;
};

inline std::shared_ptr<AppContext> makeShippedContext() {
    auto assets = std::make_shared<brisel::AssetManager>(
        wideFromUtf8((std::filesystem::path(SV_SOURCE_DIR) / "assets").string()));
    return std::make_shared<AppContext>(assets, std::filesystem::path());
}

class RenderingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SV_REQUIRE_DISPLAY();
        context = makeShippedContext();
        top = nimbwin::Window::CreateTopLevelWindow();
        top->setRect({100, 100, 500, 400}, true);
        top->show();
        waitShown(top->handle);
        glWindow = std::make_unique<RenderingGLWindow>(context);
        glWindow->build(top);
        glWindow->setRect({0, 0, 320, 240});
        waitShown(glWindow->getWindow()->handle);
        pumpUntil([&] { return glWindow->getWindow()->getClientRect().width() == 320; });
    }
    void TearDown() override {
        if (!nimbwin::hasDisplay()) return;
        if (glWindow) glWindow->unbindRenderThread();
        glWindow.reset();
        thread.reset();
        nimbwin::destroyAllWindows();
        pumpEvents();
        context.reset();
    }

    // Runs GTK's loop and UI queue 0 until `done` holds.
    bool pumpUi(const std::function<bool()>& done, int timeoutMs = 30000) {
        return pumpUntil(
            [&] {
                context->scheduler.pump(0);
                return done();
            },
            timeoutMs);
    }
    void pumpUiFor(int ms) {
        pumpUntil(
            [&] {
                context->scheduler.pump(0);
                return false;
            },
            ms);
    }

    // Attaches a new rendering thread; false when no context could be made (the test then skips,
    // or fails under CI=true).
    bool attachThread() {
        thread = RenderingGLThread::create(context);
        glWindow->setRenderThread(thread);
        return pumpUi([&] { return thread->contextsMade() >= 1; });
    }

    // The screen colour at (x, y) of the OpenGL window's client area.
    uint32_t pixelAt(int x, int y) {
        GdkRectangle r = screenRectOf(glWindow->getWindow()->client());
        return grabScreen(r.x + x, r.y + y, 1, 1).at(0, 0);
    }
    bool pixelBecomes(int x, int y, uint32_t rgb) {
        return pumpUi([&] { return pixelAt(x, y) == rgb; });
    }

    // A new view set on the window and drawn once: input sent from now on reaches it (input is
    // served before the task that makes a view current, so earlier input finds no view).
    std::shared_ptr<TestView> shownView() {
        auto view = std::make_shared<TestView>(context);
        glWindow->setView(view);
        EXPECT_TRUE(pumpUi([&] { return view->frames.load() > 0; }));
        return view;
    }

    std::shared_ptr<AppContext> context;
    std::shared_ptr<nimbwin::Window> top;
    std::unique_ptr<RenderingGLWindow> glWindow;
    std::shared_ptr<RenderingGLThread> thread;
};

#define SV_REQUIRE_THREAD_CONTEXT()                                                          \
    do {                                                                                     \
        if (!attachThread()) {                                                               \
            if (HeadlessGlContext::requiredByEnvironment()) FAIL() << "no GLX context made"; \
            GTEST_SKIP() << "no GLX context on this display";                                \
        }                                                                                    \
    } while (0)

}  // namespace marqo::testing
