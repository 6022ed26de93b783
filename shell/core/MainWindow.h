#pragma once
// The program's top-level window: the menu bar, the toolbar strip across the top and, below
// it, the client window with the OpenGL area of the rendering thread. It owns the shortcut
// table, the menu and the toolbar, pumps UI queue 0 (on its wake-up message and on a 100 ms
// timer), keeps its placement in "mainWindow/pos/*", shows the open document's name in its
// title and turns a close request into the owner's close procedure: `closeHandler` gets a
// continuation that destroys the window and then runs `closeListeners` in order.
//
// Thread safety: UI thread, except `wakeUp` and `getView` (any thread; the HUD asks for the
// current view on the rendering thread). `viewMutex` guards the copy of the view `getView`
// returns, `wakeMutex` the window `wakeUp` posts to.

#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "shell/core/ClientWindow.h"
#include "shell/ui/MainMenu.h"
#include "shell/ui/MainToolbar.h"
#include "shell/ui/WinMainShortcuts.h"
#include "win32/window/Rect.h"
#include "win32/window/WinTypes.h"
#include "win32/window/Window.h"

namespace marqo {

struct AppContext;
class PlaybackSpeedController;
class RenderingGLThread;
class ViewGL;

class MainWindow {
  public:
    // The message that makes the window pump UI queue 0 (WM_USER + 1).
    static constexpr nimbwin::UINT kWakeUpMessage = nimbwin::WM_USER + 1;
    // The layout again once GTK has finished allocating the window (see onSize).
    static constexpr nimbwin::UINT kRelayoutMessage = nimbwin::WM_USER + 2;
    // How often queue 0 is pumped without a wake-up.
    static constexpr unsigned kPumpIntervalMs = 100;

    explicit MainWindow(std::shared_ptr<AppContext> appContext);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Builds the native window with menu, toolbar, shortcuts, client window and placement.
    // Exceptions of the shortcut table, menu or toolbar leave it.
    void create(std::shared_ptr<PlaybackSpeedController> speedController);
    // "Strumvane", then " [name]" for a non-empty name and " [M]" after it while modified.
    static std::wstring titleText(const std::wstring& documentName, bool modified);
    void setTitle(const std::wstring& documentName, bool modified);
    // Offers the key to the current view, then to the shortcut table: 0 when used, else 1.
    nimbwin::LRESULT onKey(int virtualKey);
    // Hands the close continuation to `closeHandler`; returns 0.
    int onClose();
    // Rebuilds the menu with the new language's texts (a task on queue 0).
    void onLanguageChange();
    // Refreshes toolbar and menu from the command states (any thread that ran a command).
    void updateCommands();
    void setView(const std::shared_ptr<ViewGL>& view);
    std::shared_ptr<ViewGL> getView() const;
    // Attaches the rendering thread to the OpenGL area and shows the window; an empty thread
    // detaches it and hides the window.
    void setRenderThread(const std::shared_ptr<RenderingGLThread>& thread);
    void stopRendering();
    // Posts the wake-up message; any thread. Nothing before the window exists.
    void wakeUp();

    // Message handlers.
    void onSize(int width, int height, nimbwin::WindowShowStyle style);
    void onMove(int x, int y);
    nimbwin::LRESULT onDpiChanged(int dpi, const nimbwin::Rect& suggested);
    nimbwin::LRESULT pumpUiQueue();

    std::shared_ptr<AppContext> appContext;
    std::shared_ptr<nimbwin::Window> window;
    MainToolbar toolbar;
    MainMenu menu;
    WinMainShortcuts shortcuts;
    ClientWindow clientWindow;
    std::function<void(std::function<void()>)> closeHandler;
    std::list<std::function<void()>> closeListeners;

  private:
    void relayout();
    void restorePlacement();
    void destroyAndNotify();

    mutable std::mutex viewMutex;
    std::shared_ptr<ViewGL> viewCopy;  // guarded by viewMutex
    mutable std::mutex wakeMutex;
    std::shared_ptr<nimbwin::Window> wakeTarget;  // guarded by wakeMutex
};

}  // namespace marqo
