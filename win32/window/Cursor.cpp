/*
 * Holds one reference to a GDK cursor, which stays null when no display is open, and puts it on
 * the program's window under the pointer at the moment of the call.
 */
#include "win32/window/Cursor.h"

#include <gtk/gtk.h>

namespace nimbwin {

std::shared_ptr<Cursor> Cursor::CreateSizeNS() {
    std::shared_ptr<Cursor> cursor(new Cursor());
    if (GdkDisplay* display = gdk_display_get_default()) {
        cursor->cursor_ = gdk_cursor_new_from_name(display, "ns-resize");
    }
    return cursor;
}

Cursor::~Cursor() {
    if (cursor_ != nullptr) g_object_unref(cursor_);
}

void Cursor::set() {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return;
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    if (GdkWindow* under = gdk_device_get_window_at_position(pointer, nullptr, nullptr)) {
        // With a null cursor_ GDK lets the window use its parent's cursor.
        gdk_window_set_cursor(under, cursor_);
    }
}

}  // namespace nimbwin
