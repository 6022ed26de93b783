#pragma once
// A toolbar button: a bitmap push button that runs its command line when clicked and follows
// its command's state (enabled, shown or hidden, and which of its icons it shows: the state's
// value picks the icon, a value without icon keeps the image). The icons are SVG files of the
// asset folder, rendered on a worker at the button's icon size. A click leaves the keyboard
// focus with the main window: the button takes none.
//
// Thread safety: the constructor, `width`, `isVisible`, `moveTo` and `resize` run on the UI
// thread; `updateCommands` may start on any thread and hands the refresh to UI queue 0, where
// the state is read and applied.
// The icon list and the shown icon's index live in a shared record with its own mutex: an icon
// task holds that record (never the button) and its mutex from before the first icon until it
// has queued the UI task, and the UI task takes the mutex before it replaces the list. A toolbar
// destroyed while icons render therefore stays safe: the late tasks find the button's window
// gone and do nothing.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/context/CommandState.h"
#include "foundation/json/Json.h"
#include "shell/ui/ToolbarCtrl.h"

namespace nimbwin {
class Bitmap;
class Button;
class Window;
}  // namespace nimbwin

namespace marqo {

class MainShortcuts;

class ToolbarButton final : public ToolbarCtrl, public std::enable_shared_from_this<ToolbarButton> {
  public:
    // The icons and the index of the one shown, shared with the icon tasks.
    struct Icons {
        std::mutex mutex;
        std::vector<std::shared_ptr<nimbwin::Bitmap>> icons;  // guarded by mutex
        int iconIndex = 0;                                    // UI thread only
        int generation = 0;                                   // the latest icon request; UI thread only
    };

    // `item` is a checked "cmd" item: a string "cmd", "icon" (if present) an array of strings,
    // "tooltip" (if present) a string.
    ToolbarButton(std::shared_ptr<AppContext> appContext,
                  const std::shared_ptr<nimbwin::Window>& parentWindow, const nimbjson::json& item,
                  const MainShortcuts& shortcuts);

    int width() override;
    void updateCommands(const std::function<void()>& onChange) override;
    bool isVisible() override;
    void moveTo(int x, int y) override;
    void resize(int dpi) override;

    const std::string& command() const { return cmd; }
    const std::shared_ptr<nimbwin::Button>& nativeButton() const { return button; }
    // The icons as last installed and the index shown (UI thread).
    std::vector<std::shared_ptr<nimbwin::Bitmap>> currentIcons() const;
    int iconIndex() const { return icons->iconIndex; }

  private:
    void loadIconsAsync(int iconSide);
    void applyState(const CommandState& state);

    nimbjson::json item;
    std::shared_ptr<nimbwin::Button> button;
    std::string cmd;
    std::shared_ptr<Icons> icons = std::make_shared<Icons>();
    // The side at the current DPI and the place the layout gave (GTK's allocation lags behind
    // a size request until the next layout pass, so the button keeps its own).
    int side = 0;
    int x = 0;
    int y = 0;
};

}  // namespace marqo
