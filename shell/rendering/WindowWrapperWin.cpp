/*
 * Each setter turns the weak window reference into a shared one on the calling thread and captures
 * it in the posted task, so the window object lives until that task has run. When the lock fails,
 * nothing is posted. Arguments are captured by value, because the caller may have returned by
 * then.
 */
#include "shell/rendering/WindowWrapperWin.h"

#include "app/context/AppContext.h"
#include "win32/window/Cursor.h"
#include "win32/window/Window.h"

namespace marqo {

WindowWrapperWin::WindowWrapperWin(std::shared_ptr<AppContext> appContext,
                                   std::weak_ptr<nimbwin::Window> target)
    : context(std::move(appContext)), window(std::move(target)) {}

void WindowWrapperWin::setCursorDefault() {
    auto target = window.lock();
    if (!target) return;
    context->postToUiThread([target] { target->setCursor(nullptr); });
}

void WindowWrapperWin::setCursorSizeNS() {
    auto target = window.lock();
    if (!target) return;
    context->postToUiThread([target] { target->setCursor(nimbwin::Cursor::CreateSizeNS()); });
}

void WindowWrapperWin::setupScroll(bool vertical, int position, int minimum, int maximum, int page) {
    auto target = window.lock();
    if (!target) return;
    context->postToUiThread([target, vertical, position, minimum, maximum, page] {
        target->setScrollInfo(vertical ? nimbwin::SB_VERT : nimbwin::SB_HORZ, position, minimum, maximum,
                              page);
    });
}

}  // namespace marqo
