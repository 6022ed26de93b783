#include "shell/rendering/RenderingGLThread.h"

// GLEW first: it refuses to follow gl.h.
#include <GL/glew.h>

#include <atomic>
#include <future>
#include <set>
#include <string>

#include "app/context/AppContext.h"
#include "app/context/FrameRequests.h"
#include "engine/core/Cache.h"
#include "foundation/base/Log.h"
#include "hud/DebugHud.h"
#include "platform/gl/EarlyGlContext.h"
#include "platform/gl/GlxContext.h"
#include "shell/rendering/FrameTimeLog.h"
#include "views/ViewGL.h"
#include "win32/window/Window.h"

namespace marqo {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRenderingQueue = 1;
// Frames follow one another no faster than 60 a second, also where the driver does not pace
// swaps to the display (a software renderer on a virtual X server draws as fast as it can).
constexpr auto kMinFrameInterval = std::chrono::microseconds(16667);
// Distinct frame failures remembered; a text that changes every frame would otherwise grow the
// set without end.
constexpr size_t kMaxRememberedFailures = 64;

int64_t microsecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
        .count();
}

}  // namespace

struct RenderingGLThread::Loop {
    explicit Loop(std::shared_ptr<AppContext> appContext)
        : context(std::move(appContext)),
          doubleBuffer(context->config.getBool("rendering/doubleBuffer", true)),
          overlay(std::make_unique<DebugHud>(context)) {}

    const std::shared_ptr<AppContext> context;
    const bool doubleBuffer;

    // Shared with the UI thread.
    std::atomic<bool> stop{false};
    std::atomic<bool> newContext{false};
    std::atomic<bool> overlayOn{false};
    std::atomic<float> width{0}, height{0};
    std::atomic<bool> ended{false};
    std::atomic<uint64_t> generation{0};  // of the latest start; older context requests are dropped
    std::atomic<int> contextsMade{0};
    std::atomic<int64_t> framesDrawn{0};
    std::atomic<bool> idle{false};  // asleep with a view, nothing asked for and nothing due

    // Rendering thread only.
    std::unique_ptr<GlxContext> gl;
    unsigned long boundWindow = 0;  // the X window the context draws into
    bool ready = false;
    std::shared_ptr<ViewGL> view;
    std::unique_ptr<DebugHud> overlay;
    std::set<std::string> failures;
    std::unique_ptr<FrameTimeLog> frameTimes;

    // Queues the making of a context on `surface`; a window not realised yet has no X window, so
    // the UI thread is asked to look again (the owner shows the window right after starting).
    static void postInitGL(const std::weak_ptr<Loop>& weak, uint64_t forGeneration,
                           const std::weak_ptr<nimbwin::Window>& window, const GlxSurface& surface);
    void run();
    void initGL(uint64_t forGeneration, const GlxSurface& surface);
    void drawFrame();
    // Runs one step of a frame; false (logged once per distinct text) when it threw.
    template <typename Step>
    bool frameStep(const char* where, Step step);
    void unbind(unsigned long window);
    void releaseAll();
};

void RenderingGLThread::Loop::postInitGL(const std::weak_ptr<Loop>& weak, uint64_t forGeneration,
                                         const std::weak_ptr<nimbwin::Window>& window,
                                         const GlxSurface& surface) {
    auto self = weak.lock();
    if (!self) return;
    self->context->scheduler.postTo(
        kRenderingQueue,
        [weak, forGeneration, window, surface] {
            auto state = weak.lock();
            if (!state || forGeneration != state->generation.load()) return;
            if (surface.window != 0) {
                state->initGL(forGeneration, surface);
                return;
            }
            state->context->postToUiThread([weak, forGeneration, window] {
                auto target = window.lock();
                if (target && target->handle != nullptr)
                    postInitGL(weak, forGeneration, window, target->glSurface());
            });
        },
        0);
}

void RenderingGLThread::Loop::run() {
    logInfo("Rendering thread started.");
    frameTimes = FrameTimeLog::fromEnvironment();
    nimbtask::Scheduler& scheduler = context->scheduler;
    FrameRequests& requests = context->frames;
    // Work that ran on the queue (input, sizes, a new view, a rebuild, a cover) asks for a frame.
    bool workRan = false;
    Clock::time_point notBefore = Clock::time_point::min();
    while (!stop.load(std::memory_order_acquire)) {
        // Read before the pump: anything posted or asked for after it cuts the sleep short.
        const uint64_t seen = scheduler.wakeups(kRenderingQueue);
        if (scheduler.pump(kRenderingQueue) > 0) workRan = true;
        if (stop.load(std::memory_order_acquire)) break;
        if (!ready || !view) {
            scheduler.waitForWork(kRenderingQueue, seen, Clock::time_point::max());
            continue;
        }
        const Clock::time_point now = Clock::now();
        const bool wanted = workRan || view->needsRedraw.load() || overlayOn.load() || requests.pending(now);
        if (!wanted) {
            const Clock::time_point due = requests.due();
            idle = due == Clock::time_point::max();
            scheduler.waitForWork(kRenderingQueue, seen, due);
            idle = false;
            continue;
        }
        if (now < notBefore) {
            scheduler.waitForWork(kRenderingQueue, seen, notBefore);
            continue;
        }
        workRan = false;
        view->consumeNeedsRedraw();
        requests.take(now);
        notBefore = now + kMinFrameInterval;
        drawFrame();
    }
    releaseAll();
    ended = true;
}

void RenderingGLThread::Loop::initGL(uint64_t forGeneration, const GlxSurface& surface) {
    if (forGeneration != generation.load()) return;  // a later start asked for another window
    logInfo("Initialize GL...");
    std::string whyNot;
    // The context made at program start only needs binding; a later window gets a new one.
    std::unique_ptr<GlxContext> made = takeEarlyGlContext();
    if (!made || !made->bindTo(surface)) made = GlxContext::create(surface, whyNot);
    if (!made) {
        logError("Initializing GL Error: " + whyNot);
        return;
    }
    if (made->glewResult() != 0) logError("Initializing GL Error: " + std::to_string(made->glewResult()));
    // A frame per display refresh while frames follow one another (playback, animations).
    made->setSwapInterval(1);
    // The new context is current now; the old one (another window's) can go.
    std::unique_ptr<GlxContext> old = std::move(gl);
    gl = std::move(made);
    old.reset();
    boundWindow = surface.window;
    ready = true;
    newContext = true;
    ++contextsMade;
    logInfo("Initializing GL done.");
}

template <typename Step>
bool RenderingGLThread::Loop::frameStep(const char* where, Step step) {
    try {
        step();
        return true;
    } catch (...) {
        std::string text = describeCaughtException(where);
        if (failures.size() < kMaxRememberedFailures && failures.insert(text).second) {
            logError(text);
        }
        return false;
    }
}

void RenderingGLThread::Loop::drawFrame() {
    const auto frameStart = std::chrono::steady_clock::now();
    brisel::Cache& cache = *brisel::Cache::instance();
    if (newContext.exchange(false)) cache.releaseGlResources();
    cache.releaseQueuedGlResources();

    auto start = std::chrono::steady_clock::now();
    if (!frameStep("RenderingGLThread frame", [&] { view->render(); })) return;
    const int64_t renderUs = microsecondsSince(start);

    start = std::chrono::steady_clock::now();
    if (overlayOn.load() && !frameStep("RenderingGLThread overlay", [&] { overlay->draw(view.get()); }))
        return;
    const int64_t overlayUs = microsecondsSince(start);

    start = std::chrono::steady_clock::now();
    glFlush();
    glFinish();
    if (!stop.load() && doubleBuffer) gl->swapBuffers();
    const int64_t presentUs = microsecondsSince(start);

    ++framesDrawn;
    if (frameTimes)
        frameTimes->write(view->viewType, renderUs, overlayUs, presentUs, microsecondsSince(frameStart));
}

void RenderingGLThread::Loop::unbind(unsigned long window) {
    if (!gl || boundWindow != window) return;
    gl.reset();  // no longer current anywhere: nothing draws into the window
    boundWindow = 0;
    ready = false;
}

void RenderingGLThread::Loop::releaseAll() {
    // GL objects of the overlay and the view's last reference go while the context is current.
    overlay.reset();
    view.reset();
    gl.reset();
    ready = false;
    frameTimes.reset();
}

std::shared_ptr<RenderingGLThread> RenderingGLThread::create(std::shared_ptr<AppContext> context) {
    return std::shared_ptr<RenderingGLThread>(new RenderingGLThread(std::move(context)));
}

RenderingGLThread::RenderingGLThread(std::shared_ptr<AppContext> context)
    : loop(std::make_shared<Loop>(std::move(context))) {}

RenderingGLThread::~RenderingGLThread() {
    loop->stop.store(true, std::memory_order_release);
    loop->context->scheduler.wake(kRenderingQueue);
    if (thread.joinable()) thread.join();
}

void RenderingGLThread::start(const std::shared_ptr<nimbwin::Window>& window) {
    logInfo("Starting GL Thread...");
    target = window;
    loop->newContext = true;
    const uint64_t generation = ++loop->generation;
    Loop::postInitGL(loop, generation, window, window ? window->glSurface() : GlxSurface{});
    if (!started) {
        started = true;
        thread = std::thread([state = loop] { state->run(); });
    }
}

void RenderingGLThread::setViewAsync(std::shared_ptr<ViewGL> view) {
    const nimbwin::Rect client = target ? target->getClientRect() : nimbwin::Rect{};
    const Rect rect{static_cast<float>(client.left), static_cast<float>(client.top),
                    static_cast<float>(client.right), static_cast<float>(client.bottom)};
    loop->context->scheduler.postTo(
        kRenderingQueue,
        [weak = std::weak_ptr<Loop>(loop), view = std::move(view), rect] {
            auto state = weak.lock();
            if (!state || !view) return;
            state->view = view;
            view->needsRedraw = true;
            view->relayoutTo(rect);
        },
        1);
}

void RenderingGLThread::relayoutToAsync(const Rect& rect) {
    loop->width = rect.right - rect.left;
    loop->height = rect.bottom - rect.top;
    loop->context->scheduler.postTo(
        kRenderingQueue,
        [weak = std::weak_ptr<Loop>(loop)] {
            auto state = weak.lock();
            if (!state || !state->view) return;
            state->view->relayoutTo(Rect{0, 0, state->width.load(), state->height.load()});
        },
        1);
}

template <typename Call>
void RenderingGLThread::postInput(Call call) {
    loop->context->scheduler.postTo(
        kRenderingQueue,
        [weak = std::weak_ptr<Loop>(loop), call = std::move(call)] {
            auto state = weak.lock();
            if (!state || !state->view) return;
            state->view->needsRedraw = true;
            call(*state->view);
        },
        0);
}

void RenderingGLThread::onMouseLeftDownAsync(int x, int y, MouseModifiers m) {
    postInput([=](ViewGL& view) { view.onMouseLeftDown(x, y, m); });
}
void RenderingGLThread::onMouseLeftUpAsync(int x, int y, MouseModifiers m) {
    postInput([=](ViewGL& view) { view.onMouseLeftUp(x, y, m); });
}
void RenderingGLThread::onMouseRightDownAsync(int x, int y, MouseModifiers m) {
    postInput([=](ViewGL& view) { view.onMouseRightDown(x, y, m); });
}
void RenderingGLThread::onMouseRightUpAsync(int x, int y, MouseModifiers m) {
    postInput([=](ViewGL& view) { view.onMouseRightUp(x, y, m); });
}
void RenderingGLThread::onMouseMiddleDownAsync(int x, int y, MouseModifiers m) {
    postInput([=](ViewGL& view) { view.onMouseMiddleDown(x, y, m); });
}
void RenderingGLThread::onMouseMiddleUpAsync(int x, int y, MouseModifiers m) {
    postInput([=](ViewGL& view) { view.onMouseMiddleUp(x, y, m); });
}
void RenderingGLThread::onMouseMoveAsync(int x, int y, MouseModifiers m) {
    postInput([=](ViewGL& view) { view.onMouseMove(x, y, m); });
}
void RenderingGLThread::onMouseWheelAsync(int16_t delta, MouseModifiers m, int x, int y) {
    postInput([=](ViewGL& view) { view.onMouseWheel(delta, m, x, y); });
}

void RenderingGLThread::requestStop() {
    loop->stop.store(true, std::memory_order_release);
    loop->context->scheduler.wake(kRenderingQueue);
}

void RenderingGLThread::requestFrame() {
    loop->context->frames.request();
}

bool RenderingGLThread::stopRequested() const {
    return loop->stop.load(std::memory_order_acquire);
}

bool RenderingGLThread::unbindWindow(const std::shared_ptr<nimbwin::Window>& window,
                                     std::chrono::milliseconds timeout) {
    if (!window) return true;
    if (target == window) target.reset();
    const unsigned long xWindow = window->glSurface().window;
    if (!started || xWindow == 0 || loop->ended.load()) return true;
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    loop->context->scheduler.postTo(
        kRenderingQueue,
        [weak = std::weak_ptr<Loop>(loop), done, xWindow] {
            if (auto state = weak.lock()) state->unbind(xWindow);
            done->set_value();
        },
        0);
    // The loop may end (stop requested) without running the task: it then lets go of every
    // window by itself.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (finished.wait_for(std::chrono::milliseconds(5)) == std::future_status::ready) return true;
        if (loop->ended.load()) return true;
    }
    return finished.wait_for(std::chrono::seconds(0)) == std::future_status::ready || loop->ended.load();
}

void RenderingGLThread::setOverlayOn(bool on) {
    loop->overlayOn = on;
    loop->context->frames.request();
}

bool RenderingGLThread::overlayOn() const {
    return loop->overlayOn.load();
}

int RenderingGLThread::contextsMade() const {
    return loop->contextsMade.load();
}

int64_t RenderingGLThread::framesDrawn() const {
    return loop->framesDrawn.load();
}

bool RenderingGLThread::idle() const {
    return loop->idle.load();
}

}  // namespace marqo
