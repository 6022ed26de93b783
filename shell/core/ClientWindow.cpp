#include "shell/core/ClientWindow.h"

#include "app/context/AppContext.h"
#include "foundation/base/Log.h"
#include "views/ViewGL.h"
#include "win32/window/Window.h"

namespace marqo {

ClientWindow::ClientWindow(std::shared_ptr<AppContext> context) : appContext(std::move(context)) {}

ClientWindow::~ClientWindow() = default;

void ClientWindow::build(const std::shared_ptr<nimbwin::Window>& parent) {
    logInfo("Building Client Window");
    window = nimbwin::Window::CreateChildWindow(parent, {0, 0, 10, 10});
}

void ClientWindow::setRect(const nimbwin::Rect& rect) {
    if (!window) return;
    window->setRect(rect, true);
}

void ClientWindow::setView(const std::shared_ptr<ViewGL>&) {}

std::shared_ptr<ViewGL> ClientWindow::getView() const {
    return {};
}

void ClientWindow::setRenderThread(const std::shared_ptr<RenderingGLThread>&) {}

void ClientWindow::stopRendering() {}

}  // namespace marqo
