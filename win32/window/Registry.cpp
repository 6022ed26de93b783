#include <gtk/gtk.h>

#include <string>
#include <unordered_map>

#include "win32/window/Window.h"

namespace nimbwin {

std::unordered_map<HWND, std::shared_ptr<WindowBase>>& windowRegistry() {
    // Never freed: windows still registered at exit hold GTK widgets that must not be touched
    // after GTK has gone; the program empties it with destroyAllWindows before main returns.
    static auto* registry = new std::unordered_map<HWND, std::shared_ptr<WindowBase>>();
    return *registry;
}

std::shared_ptr<WindowBase> findWindowBase(HWND hwnd) {
    if (hwnd == nullptr) return {};
    auto& registry = windowRegistry();
    auto found = registry.find(hwnd);
    return found == registry.end() ? nullptr : found->second;
}

std::shared_ptr<Window> findWindow(HWND hwnd) {
    return std::dynamic_pointer_cast<Window>(findWindowBase(hwnd));
}

size_t registeredWindowCount() {
    return windowRegistry().size();
}

void destroyAllWindows() {
    auto& registry = windowRegistry();
    while (!registry.empty()) {
        std::shared_ptr<WindowBase> window = registry.begin()->second;
        HWND handle = window->handle;
        window->destroy();
        registry.erase(handle);  // a window whose destroy could not unregister it
    }
}

std::wstring nextClassName(bool gl) {
    static uint32_t counter = 1;
    std::wstring name = (gl ? L"nimbwin_gl_" : L"nimbwin_") + std::to_wstring(counter);
    ++counter;
    return name;
}

}  // namespace nimbwin
