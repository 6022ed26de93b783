// A window's drawing handlers, icons and cursor.
#include <cairo.h>

#include "win32/window/Bitmap.h"
#include "win32/window/Cursor.h"
#include "win32/window/Icon.h"
#include "win32/window/PaintDC.h"
#include "win32/window/WindowInternal.h"

namespace nimbwin {

namespace {

// The cairo context GTK's draw signal hands over travels in wParam.
cairo_t* contextOf(WPARAM wParam) {
    return reinterpret_cast<cairo_t*>(wParam);
}

}  // namespace

// Takes the place of the current WM_PAINT handler. The paint context is built anew for each
// message, because GTK's cairo context is valid only during the draw signal that carries it.
void Window::setOnDraw(std::function<LRESULT(PaintDC&)> handler) {
    handlers[WM_PAINT] = [this, handler](UINT, WPARAM w, LPARAM) {
        PaintDC dc(contextOf(w), handle);
        return handler(dc);
    };
}

void Window::setOnEreaseBg(std::function<LRESULT(PaintDC&)> handler) {
    handlers[WM_ERASEBKGND] = [this, handler](UINT, WPARAM w, LPARAM) {
        PaintDC dc(contextOf(w), handle);
        return handler(dc);
    };
}

void Window::setOnBufferedDraw(std::function<void(std::shared_ptr<PaintDC>&)> handler) {
    handlers[WM_PAINT] = [this, handler](UINT, WPARAM w, LPARAM) -> LRESULT {
        PaintDC paint(contextOf(w), handle);
        Rect client = getClientRect();
        // The buffer is kept between paints and remade only when the client size changes, for
        // example from 300x200 to 301x200.
        if (!backBuffer || backBuffer->width() != client.width() || backBuffer->height() != client.height()) {
            backBuffer = Bitmap::CreateCompatible(paint, client.width(), client.height());
        }
        {
            // The inner scope drops this reference to the memory context before the bitmap is
            // copied to the window.
            std::shared_ptr<PaintDC> memory = backBuffer->getCompatibleDC(paint);
            handler(memory);
        }
        paint.blit(0, 0, *backBuffer);
        return 0;
    };
    // The buffer covers the whole client area, so erasing first would only flicker. This replaces
    // a handler set by `setOnEreaseBg`; whichever call comes later wins.
    handlers[WM_ERASEBKGND] = [](UINT, WPARAM, LPARAM) -> LRESULT { return 1; };
}

std::shared_ptr<PaintDC> WindowBase::getDC() {
    return PaintDC::FromWindow(shared_from_this());
}

namespace {

void applyIcons(HWND handle, const std::shared_ptr<Icon>& big, const std::shared_ptr<Icon>& small) {
    if (handle == nullptr || !GTK_IS_WINDOW(handle)) return;
    GList* list = nullptr;
    // An absent icon is skipped. The list borrows the pixbufs, so `g_list_free` releases just its
    // nodes.
    for (const auto& icon : {big, small}) {
        if (icon && icon->pixbuf() != nullptr) list = g_list_append(list, icon->pixbuf());
    }
    gtk_window_set_icon_list(GTK_WINDOW(handle), list);
    g_list_free(list);
}

}  // namespace

void Window::setBigIcon(std::shared_ptr<Icon> icon) {
    bigIcon = std::move(icon);
    applyIcons(handle, bigIcon, smallIcon);
}

void Window::setSmallIcon(std::shared_ptr<Icon> icon) {
    smallIcon = std::move(icon);
    applyIcons(handle, bigIcon, smallIcon);
}

void Window::setCursor(std::shared_ptr<Cursor> newCursor) {
    // The cursor is kept in the field because an unrealised window has no GDK window to set it on;
    // `onRealize` applies it later.
    cursor = std::move(newCursor);
    applyCursor();
}

void Window::applyCursor() {
    if (handle == nullptr) return;
    GtkWidget* area = client();
    GdkWindow* gdk =
        GTK_IS_LAYOUT(area) ? gtk_layout_get_bin_window(GTK_LAYOUT(area)) : gtk_widget_get_window(area);
    // A null cursor makes the window use its parent's.
    if (gdk != nullptr) gdk_window_set_cursor(gdk, cursor ? cursor->gdkCursor() : nullptr);
}

}  // namespace nimbwin
