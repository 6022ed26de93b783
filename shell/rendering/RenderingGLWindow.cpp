/*
 * Joins an OpenGL window to the rendering thread: window messages become queued calls on the
 * thread, and the window's client rectangle becomes the size of the view. The calls build on one
 * another: build() makes the window and its handlers, setRenderThread() starts the thread on that
 * window, and setView() then hands over a view, which is ignored while no thread is set. Drawing
 * itself happens on the other side; here views are only activated, laid out and passed on.
 */
#include "shell/rendering/RenderingGLWindow.h"

#include "app/context/AppContext.h"
#include "foundation/base/Log.h"
#include "platform/gl/EarlyGlContext.h"
#include "shell/rendering/RenderingGLThread.h"
#include "shell/rendering/WindowWrapperWin.h"
#include "views/ViewGL.h"
#include "win32/window/Window.h"

namespace marqo {

namespace {

using nimbwin::LRESULT;

// The messages whose handlers this object installs (and takes off again).
constexpr nimbwin::UINT kHandledMessages[] = {
    nimbwin::WM_LBUTTONDOWN, nimbwin::WM_LBUTTONUP, nimbwin::WM_RBUTTONDOWN, nimbwin::WM_RBUTTONUP,
    nimbwin::WM_MBUTTONDOWN, nimbwin::WM_MBUTTONUP, nimbwin::WM_MOUSEMOVE,   nimbwin::WM_MOUSEWHEEL,
    nimbwin::WM_ERASEBKGND,  nimbwin::WM_SIZE,
};

Rect toViewRect(const nimbwin::Rect& r) {
    return {static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
            static_cast<float>(r.bottom)};
}

}  // namespace

// Reads the same key and default as the thread's loop, so the visual chosen for the window agrees
// with whether frames end in a buffer swap.
RenderingGLWindow::RenderingGLWindow(std::shared_ptr<AppContext> appContext)
    : context(std::move(appContext)), doubleBuffer(context->config.getBool("rendering/doubleBuffer", true)) {}

// The handlers hold a plain `this`, while the window is shared and may outlive this object; left
// in place they would call into freed memory. A handler added in installHandlers() needs its
// message in kHandledMessages too.
RenderingGLWindow::~RenderingGLWindow() {
    if (!window) return;
    for (nimbwin::UINT message : kHandledMessages) window->handlers.erase(message);
}

MouseModifiers RenderingGLWindow::toMouseModifiers(const nimbwin::Modifiers& m) {
    MouseModifiers out;
    out.control = m.control();
    out.left = m.leftButton();
    out.middle = m.middleButton();
    out.right = m.rightButton();
    out.shift = m.shift();
    out.x1 = m.xButton1();
    out.x2 = m.xButton2();
    return out;
}

void RenderingGLWindow::build(const std::shared_ptr<nimbwin::Window>& parent) {
    logInfo("Building GL Window");
    // The visual of the context made at program start, when there is one: the UI thread's
    // connection then need not start GLX itself. A child window is realised only when its
    // top-level is shown, so while that context is still being made the choice waits for
    // `settleVisual`; a top-level is shown at once and waits here.
    const bool child = parent != nullptr;
    // Works on `made` because the member `window` is assigned only once the create call has
    // returned.
    const nimbwin::Window::PixelFormatHook hook = [this, child](std::shared_ptr<nimbwin::Window>& made,
                                                                bool buffering) {
        const unsigned long visual =
            earlyGlVisual(buffering, child ? std::chrono::milliseconds(0) : std::chrono::seconds(5));
        if (visual != 0 && made->setPixelFormat(visual, buffering)) return true;
        // A child with the early context started but no visual yet gives true, which reports
        // success with the choice still open; with no early context, or for a top-level, it gives
        // false.
        visualPending = child && earlyGlContextStarted();
        return visualPending;
    };
    window = parent ? nimbwin::Window::CreateGLWindow(parent, {0, 0, 10, 10}, hook, doubleBuffer)
                    : nimbwin::Window::CreateFullScreenGLWindow(hook, doubleBuffer);
    if (!window) return;
    installHandlers();
    window->show();
}

// Runs at most once per postponed choice, since the flag is cleared first. The default format is
// the fallback when no early visual exists or the window refuses it.
void RenderingGLWindow::settleVisual() {
    if (!visualPending || !window) return;
    visualPending = false;
    const unsigned long visual = earlyGlVisual(doubleBuffer);
    if (visual == 0 || !window->setPixelFormat(visual, doubleBuffer))
        window->setDefaultPixelFormat(doubleBuffer);
}

void RenderingGLWindow::installHandlers() {
    using Forward = void (RenderingGLThread::*)(int, int, MouseModifiers);
    enum class Capture { None, Take, Release };
    auto mouse = [this](Forward forward, Capture capture) {
        // `thread` is looked up at each message, not when the handler is made, because build()
        // installs the handlers before a thread is set; until then they return 1. Capture on press
        // keeps moves and the release coming when a drag leaves the window.
        return [this, forward, capture](int x, int y, const nimbwin::Modifiers& modifiers) -> LRESULT {
            if (!thread) return 1;
            if (capture == Capture::Take) window->setCapture();
            if (capture == Capture::Release) window->releaseCapture();
            ((*thread).*forward)(x, y, toMouseModifiers(modifiers));
            return 0;
        };
    };
    window->setOnLButtonDown(mouse(&RenderingGLThread::onMouseLeftDownAsync, Capture::Take));
    window->setOnLButtonUp(mouse(&RenderingGLThread::onMouseLeftUpAsync, Capture::Release));
    window->setOnRButtonDown(mouse(&RenderingGLThread::onMouseRightDownAsync, Capture::Take));
    window->setOnRButtonUp(mouse(&RenderingGLThread::onMouseRightUpAsync, Capture::Release));
    window->setOnMButtonDown(mouse(&RenderingGLThread::onMouseMiddleDownAsync, Capture::Take));
    window->setOnMButtonUp(mouse(&RenderingGLThread::onMouseMiddleUpAsync, Capture::Release));
    window->setOnMouseMove(mouse(&RenderingGLThread::onMouseMoveAsync, Capture::None));
    window->setOnMouseWheel(
        [this](short delta, const nimbwin::Modifiers& modifiers, int x, int y) -> LRESULT {
            if (!thread) return 1;
            // The wheel message comes at screen coordinates; views take their own pixels.
            window->screenToClient(x, y);
            // x and y were converted in place: with the client area's corner at screen (200, 100),
            // a wheel turn at (250, 130) reaches the view as (50, 30).
            thread->onMouseWheelAsync(delta, toMouseModifiers(modifiers), x, y);
            return 0;
        });
    // The window was exposed (uncovered, mapped, resized): its contents are drawn anew.
    window->setOnEreaseBg([this](nimbwin::PaintDC&) -> LRESULT {
        if (thread) thread->requestFrame();
        return 0;
    });
    window->setMessageHandler(nimbwin::WM_SIZE,
                              [this](nimbwin::UINT, nimbwin::WPARAM, nimbwin::LPARAM) { return relayout(); });
}

// Takes the size from the window, not from the message's parameters, so setRenderThread() and this
// handler measure alike.
LRESULT RenderingGLWindow::relayout() {
    if (!thread) return 1;
    thread->relayoutToAsync(toViewRect(window->getClientRect()));
    return 0;
}

void RenderingGLWindow::setRenderThread(std::shared_ptr<RenderingGLThread> newThread) {
    thread = std::move(newThread);
    if (!thread || !window) return;
    // The visual has to be settled before start(), which reads the window's surface to make a
    // context on it.
    settleVisual();
    thread->start(window);
    thread->relayoutToAsync(toViewRect(window->getClientRect()));
}

// Setting the current view again does nothing, so it is not activated twice.
void RenderingGLWindow::setView(std::shared_ptr<ViewGL> newView) {
    if (!thread) return;
    if (newView == view) return;
    if (view) {
        view->onDeactivate();
        view->setWindowWrapper(nullptr);
    }
    view = std::move(newView);
    if (!view) return;
    // The wrapper is in place before onActivate(), so the view can already reach its window there.
    view->setWindowWrapper(std::make_shared<WindowWrapperWin>(context, window));
    view->onActivate();
    // This first layout happens before the view is posted; the task queued by setViewAsync() lays
    // it out again on the rendering thread.
    view->relayoutTo(toViewRect(window ? window->getClientRect() : nimbwin::Rect{}));
    thread->setViewAsync(view);
}

void RenderingGLWindow::setRect(const nimbwin::Rect& rect) {
    if (window) window->setRect(rect, true);
}

// Returns without waiting for the loop to end. The stop flag is never cleared, so drawing again
// takes a new RenderingGLThread.
void RenderingGLWindow::stopRendering() {
    if (thread) thread->requestStop();
}

// False means the thread did not confirm in time and may still hold a context on the window.
bool RenderingGLWindow::unbindRenderThread(std::chrono::milliseconds timeout) {
    if (!thread || !window) return true;
    return thread->unbindWindow(window, timeout);
}

}  // namespace marqo
