// The routing of the controls' and the menu's messages by the window that owns them.
#include "win32/window/Controls.h"
#include "win32/window/Menu.h"
#include "win32/window/WindowInternal.h"

namespace nimbwin {

namespace {

std::shared_ptr<CommandWindow> childControl(Window& window, HWND control) {
    if (control == nullptr) return {};
    for (const auto& child : window.children) {
        if (child->handle == control) return std::dynamic_pointer_cast<CommandWindow>(child);
    }
    return {};
}

}  // namespace

LRESULT Window::onCommand(WPARAM wParam, LPARAM lParam) {
    if (lParam != 0) {
        auto control = childControl(*this, reinterpret_cast<HWND>(lParam));
        return control ? control->onCommand(hiWord(wParam)) : 1;
    }
    // A menu's command; an accelerator's (high word 1) is not one.
    if (hiWord(wParam) == 0 && menu) {
        auto keep = menu;
        keep->runCommand(loWord(wParam));
    }
    return 1;
}

LRESULT Window::onNotify(LPARAM lParam) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header == nullptr) return 1;
    auto control = childControl(*this, header->hwndFrom);
    return control ? control->onNotify(header->code) : 1;
}

LRESULT Window::onControlScroll(HWND control, WPARAM wParam) {
    auto trackbar = std::dynamic_pointer_cast<Trackbar>(childControl(*this, control));
    if (!trackbar) return 1;
    return trackbar->onScroll(loWord(wParam), static_cast<int16_t>(hiWord(wParam)));
}

// The system's colours for controls come from their own CSS; nothing asks for them.
LRESULT Window::onCtlColor(UINT message, WPARAM wParam, LPARAM lParam) {
    return defWindowProc(handle, message, wParam, lParam);
}

void Window::setMenu(std::shared_ptr<Menu> newMenu) {
    if (menuBar_ != nullptr && box_ != nullptr) gtk_container_remove(GTK_CONTAINER(box_), menuBar_);
    menuBar_ = nullptr;
    menu = std::move(newMenu);
    if (!menu || box_ == nullptr || !GTK_IS_MENU_BAR(menu->handle)) return;
    if (GtkWidget* old = gtk_widget_get_parent(menu->handle))
        gtk_container_remove(GTK_CONTAINER(old), menu->handle);
    menuBar_ = menu->handle;
    gtk_box_pack_start(GTK_BOX(box_), menuBar_, FALSE, FALSE, 0);
    gtk_widget_show_all(menuBar_);
}

void Window::onMenuChanged(std::shared_ptr<Menu>) {
    if (menuBar_ != nullptr) gtk_widget_queue_draw(menuBar_);
}

}  // namespace nimbwin
