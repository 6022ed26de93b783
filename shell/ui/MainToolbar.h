#pragma once
// The main window's toolbar: a strip across the top of its client area holding, left to right,
// the controls of "mainToolbar/content": command buttons with SVG icons ("cmd"), fixed gaps
// ("separator") and the playback-speed control ("playSpeed"); other types are passed over.
// Sizes are configured at 96 DPI ("mainToolbar/size", the strip's height and a button's side;
// "mainToolbar/separatorSize") and scaled by the main window's DPI. Hidden buttons take no
// space. The face is filled with the theme's background.
//
// A damaged configuration never stops the program: a missing or mistyped "content" gives an
// empty strip and one error line, an item that cannot be built is skipped with one error line
// naming it, a missing size reads 32 and a missing separator size 8 (one error line each).
//
// Use from the main window (all on the UI thread, except `updateCommands`):
//   toolbar.build(context, mainWindow, speedController, shortcuts);   // once, after the menu
//   clientTop = toolbar.relayout(clientWidth);                         // on every size change
//   toolbar.onDpiChanged(dpi);                                         // on a DPI change
//   toolbar.updateCommands();                                          // after every command line
//   toolbar.height();                                                  // the strip's height
//
// Thread safety: `build`, `relayout`, `onDpiChanged`, the destructor and the accessors run on
// the UI thread. `updateCommands` may run on any thread (the thread that executed a command):
// the controls hand their window changes to UI queue 0, and a change that moves controls posts
// one layout task to queue 0 (priority 1) per burst of changes. The controls are held by a
// shared record published under a mutex; a refresh keeps the record it started with and hands
// its reference back to the UI thread, so windows are only ever released there.

#include <memory>
#include <mutex>
#include <vector>

#include "shell/ui/ToolbarCtrl.h"

namespace nimbwin {
class Window;
}  // namespace nimbwin

namespace marqo {

class MainShortcuts;
class PlaybackSpeedController;

class MainToolbar {
  public:
    MainToolbar() = default;
    MainToolbar(const MainToolbar&) = delete;
    MainToolbar& operator=(const MainToolbar&) = delete;
    // Destroys the strip's window (UI thread).
    ~MainToolbar();

    // Makes the strip as a child of `parentWindow` (the main window) at its top, as wide as its
    // client area, and the controls in it.
    void build(const std::shared_ptr<AppContext>& appContext,
               const std::shared_ptr<nimbwin::Window>& parentWindow,
               std::shared_ptr<PlaybackSpeedController> speedController, const MainShortcuts& shortcuts);
    // Places the strip at the parent's top with this width, lays the controls out and returns
    // the strip's height (where the client window starts). 0 before build.
    int relayout(int width);
    // Rescales the strip and every control to the DPI.
    void onDpiChanged(int dpi);
    // Refreshes every control from its command's state (any thread).
    void updateCommands();

    // The strip's height in pixels at the current DPI; 0 before build.
    int height() const;
    // The strip's window and its controls in configuration order (UI thread).
    std::shared_ptr<nimbwin::Window> window() const;
    std::vector<std::shared_ptr<ToolbarCtrl>> controls() const;

  private:
    struct Strip;

    std::shared_ptr<Strip> current() const;

    mutable std::mutex stripMutex;
    std::shared_ptr<Strip> strip;
};

}  // namespace marqo
