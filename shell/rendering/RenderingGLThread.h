#pragma once
// The rendering thread: the one thread that owns the OpenGL context, the current view and every
// scene node. It makes a GLX context on the surface of the OpenGL window it is started on, and
// then, pass after pass: runs the tasks of queue 1, and once a context and a view exist renders
// the view (update, then draw) when a frame is asked for, draws the debug overlay when it is on,
// finishes the frame (glFlush, glFinish) and swaps the buffers itself (GLX swaps on the thread
// whose context is current; no hand-over to the UI thread). A frame is asked for by work that ran
// on queue 1 (input, sizes, a new view, a rebuild), by the view (`needsRedraw`: playback,
// animations), by the overlay being on and by the context's frame requests (`AppContext::frames`:
// commands, the end of a song, library changes, the HUD's idle time running out, an exposed
// window). Between frames the thread sleeps on its queue until one of these wakes it; frames
// follow one another at most 60 a second (and at the display's pace where the driver paces
// swaps). A throwing update, draw or overlay ends that frame only and is logged once per
// distinct text.
//
// Starting again on another window (full-screen mode) makes a new context there; the old one is
// destroyed once the new one is current, and the engine's GL resources are released so that they
// are rebuilt in the new context. Before the OpenGL window it draws into is destroyed, its owner
// unbinds the thread from it (`unbindWindow`), so no frame goes to a destroyed window.
//
// Test builds only: with the environment variable STRUMVANE_TEST_FRAME_TIMES naming a file, every
// drawn frame's timings are written there (see FrameTimeLog.h).
//
// Thread safety:
//  - `create`, `start`, `setViewAsync`, `unbindWindow` and the destructor run on the UI thread;
//    the target window is a UI-thread member.
//  - `relayoutToAsync`, the mouse methods, `requestStop`, `requestFrame` and the overlay switch may be called
//    from any thread: they post to queue 1 or store atomics.
//  - Everything the rendering thread uses (GL context, current view, overlay, ready flag) lives
//    in a shared loop state that only the rendering thread touches apart from its atomics (stop,
//    overlay, new-context, size); queue-1 tasks hold that state weakly, so a task left in the
//    queue after the object is gone does nothing.
//  - The destructor sets the stop flag and joins the thread; the thread releases the view, the
//    overlay and the context itself before it ends.

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include "views/MouseModifiers.h"
#include "views/Rect.h"

namespace nimbwin {
class Window;
}  // namespace nimbwin

namespace marqo {

struct AppContext;
class ViewGL;

class RenderingGLThread {
  public:
    // Reads "rendering/doubleBuffer" and builds the debug overlay; starts no thread.
    static std::shared_ptr<RenderingGLThread> create(std::shared_ptr<AppContext> context);
    ~RenderingGLThread();
    RenderingGLThread(const RenderingGLThread&) = delete;
    RenderingGLThread& operator=(const RenderingGLThread&) = delete;

    // Makes `window` (an OpenGL window) the target, queues the making of a context on it and
    // starts the thread the first time. A later call only re-targets.
    void start(const std::shared_ptr<nimbwin::Window>& window);
    // Makes `view` (not empty) the drawn view, laid out to the target window's client rectangle.
    void setViewAsync(std::shared_ptr<ViewGL> view);
    // The new drawing size (the origin of `rect` is dropped); the view is laid out to the latest
    // size when the task runs.
    void relayoutToAsync(const Rect& rect);

    void onMouseLeftDownAsync(int x, int y, MouseModifiers modifiers);
    void onMouseLeftUpAsync(int x, int y, MouseModifiers modifiers);
    void onMouseRightDownAsync(int x, int y, MouseModifiers modifiers);
    void onMouseRightUpAsync(int x, int y, MouseModifiers modifiers);
    void onMouseMiddleDownAsync(int x, int y, MouseModifiers modifiers);
    void onMouseMiddleUpAsync(int x, int y, MouseModifiers modifiers);
    void onMouseMoveAsync(int x, int y, MouseModifiers modifiers);
    void onMouseWheelAsync(int16_t delta, MouseModifiers modifiers, int x, int y);

    // Ends the loop after its current pass (the main window's stopRendering).
    void requestStop();
    // Asks for a frame (an exposed window); any thread.
    void requestFrame();
    bool stopRequested() const;

    // Lets go of `window`: a queue-1 task destroys the context drawn into it (when it is the
    // bound one), waited for at most `timeout`. True when the thread no longer draws there
    // (also when it never started or has ended). Call before destroying the window.
    bool unbindWindow(const std::shared_ptr<nimbwin::Window>& window,
                      std::chrono::milliseconds timeout = std::chrono::seconds(1));

    // The debug overlay, off at first; a change shows in the next frame.
    void setOverlayOn(bool on);
    bool overlayOn() const;

    // What the loop has been through, for the shell's tests: contexts made and frames drawn.
    int contextsMade() const;
    int64_t framesDrawn() const;
    // True while the thread sleeps with a view and nothing asks for a frame or is due: it draws
    // nothing until something asks.
    bool idle() const;

  private:
    struct Loop;
    explicit RenderingGLThread(std::shared_ptr<AppContext> context);
    // Posts a priority-0 input task that, with a view current, asks for a frame and calls `call`.
    template <typename Call>
    void postInput(Call call);

    std::shared_ptr<Loop> loop;
    std::thread thread;
    bool started = false;
    std::shared_ptr<nimbwin::Window> target;  // UI thread only
};

}  // namespace marqo
