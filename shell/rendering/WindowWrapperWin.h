#pragma once
// The window wrapper of the program's windows: a view changes the cursor or the scroll bar of
// the window it is shown in, and each call becomes a task on the UI thread, the only thread that
// touches windows. The window is held weakly, so a wrapper that outlives its window does nothing.
//
// Thread safety: every operation may be called from any thread (views call them on the
// rendering thread) and returns at once; it only locks the weak reference and posts through
// `AppContext::postToUiThread`. The posted tasks run in order, so the last request wins.

#include <memory>

#include "views/WindowWrapper.h"

namespace nimbwin {
class Window;
}  // namespace nimbwin

namespace marqo {

struct AppContext;

class WindowWrapperWin : public WindowWrapper {
  public:
    WindowWrapperWin(std::shared_ptr<AppContext> context, std::weak_ptr<nimbwin::Window> window);

    void setCursorDefault() override;
    void setCursorSizeNS() override;
    void setupScroll(bool vertical, int position, int minimum, int maximum, int page) override;

  private:
    const std::shared_ptr<AppContext> context;
    const std::weak_ptr<nimbwin::Window> window;
};

}  // namespace marqo
