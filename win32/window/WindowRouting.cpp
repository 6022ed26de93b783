#include "win32/window/WindowInternal.h"

namespace nimbwin {

// Messages for child controls; controls route them once they exist.
LRESULT Window::onCommand(WPARAM, LPARAM) {
    return 1;
}

LRESULT Window::onNotify(LPARAM) {
    return 1;
}

LRESULT Window::onControlScroll(HWND, WPARAM) {
    return 1;
}

LRESULT Window::onCtlColor(UINT message, WPARAM wParam, LPARAM lParam) {
    return defWindowProc(handle, message, wParam, lParam);
}

void Window::setMenu(std::shared_ptr<Menu> newMenu) {
    menu = std::move(newMenu);
}

void Window::onMenuChanged(std::shared_ptr<Menu>) {}

void Window::setBigIcon(std::shared_ptr<Icon> icon) {
    bigIcon = std::move(icon);
}

void Window::setSmallIcon(std::shared_ptr<Icon> icon) {
    smallIcon = std::move(icon);
}

void Window::setCursor(std::shared_ptr<Cursor> newCursor) {
    cursor = std::move(newCursor);
}

}  // namespace nimbwin
