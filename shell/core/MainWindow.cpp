#include "shell/core/MainWindow.h"

#include <gtk/gtk.h>

#include <optional>
#include <sstream>
#include <utility>

#include "app/context/AppContext.h"
#include "app/context/GlobalApplication.h"
#include "app/core/Application.h"
#include "foundation/base/Log.h"
#include "shell/core/WindowPlacement.h"
#include "views/KeyCombo.h"
#include "views/ViewGL.h"
#include "win32/window/Icon.h"
#include "win32/window/Keys.h"
#include "win32/window/Menu.h"

namespace marqo {

namespace {

constexpr const char* kPlacementX = "mainWindow/pos/x";
constexpr const char* kPlacementY = "mainWindow/pos/y";
constexpr const char* kPlacementW = "mainWindow/pos/w";
constexpr const char* kPlacementH = "mainWindow/pos/h";

// Two thirds of the work area of the monitor the window is on (else the primary one), centred
// in it: where a window without a stored size opens.
nimbwin::Rect defaultPlacement(GtkWidget* handle) {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return {};
    GdkMonitor* monitor = nullptr;
    GdkWindow* native = handle != nullptr ? gtk_widget_get_window(handle) : nullptr;
    if (native != nullptr) monitor = gdk_display_get_monitor_at_window(display, native);
    if (monitor == nullptr) monitor = gdk_display_get_primary_monitor(display);
    if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
    if (monitor == nullptr) return {};
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    // The window library places windows in device pixels; GDK measures monitors in its own units.
    const int scale = gdk_monitor_get_scale_factor(monitor);
    const int width = area.width * scale * 2 / 3;
    const int height = area.height * scale * 2 / 3;
    const int left = area.x * scale + (area.width * scale - width) / 2;
    const int top = area.y * scale + (area.height * scale - height) / 2;
    return {left, top, left + width, top + height};
}

}  // namespace

MainWindow::MainWindow(std::shared_ptr<AppContext> context)
    : appContext(std::move(context)), clientWindow(appContext) {}

MainWindow::~MainWindow() = default;

void MainWindow::create(std::shared_ptr<PlaybackSpeedController> speedController) {
    logInfo("Create Main Window");
    window = nimbwin::Window::CreateTopLevelWindow();
    clientWindow.build(window);

    std::shared_ptr<nimbwin::Icon> icon = nimbwin::Icon::Load(101);
    window->setBigIcon(icon);
    window->setSmallIcon(icon);
    setTitle(L"", false);

    shortcuts.build(appContext);
    menu.build(appContext, shortcuts);
    window->setMenu(menu.menuBar());
    toolbar.build(appContext, window, std::move(speedController), shortcuts);
    relayout();

    window->setOnSize(
        [this](int width, int height, nimbwin::WindowShowStyle style) { onSize(width, height, style); });
    window->setOnMove([this](int x, int y) { onMove(x, y); });
    window->setonDpiChanged(
        [this](int dpi, const nimbwin::Rect& suggested) { return onDpiChanged(dpi, suggested); });
    window->setOnKeyDown([this](int key) { return onKey(key); });
    window->setOnSysKeyDown([this](int key) { return onKey(key); });
    window->setOnClose([this] { onClose(); });
    window->setTimer(kPumpIntervalMs, [this] { pumpUiQueue(); });
    window->setMessageHandler(
        kWakeUpMessage, [this](nimbwin::UINT, nimbwin::WPARAM, nimbwin::LPARAM) { return pumpUiQueue(); });
    window->setMessageHandler(kRelayoutMessage, [this](nimbwin::UINT, nimbwin::WPARAM, nimbwin::LPARAM) {
        relayout();
        // The sizes asked for during the allocation were kept but not applied: lay the client
        // area out again with them.
        if (window->client() != nullptr) gtk_widget_queue_resize(window->client());
        return nimbwin::LRESULT{0};
    });
    {
        std::lock_guard lock(wakeMutex);
        wakeTarget = window;
    }
    // The OpenGL window's visual (chosen while the menu and toolbar were built) before it is shown.
    clientWindow.settleVisual();
    restorePlacement();
}

void MainWindow::restorePlacement() {
    Config& config = appContext->config;
    const std::optional<WindowPlacement> stored = readWindowPlacement(
        config.get(kPlacementX), config.get(kPlacementY), config.get(kPlacementW), config.get(kPlacementH));
    if (stored && stored->kind == WindowPlacement::Kind::Maximized) {
        window->showMaximized();
        return;
    }
    if (stored && stored->kind == WindowPlacement::Kind::Rect) {
        window->move(stored->x, stored->y, stored->width, stored->height, true);
        window->show();
        return;
    }
    const nimbwin::Rect placement = defaultPlacement(window->handle);
    const bool placed = placement.right > placement.left && placement.bottom > placement.top;
    if (placed) window->setRect(placement, true);
    window->show();
    if (stored) return;
    // A hand-edited file: the values are written anew with the placement used, so the next
    // start (and the size and move handlers, which cannot write over a group) finds numbers.
    logWarning("The stored main window placement is unusable; the window opens at its default placement");
    const nimbwin::Rect used = placed ? placement : nimbwin::Rect{};
    const std::pair<const char*, int> values[] = {{kPlacementX, used.left},
                                                  {kPlacementY, used.top},
                                                  {kPlacementW, used.right - used.left},
                                                  {kPlacementH, used.bottom - used.top}};
    for (const auto& [key, value] : values) {
        config.setNull(key);
        config.setInt(key, value);
    }
}

std::wstring MainWindow::titleText(const std::wstring& documentName, bool modified) {
    std::wostringstream title;
    title << L"Strumvane";
    if (!documentName.empty()) {
        title << L" [" << documentName << L"]";
        if (modified) title << L" [M]";
    }
    return title.str();
}

void MainWindow::setTitle(const std::wstring& documentName, bool modified) {
    if (window) window->setTextW(titleText(documentName, modified));
}

nimbwin::LRESULT MainWindow::onKey(int virtualKey) {
    KeyCombo combo;
    combo.key = virtualKey;
    combo.shift = nimbwin::isKeyDown(nimbwin::VK_SHIFT);
    combo.ctrl = nimbwin::isKeyDown(nimbwin::VK_CONTROL);
    combo.alt = nimbwin::isKeyDown(nimbwin::VK_MENU);
    if (Application* application = globalApplication()) {
        if (std::shared_ptr<ViewGL> view = application->getCurrentView()) {
            if (view->onKey(combo)) return 0;
        }
    }
    return shortcuts.execute(combo) ? 0 : 1;
}

int MainWindow::onClose() {
    if (closeHandler) {
        closeHandler([this] { destroyAndNotify(); });
    } else {
        destroyAndNotify();
    }
    return 0;
}

void MainWindow::destroyAndNotify() {
    // The rendering thread lets go of the OpenGL window first, so no frame goes to a destroyed
    // window.
    clientWindow.unbindRenderThread();
    if (window && window->handle != nullptr) window->destroy();
    for (const std::function<void()>& listener : closeListeners) {
        if (listener) listener();
    }
}

void MainWindow::onLanguageChange() {
    appContext->scheduler.postTo(
        0,
        [this] {
            menu.build(appContext, shortcuts);
            if (window && window->handle != nullptr) window->setMenu(menu.menuBar());
        },
        2);
}

void MainWindow::updateCommands() {
    toolbar.updateCommands();
    menu.updateCommands();
}

void MainWindow::setView(const std::shared_ptr<ViewGL>& view) {
    clientWindow.setView(view);
    {
        std::lock_guard lock(viewMutex);
        viewCopy = clientWindow.getView();
    }
    updateCommands();
}

std::shared_ptr<ViewGL> MainWindow::getView() const {
    std::lock_guard lock(viewMutex);
    return viewCopy;
}

void MainWindow::setRenderThread(const std::shared_ptr<RenderingGLThread>& thread) {
    clientWindow.setRenderThread(thread);
    if (!window) return;
    if (thread) {
        window->show();
    } else {
        window->hide();
    }
}

void MainWindow::stopRendering() {
    clientWindow.stopRendering();
}

void MainWindow::wakeUp() {
    std::lock_guard lock(wakeMutex);
    if (wakeTarget) wakeTarget->postMessage(kWakeUpMessage, 0, 0);
}

void MainWindow::relayout() {
    if (!window) return;
    nimbwin::Rect r = window->getClientRect();
    r.top = toolbar.relayout(r.right - r.left);
    clientWindow.setRect(r);
}

void MainWindow::onSize(int, int, nimbwin::WindowShowStyle style) {
    if (style == nimbwin::WindowShowStyle::Minimized) return;
    relayout();
    // GTK reports the size while it allocates the window, when new sizes of the children are
    // not applied any more in this pass: the layout is done once more right after it.
    window->postMessage(kRelayoutMessage, 0, 0);
    Config& config = appContext->config;
    if (style == nimbwin::WindowShowStyle::Maximized) {
        config.setInt(kPlacementW, -1);
        return;
    }
    const nimbwin::Rect r = window->getWindowRect();
    config.setInt(kPlacementW, r.right - r.left);
    config.setInt(kPlacementH, r.bottom - r.top);
}

void MainWindow::onMove(int, int) {
    const nimbwin::Rect r = window->getWindowRect();
    appContext->config.setInt(kPlacementX, r.left);
    appContext->config.setInt(kPlacementY, r.top);
}

nimbwin::LRESULT MainWindow::onDpiChanged(int dpi, const nimbwin::Rect&) {
    // The suggested rectangle is not applied: the window keeps its size, only the toolbar
    // rescales (the client window follows at the next size change).
    toolbar.onDpiChanged(dpi);
    return 0;
}

nimbwin::LRESULT MainWindow::pumpUiQueue() {
    appContext->scheduler.pump(0);
    return 0;
}

}  // namespace marqo
