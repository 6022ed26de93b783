#pragma once
// One control of the toolbar strip: a command button, a gap or the playback-speed control. The
// toolbar lays its visible controls out left to right, each `width()` pixels wide.
//
// Thread safety: UI thread only, except `updateCommands`, which may start on any thread (the
// thread that executed a command); whatever it changes on a window it hands to UI queue 0.

#include <functional>
#include <memory>

namespace marqo {

struct AppContext;

class ToolbarCtrl {
  public:
    explicit ToolbarCtrl(std::shared_ptr<AppContext> appContext) : appContext(std::move(appContext)) {}
    virtual ~ToolbarCtrl() = default;
    ToolbarCtrl(const ToolbarCtrl&) = delete;
    ToolbarCtrl& operator=(const ToolbarCtrl&) = delete;

    // Width in pixels at the current DPI.
    virtual int width() = 0;
    // Refreshes the control from its command's state; `onChange` runs on the UI thread after a
    // change that may move the controls.
    virtual void updateCommands(const std::function<void()>& onChange) { (void)onChange; }
    virtual bool isVisible() { return true; }
    virtual void moveTo(int x, int y) = 0;
    virtual void resize(int dpi) = 0;

  protected:
    std::shared_ptr<AppContext> appContext;
};

// The toolbar's size at 96 DPI ("mainToolbar/size"), 32 when it is missing or not a number.
int toolbarSize(AppContext& context);
// A gap's width at 96 DPI ("mainToolbar/separatorSize"), 8 when it is missing or not a number.
int toolbarSeparatorSize(AppContext& context);
// `value` (pixels at 96 DPI) at `dpi`: the product first, truncated toward zero.
inline int scaleToDpi(int value, int dpi) {
    return value * dpi / 96;
}

}  // namespace marqo
