#pragma once
// An OpenGL window joined to the rendering thread: it makes the window (a child of the main
// window's client area, or a top-level covering the monitor for full-screen mode), turns its
// mouse and size messages into tasks for the attached rendering thread and hands the thread the
// view it shows. Without an attached thread the window ignores input and sizes (the messages
// count as not handled) and refuses views.
//
// Mouse input reaches views in view pixels with the state of the buttons and keys after the
// event (a press of the left button reports it held). The wheel message carries screen
// coordinates; they are turned into the window's own before the view gets them.
//
// Before the window is destroyed, `unbindRenderThread` has the attached thread let go of it, so
// that no frame is drawn into a destroyed window.
//
// Thread safety: UI thread only, handlers included. Views receive everything but their
// activation, deactivation and first layout as queue-1 tasks of the rendering thread.

#include <chrono>
#include <memory>

#include "views/MouseModifiers.h"
#include "win32/window/Rect.h"
#include "win32/window/WinTypes.h"

namespace nimbwin {
class Window;
class Modifiers;
}  // namespace nimbwin

namespace marqo {

struct AppContext;
class RenderingGLThread;
class ViewGL;

class RenderingGLWindow {
  public:
    // Reads "rendering/doubleBuffer"; no window, view or thread yet.
    explicit RenderingGLWindow(std::shared_ptr<AppContext> context);
    // Takes its handlers off the window (the window may outlive this object).
    ~RenderingGLWindow();
    RenderingGLWindow(const RenderingGLWindow&) = delete;
    RenderingGLWindow& operator=(const RenderingGLWindow&) = delete;

    // Creates the window, a child at (0, 0, 10, 10) of `parent` or, without a parent, the
    // top-level covering the monitor; installs the handlers and shows it.
    // A child built while the context made at program start is not ready yet gets its visual
    // in `settleVisual`, which the owner calls before the window is first shown.
    void build(const std::shared_ptr<nimbwin::Window>& parent);
    // Gives a child window whose visual waited for the early context its visual (that context's,
    // or the window layer's own choice when there is none); nothing when none is pending.
    // Attaching a thread settles it too.
    void settleVisual();
    // Attaches the thread (starting it on this window and laying it out to the client area) or,
    // with an empty one, detaches; detaching does not stop the thread.
    void setRenderThread(std::shared_ptr<RenderingGLThread> thread);
    std::shared_ptr<RenderingGLThread> getRenderThread() const { return thread; }
    // Makes `view` the view of this window: the old view is deactivated and loses its wrapper,
    // the new one gets a wrapper of this window, is activated, laid out to the client rectangle
    // and handed to the thread. Nothing without a thread or when `view` is already the view; an
    // empty view deactivates the old one and leaves the thread drawing it.
    void setView(std::shared_ptr<ViewGL> view);
    std::shared_ptr<ViewGL> getView() const { return view; }
    // Moves and sizes the window (with repainting).
    void setRect(const nimbwin::Rect& rect);
    std::shared_ptr<nimbwin::Window> getWindow() const { return window; }

    // Sets the stop flag of the attached thread; nothing without one.
    void stopRendering();
    // Has the attached thread let go of this window, waiting at most `timeout`; call before the
    // window is destroyed. True when nothing draws into it any more.
    bool unbindRenderThread(std::chrono::milliseconds timeout = std::chrono::seconds(1));

    // The record views take, from the key-state bits of a mouse message.
    static MouseModifiers toMouseModifiers(const nimbwin::Modifiers& modifiers);

  private:
    nimbwin::LRESULT relayout();
    void installHandlers();

    const std::shared_ptr<AppContext> context;
    std::shared_ptr<nimbwin::Window> window;
    std::shared_ptr<ViewGL> view;
    const bool doubleBuffer;
    bool visualPending = false;  // a child built before the early context was ready
    std::shared_ptr<RenderingGLThread> thread;
};

}  // namespace marqo
