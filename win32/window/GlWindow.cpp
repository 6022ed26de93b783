// OpenGL windows: the drawing area, its visual and its surface for the rendering thread.
#include <gdk/gdkx.h>

#include "foundation/base/Log.h"
#include "win32/window/WindowInternal.h"

namespace nimbwin {

void Window::registerGLWindowClass() {
    className = nextClassName(true);
}

// The order matters: the visual must be chosen after create has made the widgets and before
// gtk_widget_show_all can realize them, since setPixelFormat refuses a realized area. When create
// fails the window object is still returned, so a non-null pointer does not prove success.
std::shared_ptr<Window> Window::CreateGLWindow(const std::shared_ptr<Window>& parent, const Rect& rect,
                                               PixelFormatHook hook, bool doubleBuffer, bool vertical,
                                               bool horizontal) {
    std::shared_ptr<Window> window(new Window());
    window->gl_ = true;
    window->registerGLWindowClass();
    DWORD style =
        WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | (vertical ? WS_VSCROLL : 0) | (horizontal ? WS_HSCROLL : 0);
    if (!window->create(window->className, L"", style, rect, parent)) return window;
    // A hook that returns true has settled the pixel format itself; a missing hook or a false
    // return falls back to the default visual.
    if (!hook || !hook(window, doubleBuffer)) window->setDefaultPixelFormat(doubleBuffer);
    window->registerDefaultMessages();
    if (parent && window->handle != nullptr) parent->placeChild(window->handle, window->pendingRect_);
    gtk_widget_show_all(window->handle);
    return window;
}

// Returns an empty pointer without a display or monitor, but the window object itself if create
// fails.
std::shared_ptr<Window> Window::CreateFullScreenGLWindow(PixelFormatHook hook, bool doubleBuffer) {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return {};
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    // A display need not have a primary monitor; the first one stands in.
    if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
    if (monitor == nullptr) return {};
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    int monitorIndex = 0;
    // The full-screen call below takes a monitor's index, not its pointer, so the index is looked
    // up here.
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
        if (gdk_display_get_monitor(display, i) == monitor) monitorIndex = i;
    }

    std::shared_ptr<Window> window(new Window());
    window->gl_ = true;
    window->registerGLWindowClass();
    // The monitor's area is in GTK's units while create takes device pixels, given as edges: x
    // 1920 with width 1280 has its right edge at toDevice(3200). The move and resize calls further
    // down take GTK's units unconverted.
    if (!window->create(window->className, L"", WS_POPUP | WS_VISIBLE,
                        {toDevice(area.x), toDevice(area.y), toDevice(area.x + area.width),
                         toDevice(area.y + area.height)},
                        nullptr)) {
        return window;
    }
    if (!hook || !hook(window, doubleBuffer)) window->setDefaultPixelFormat(doubleBuffer);
    window->registerDefaultMessages();
    GtkWindow* top = GTK_WINDOW(window->handle);
    gtk_window_set_decorated(top, FALSE);
    // Full screen through the window manager; without one the window still covers the monitor.
    gtk_window_fullscreen_on_monitor(top, gdk_display_get_default_screen(display), monitorIndex);
    gtk_window_move(top, area.x, area.y);
    gtk_window_resize(top, area.width, area.height);
    gtk_widget_show_all(window->handle);
    gtk_window_present(top);
    // Keys should go to the drawing area, not to the top-level window around it.
    gtk_widget_grab_focus(window->client());
    return window;
}

// Failure is not reported to the caller: off X11 nothing happens, and without a matching visual a
// warning is logged and the area keeps the visual it had.
void Window::setDefaultPixelFormat(bool doubleBuffer) {
    GdkScreen* screen = handle != nullptr ? gtk_widget_get_screen(handle) : gdk_screen_get_default();
    if (screen == nullptr || !GDK_IS_X11_SCREEN(screen)) return;
    Display* xdisplay = GDK_SCREEN_XDISPLAY(screen);
    unsigned long visual = marqo::chooseGlxVisual(xdisplay, GDK_SCREEN_XNUMBER(screen), doubleBuffer);
    if (visual == 0) {
        marqo::logWarning("nimbwin: the X server offers no OpenGL visual for the window");
        return;
    }
    setPixelFormat(visual, doubleBuffer);
}

// An X window gets its visual when it is created, so this works only on an OpenGL window whose
// area is not yet realized. A false return changes nothing.
bool Window::setPixelFormat(unsigned long visualId, bool doubleBuffer) {
    GtkWidget* area = client();
    if (!gl_ || area == nullptr || gtk_widget_get_realized(area)) return false;
    GdkScreen* screen = gtk_widget_get_screen(area);
    if (!GDK_IS_X11_SCREEN(screen)) return false;
    GdkVisual* visual = gdk_x11_screen_lookup_visual(GDK_X11_SCREEN(screen), static_cast<VisualID>(visualId));
    if (visual == nullptr) return false;
    gtk_widget_set_visual(area, visual);
    // Recorded only once the area has taken the visual, so glSurface reports the one really in
    // use.
    visualId_ = visualId;
    doubleBuffer_ = doubleBuffer;
    return true;
}

// The result may be partly filled. A window without OpenGL or a drawing area gives a default
// GlSurface; before the area is realized the display name and visual are set but the X window is
// not. Callers must check `window` before drawing.
GlSurface Window::glSurface() const {
    GlSurface surface;
    GtkWidget* area = client();
    if (!gl_ || area == nullptr) return surface;
    // The name rather than the connection is passed on, as the rendering thread opens its own.
    surface.displayName = gdk_display_get_name(gtk_widget_get_display(area));
    surface.visualId = visualId_;
    surface.doubleBuffer = doubleBuffer_;
    GdkWindow* window = gtk_widget_get_window(area);
    // Only a native GDK window has an X window of its own to name.
    if (window != nullptr && GDK_IS_X11_WINDOW(window) && gdk_window_has_native(window)) {
        surface.window = GDK_WINDOW_XID(window);
    }
    return surface;
}

}  // namespace nimbwin
