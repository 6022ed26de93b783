// The main loop, posted messages and the default handling of messages.
//
// Thread safety: `Window::postMessage` may be called from any thread: the message goes into a
// queue under `postedMutex` and an idle source (GLib's thread-safe way to wake the main loop)
// takes one entry from the queue on the UI thread, in posting order. Everything else here runs
// on the UI thread.
#include <algorithm>
#include <deque>
#include <mutex>
#include <vector>

#include "win32/window/WindowInternal.h"

namespace nimbwin {

namespace {

constexpr UINT kQuit = 0x0012;  // the loop's own end marker

struct Posted {
    std::weak_ptr<WindowBase> window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

std::mutex postedMutex;
std::deque<Posted> posted;          // guarded by postedMutex
bool quitRequested = false;         // UI thread only
std::vector<GtkWidget*> questions;  // the questions running their nested loops; UI thread only

gboolean runOnePosted(gpointer) {
    Posted next;
    {
        std::lock_guard lock(postedMutex);
        if (posted.empty()) return G_SOURCE_REMOVE;
        next = std::move(posted.front());
        posted.pop_front();
    }
    if (next.message == kQuit && next.window.expired()) {
        quitRequested = true;
        // A question still open would hold its nested loop, and with it the program, until
        // someone answered it: each is closed as by its close box.
        for (GtkWidget* dialog : std::vector<GtkWidget*>(questions))
            gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_DELETE_EVENT);
        return G_SOURCE_REMOVE;
    }
    auto window = std::dynamic_pointer_cast<Window>(next.window.lock());
    if (window && window->handle != nullptr)
        windowProc(window->handle, next.message, next.wParam, next.lParam);
    return G_SOURCE_REMOVE;
}

void enqueue(Posted item) {
    {
        std::lock_guard lock(postedMutex);
        posted.push_back(std::move(item));
    }
    g_idle_add_full(G_PRIORITY_DEFAULT, runOnePosted, nullptr, nullptr);
}

}  // namespace

void Window::postMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    enqueue({weak_from_this(), message, wParam, lParam});
}

void beginQuestion(GtkWidget* dialog) {
    questions.push_back(dialog);
}

void endQuestion(GtkWidget* dialog) {
    questions.erase(std::remove(questions.begin(), questions.end(), dialog), questions.end());
}

void postQuit() {
    enqueue({{}, kQuit, 0, 0});
}

void runMessageLoop() {
    while (!quitRequested) g_main_context_iteration(nullptr, TRUE);
    quitRequested = false;
}

LRESULT windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto window = findWindow(hwnd);  // held until the dispatch returns
    if (!window) return defWindowProc(hwnd, message, wParam, lParam);
    return guarded("nimbwin::windowProc",
                   [&] { return window->handleMessage(hwnd, message, wParam, lParam); });
}

LRESULT defWindowProc(HWND, UINT message, WPARAM, LPARAM) {
    switch (message) {
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            return kLetGtkHandle;
        default:
            return 0;
    }
}

COLORREF systemColor(SystemColor which) {
    (void)which;  // ButtonFace is the only colour asked for: the theme's background
    GdkRGBA colour{0.941, 0.941, 0.941, 1.0};
    GtkWidget* probe = gtk_button_new();
    g_object_ref_sink(probe);
    GtkStyleContext* style = gtk_widget_get_style_context(probe);
    GdkRGBA found;
    if (gtk_style_context_lookup_color(style, "theme_bg_color", &found)) colour = found;
    g_object_unref(probe);
    return rgb(static_cast<int>(colour.red * 255 + 0.5), static_cast<int>(colour.green * 255 + 0.5),
               static_cast<int>(colour.blue * 255 + 0.5));
}

}  // namespace nimbwin
