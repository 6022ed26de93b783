#pragma once
// Window tests: a display (scripts/test.sh starts an Xvfb for every stage), events synthesised
// in-process and handed to GTK's own dispatch (gtk_main_do_event, so sensitivity, grabs and
// default handlers apply as for real input), and screenshots read back from the X server.
//
// Without a display the tests skip, except under CI=true, where they fail. Window test
// executables hold the ctest resource lock "display" (sv_test ... DISPLAY), so no two of them
// draw over each other on the one server.
//
// Thread safety: UI thread only (the test's main thread), like the windows themselves.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "win32/window/Init.h"

namespace marqo::testing {

inline bool displayRequiredByEnvironment() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

// Skips (or, under CI=true, fails) the current test when there is no display.
#define SV_REQUIRE_DISPLAY()                                                 \
    do {                                                                     \
        if (!nimbwin::init()) {                                              \
            if (::marqo::testing::displayRequiredByEnvironment()) {          \
                FAIL() << "no X display, and CI=true demands one";           \
            }                                                                \
            GTEST_SKIP() << "no X display (DISPLAY unset or not reachable)"; \
        }                                                                    \
    } while (0)

// Runs the main loop until nothing is pending, then for `ms` more milliseconds.
inline void pumpEvents(int ms = 0) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        if (ms > 0) g_usleep(2000);
    } while (std::chrono::steady_clock::now() < end);
}

// Runs the main loop until `done` holds or `timeoutMs` passed (a failure bound only: under a
// sanitizer on a busy machine a window can take seconds); returns `done()`.
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 30000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        g_usleep(2000);
    }
    return true;
}

// Waits until the widget is mapped on the server and drawn once.
inline bool waitShown(GtkWidget* widget, int timeoutMs = 30000) {
    bool ok = pumpUntil([&] { return gtk_widget_get_mapped(widget); }, timeoutMs);
    gdk_display_sync(gdk_display_get_default());
    pumpEvents(60);
    return ok;
}

// The window a widget's pointer events arrive in: its own, or the input window a widget
// without one (a button, a scale) keeps inside its parent's.
inline GdkWindow* eventWindowOf(GtkWidget* widget) {
    if (GTK_IS_LAYOUT(widget)) return gtk_layout_get_bin_window(GTK_LAYOUT(widget));
    GdkWindow* window = gtk_widget_get_window(widget);
    if (window == nullptr || gtk_widget_get_has_window(widget)) return window;
    for (GList* it = gdk_window_peek_children(window); it != nullptr; it = it->next) {
        gpointer owner = nullptr;
        gdk_window_get_user_data(GDK_WINDOW(it->data), &owner);
        if (owner == widget) return GDK_WINDOW(it->data);
    }
    return window;
}

inline GdkDevice* pointerDevice() {
    return gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
}

inline GdkDevice* keyboardDevice() {
    return gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default()));
}

// The fields every pointer event shares: its window, the point in it and on the screen, the
// modifier state.
template <typename PointerEvent>
void placePointerEvent(PointerEvent& event, GdkWindow* window, int x, int y, guint state) {
    event.window = GDK_WINDOW(g_object_ref(window));
    event.send_event = TRUE;
    event.time = GDK_CURRENT_TIME;
    event.x = x;
    event.y = y;
    int ox = 0, oy = 0;
    gdk_window_get_origin(window, &ox, &oy);
    event.x_root = ox + x;
    event.y_root = oy + y;
    event.state = state;
}

// A press or release of `button` at (x, y) of the widget's event window.
inline void sendButton(GtkWidget* widget, bool press, guint button, int x, int y, guint state = 0) {
    GdkWindow* window = eventWindowOf(widget);
    ASSERT_NE(window, nullptr);
    GdkEvent* event = gdk_event_new(press ? GDK_BUTTON_PRESS : GDK_BUTTON_RELEASE);
    placePointerEvent(event->button, window, x, y, state);
    event->button.button = button;
    gdk_event_set_device(event, pointerDevice());
    gtk_main_do_event(event);
    gdk_event_free(event);
}

inline void sendClick(GtkWidget* widget, int x, int y, guint state = 0) {
    sendButton(widget, true, 1, x, y, state);
    sendButton(widget, false, 1, x, y, state | GDK_BUTTON1_MASK);
}

inline void sendMotion(GtkWidget* widget, int x, int y, guint state = 0) {
    GdkWindow* window = eventWindowOf(widget);
    ASSERT_NE(window, nullptr);
    GdkEvent* event = gdk_event_new(GDK_MOTION_NOTIFY);
    placePointerEvent(event->motion, window, x, y, state);
    gdk_event_set_device(event, pointerDevice());
    gtk_main_do_event(event);
    gdk_event_free(event);
}

// A wheel event at root (xRoot, yRoot): a notch up/down, or a smooth delta when `smooth`.
inline void sendScroll(GtkWidget* widget, GdkScrollDirection direction, double deltaY, int xRoot, int yRoot,
                       guint state = 0) {
    GdkWindow* window = eventWindowOf(widget);
    ASSERT_NE(window, nullptr);
    GdkEvent* event = gdk_event_new(GDK_SCROLL);
    event->scroll.window = GDK_WINDOW(g_object_ref(window));
    event->scroll.send_event = TRUE;
    event->scroll.time = GDK_CURRENT_TIME;
    event->scroll.direction = direction;
    event->scroll.delta_y = deltaY;
    event->scroll.x_root = xRoot;
    event->scroll.y_root = yRoot;
    event->scroll.state = state;
    gdk_event_set_device(event, pointerDevice());
    gtk_main_do_event(event);
    gdk_event_free(event);
}

// A key press or release sent to a top-level, with the hardware code the keymap gives the key.
inline void sendKey(GtkWidget* toplevel, guint keyval, guint state = 0, bool press = true) {
    GdkWindow* window = gtk_widget_get_window(toplevel);
    ASSERT_NE(window, nullptr);
    GdkEvent* event = gdk_event_new(press ? GDK_KEY_PRESS : GDK_KEY_RELEASE);
    event->key.window = GDK_WINDOW(g_object_ref(window));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = keyval;
    event->key.state = state;
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval,
                                          &keys, &count) &&
        count > 0) {
        event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
        event->key.group = static_cast<guint8>(keys[0].group);
    }
    g_free(keys);
    gdk_event_set_device(event, keyboardDevice());
    gtk_main_do_event(event);
    gdk_event_free(event);
}

// The close box: the window manager's delete request.
inline void sendDelete(GtkWidget* toplevel) {
    GdkEvent* event = gdk_event_new(GDK_DELETE);
    event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(toplevel)));
    event->any.send_event = TRUE;
    gtk_main_do_event(event);
    gdk_event_free(event);
}

// RGB pixels of a screen rectangle, read from the X server.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    // {r, g, b} of a pixel as one 0xRRGGBB number.
    uint32_t at(int x, int y) const {
        size_t i = (static_cast<size_t>(y) * width + x) * 3;
        return (uint32_t(rgb[i]) << 16) | (uint32_t(rgb[i + 1]) << 8) | rgb[i + 2];
    }
};

inline Screenshot grabScreen(int x, int y, int width, int height) {
    gdk_display_sync(gdk_display_get_default());
    Screenshot shot;
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, width, height);
    if (pixbuf == nullptr) return shot;
    shot.width = gdk_pixbuf_get_width(pixbuf);
    shot.height = gdk_pixbuf_get_height(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    shot.rgb.resize(static_cast<size_t>(shot.width) * shot.height * 3);
    for (int row = 0; row < shot.height; ++row) {
        for (int col = 0; col < shot.width; ++col) {
            const guchar* p = pixels + row * stride + col * channels;
            std::memcpy(&shot.rgb[(static_cast<size_t>(row) * shot.width + col) * 3], p, 3);
        }
    }
    g_object_unref(pixbuf);
    return shot;
}

// The screen rectangle of a widget: its window's origin, plus its place in that window when
// the widget draws into its parent's.
inline GdkRectangle screenRectOf(GtkWidget* widget) {
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    GdkRectangle r{0, 0, allocation.width, allocation.height};
    GdkWindow* window = gtk_widget_get_window(widget);
    if (window != nullptr) gdk_window_get_origin(window, &r.x, &r.y);
    if (!gtk_widget_get_has_window(widget)) {
        r.x += allocation.x;
        r.y += allocation.y;
    }
    return r;
}

// The first open top-level of a GTK type (a message box, a file chooser), or null.
inline GtkWidget* findToplevelOfType(GType type) {
    GList* all = gtk_window_list_toplevels();
    GtkWidget* found = nullptr;
    for (GList* it = all; it != nullptr; it = it->next) {
        if (G_TYPE_CHECK_INSTANCE_TYPE(it->data, type) && gtk_widget_get_visible(GTK_WIDGET(it->data))) {
            found = GTK_WIDGET(it->data);
            break;
        }
    }
    g_list_free(all);
    return found;
}

}  // namespace marqo::testing
