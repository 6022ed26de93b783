#pragma once
// The window of full-screen mode: a top-level OpenGL window over the whole monitor, made full
// screen by the window manager (the display mode is never changed). It takes the rendering
// thread and the current view from the main window while full-screen mode is on; keys go to the
// main window's key handler (the current view, then the shortcuts), and a close request runs
// "FullScreen", which returns to windowed mode instead of ending the program. It is built once,
// hidden, and lives as long as the application.
//
// Thread safety: UI thread, except `getView` (any thread: the HUD asks for the current view on
// the rendering thread), which reads a copy under `viewMutex`.

#include <memory>
#include <mutex>

#include "shell/rendering/RenderingGLWindow.h"
#include "win32/window/WinTypes.h"

namespace marqo {

struct AppContext;
class RenderingGLThread;
class ViewGL;

class FullScreenWindow {
  public:
    explicit FullScreenWindow(std::shared_ptr<AppContext> context);
    // Lets the rendering thread go before the window does.
    ~FullScreenWindow();
    FullScreenWindow(const FullScreenWindow&) = delete;
    FullScreenWindow& operator=(const FullScreenWindow&) = delete;

    // Makes the window (hidden) with its key and close handlers.
    void build();
    // Shows the window over the whole monitor; the size message lays the view out.
    void show();
    void hide();

    void setRenderThread(std::shared_ptr<RenderingGLThread> thread);
    void setView(std::shared_ptr<ViewGL> view);
    std::shared_ptr<ViewGL> getView() const;
    // The thread lets go of the window (waited for at most a second) and is detached.
    void releaseRenderThread();

    // The handlers; they reach the main window through the global application, since the
    // window may outlive this object: 0 when the key was used, else 1.
    static nimbwin::LRESULT onKey(int virtualKey);
    static void onClose();

    RenderingGLWindow glWindow;

  private:
    mutable std::mutex viewMutex;
    std::shared_ptr<ViewGL> viewCopy;  // guarded by viewMutex
};

}  // namespace marqo
