#pragma once
// The main window's client area below the toolbar: a plain child window that holds the OpenGL
// window of the rendering thread and keeps it filling the area.
//
// Thread safety: UI thread only.

#include <memory>

#include "shell/rendering/RenderingGLWindow.h"
#include "win32/window/Rect.h"

namespace nimbwin {
class Window;
}  // namespace nimbwin

namespace marqo {

struct AppContext;
class RenderingGLThread;
class ViewGL;

class ClientWindow {
  public:
    explicit ClientWindow(std::shared_ptr<AppContext> appContext);
    ~ClientWindow();
    ClientWindow(const ClientWindow&) = delete;
    ClientWindow& operator=(const ClientWindow&) = delete;

    // Makes the child window inside `parent` and the OpenGL window inside it.
    void build(const std::shared_ptr<nimbwin::Window>& parent);
    // Gives the OpenGL window its visual, when it waited for one; before the window is shown.
    void settleVisual() { glWindow.settleVisual(); }
    // Moves the child window to `rect` (parent client coordinates) and fits the OpenGL window
    // to the child's client area.
    void setRect(const nimbwin::Rect& rect);
    void setView(const std::shared_ptr<ViewGL>& view);
    std::shared_ptr<ViewGL> getView() const;
    void setRenderThread(const std::shared_ptr<RenderingGLThread>& thread);
    // Sets the stop flag of the attached rendering thread; nothing without one.
    void stopRendering();
    // Has the attached rendering thread let go of the OpenGL window (before it is destroyed).
    void unbindRenderThread();

    std::shared_ptr<AppContext> appContext;
    std::shared_ptr<nimbwin::Window> window;
    RenderingGLWindow glWindow;
};

}  // namespace marqo
