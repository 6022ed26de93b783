/*
 * Keeps an OpenGL window that starts hidden and fills a monitor when shown, passing its keys to
 * the main window's handler and its close to the full-screen command. Call build before show or
 * hide, which do nothing while there is no window.
 */
#include "shell/core/FullScreenWindow.h"

#include "app/context/GlobalApplication.h"
#include "shell/core/ShellCommands.h"
#include "shell/core/WinApplication.h"
#include "shell/rendering/RenderingGLThread.h"
#include "views/ViewGL.h"
#include "win32/window/Window.h"

namespace marqo {

FullScreenWindow::FullScreenWindow(std::shared_ptr<AppContext> context) : glWindow(std::move(context)) {}

FullScreenWindow::~FullScreenWindow() {
    releaseRenderThread();
}

void FullScreenWindow::build() {
    glWindow.build(nullptr);
    std::shared_ptr<nimbwin::Window> window = glWindow.getWindow();
    if (!window) return;
    window->setOnKeyDown(&FullScreenWindow::onKey);
    window->setOnSysKeyDown(&FullScreenWindow::onKey);
    window->setOnClose(&FullScreenWindow::onClose);
    window->hide();
}

void FullScreenWindow::show() {
    if (auto window = glWindow.getWindow()) {
        window->show();
        window->fillMonitor(nullptr);
    }
}

void FullScreenWindow::hide() {
    if (auto window = glWindow.getWindow()) window->hide();
}

void FullScreenWindow::setRenderThread(std::shared_ptr<RenderingGLThread> thread) {
    glWindow.setRenderThread(std::move(thread));
}

void FullScreenWindow::setView(std::shared_ptr<ViewGL> view) {
    glWindow.setView(std::move(view));
    std::lock_guard lock(viewMutex);
    // Copied under viewMutex so getView can answer without touching glWindow; glWindow.setView
    // itself runs outside the lock.
    viewCopy = glWindow.getView();
}

std::shared_ptr<ViewGL> FullScreenWindow::getView() const {
    std::lock_guard lock(viewMutex);
    return viewCopy;
}

void FullScreenWindow::releaseRenderThread() {
    if (!glWindow.getRenderThread()) return;
    // Unbinding works on the attached thread, so the pointer is cleared only afterwards; a
    // repeated call finds none and returns early.
    glWindow.unbindRenderThread();
    glWindow.setRenderThread({});
}

nimbwin::LRESULT FullScreenWindow::onKey(int virtualKey) {
    auto* app = dynamic_cast<WinApplication*>(globalApplication());
    // Without a WinApplication the key is not acted on and the result is 1.
    return app ? app->getMainWindow().onKey(virtualKey) : 1;
}

void FullScreenWindow::onClose() {
    CmdFullScreen::run(globalApplication());
}

}  // namespace marqo
