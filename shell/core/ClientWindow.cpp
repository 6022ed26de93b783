#include "shell/core/ClientWindow.h"

#include "app/context/AppContext.h"
#include "foundation/base/Log.h"
#include "views/ViewGL.h"
#include "win32/window/Window.h"

namespace marqo {

ClientWindow::ClientWindow(std::shared_ptr<AppContext> context) : appContext(context), glWindow(context) {}

ClientWindow::~ClientWindow() = default;

void ClientWindow::build(const std::shared_ptr<nimbwin::Window>& parent) {
    logInfo("Building Client Window");
    window = nimbwin::Window::CreateChildWindow(parent, {0, 0, 10, 10});
    glWindow.build(window);
}

void ClientWindow::setRect(const nimbwin::Rect& rect) {
    if (!window) return;
    window->setRect(rect, true);
    // The child has no border or scroll bar, so its client area is the new size; GTK applies the
    // size later, so its current allocation would still be the old one.
    glWindow.setRect({0, 0, rect.right - rect.left, rect.bottom - rect.top});
}

void ClientWindow::setView(const std::shared_ptr<ViewGL>& view) {
    glWindow.setView(view);
}

std::shared_ptr<ViewGL> ClientWindow::getView() const {
    return glWindow.getView();
}

void ClientWindow::setRenderThread(const std::shared_ptr<RenderingGLThread>& thread) {
    glWindow.setRenderThread(thread);
}

void ClientWindow::stopRendering() {
    glWindow.stopRendering();
}

void ClientWindow::unbindRenderThread() {
    glWindow.unbindRenderThread();
}

}  // namespace marqo
