// GTK's signals of a window's widgets, packed into messages for its dispatch.
#include <algorithm>
#include <cmath>

#include "win32/window/Keys.h"
#include "win32/window/TextConversion.h"
#include "win32/window/WindowInternal.h"

namespace nimbwin {

namespace {

// GDK delivers only the events a widget asks for. Both scroll masks are needed because `onScroll`
// handles whole steps as well as smooth deltas.
constexpr int kClientEvents = GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                              GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK | GDK_KEY_PRESS_MASK |
                              GDK_KEY_RELEASE_MASK | GDK_STRUCTURE_MASK | GDK_FOCUS_CHANGE_MASK;

HWND asHandle(gpointer data) {
    return static_cast<HWND>(data);
}

// The window the client area's events and drawing happen in.
GdkWindow* eventWindowOf(GtkWidget* client) {
    // A layout has an outer window and a bin window, and its children and content are in the bin
    // window. Before realisation the result can be null.
    if (GTK_IS_LAYOUT(client)) return gtk_layout_get_bin_window(GTK_LAYOUT(client));
    return gtk_widget_get_window(client);
}

// Extra buttons have no modifier bit in X11; their state is kept from their own events.
WPARAM extraButtons = 0;

// GDK numbers the middle button 2 and the right one 3, so the second mask maps to MK_MBUTTON and
// the third to MK_RBUTTON.
WPARAM keyStateBits(guint state) {
    WPARAM bits = extraButtons;
    if (state & GDK_BUTTON1_MASK) bits |= MK_LBUTTON;
    if (state & GDK_BUTTON2_MASK) bits |= MK_MBUTTON;
    if (state & GDK_BUTTON3_MASK) bits |= MK_RBUTTON;
    if (state & GDK_SHIFT_MASK) bits |= MK_SHIFT;
    if (state & GDK_CONTROL_MASK) bits |= MK_CONTROL;
    return bits;
}

WPARAM buttonBit(guint button) {
    switch (button) {
        case 1:
            return MK_LBUTTON;
        case 2:
            return MK_MBUTTON;
        case 3:
            return MK_RBUTTON;
        case 8:
            return MK_XBUTTON1;
        case 9:
            return MK_XBUTTON2;
        default:
            // Zero leaves the key state as it is, whether the caller adds the bit or clears it.
            return 0;
    }
}

// A point of an event in the client area's coordinates.
void clientPoint(GtkWidget* client, GdkWindow* eventWindow, double x, double y, double xRoot, double yRoot,
                 int& outX, int& outY) {
    // GTK reports fractions of its units: the device pixel is the one under the pointer.
    const double scale = deviceScale();
    // Coordinates relative to the client's own window can be used directly. An event reported
    // against another window is placed by its root coordinates minus the client window's origin.
    GdkWindow* target = eventWindowOf(client);
    if (eventWindow == target || target == nullptr) {
        // Rounding down and not toward zero keeps points left of or above the area negative: -0.5
        // becomes -1, not 0. At scale 2, 10.75 becomes 21.
        outX = static_cast<int>(std::floor(x * scale));
        outY = static_cast<int>(std::floor(y * scale));
        return;
    }
    int ox = 0, oy = 0;
    gdk_window_get_origin(target, &ox, &oy);
    // The root position is scaled before rounding, which keeps the half units: at scale 2, 150.5
    // becomes 301, and an origin of 100 leaves 101.
    outX = static_cast<int>(std::floor(xRoot * scale)) - toDevice(ox);
    outY = static_cast<int>(std::floor(yRoot * scale)) - toDevice(oy);
}

gboolean onDelete(GtkWidget*, GdkEvent*, gpointer data) {
    windowProc(asHandle(data), WM_CLOSE, 0, 0);
    return TRUE;  // the window is destroyed only by its dispatch
}

// Runs whether `WindowBase::destroy` or GTK itself destroyed the widget, for instance along with
// its parent, so the dispatch hears of both.
void onDestroy(GtkWidget*, gpointer data) {
    windowProc(asHandle(data), WM_DESTROY, 0, 0);
}

gboolean onButton(GtkWidget* client, GdkEventButton* event, gpointer data) {
    // GDK sends double and triple click events in addition to the ordinary presses; passing them
    // on would report one press twice.
    if (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE) return TRUE;
    const bool press = event->type == GDK_BUTTON_PRESS;
    UINT message = 0;
    WPARAM extra = 0;
    switch (event->button) {
        case 1:
            message = press ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            break;
        case 2:
            message = press ? WM_MBUTTONDOWN : WM_MBUTTONUP;
            break;
        case 3:
            message = press ? WM_RBUTTONDOWN : WM_RBUTTONUP;
            break;
        case 8:
        case 9:
            message = press ? WM_XBUTTONDOWN : WM_XBUTTONUP;
            // The high word of an extra button's message tells which one it is: button 8 gives
            // 0x10000 and button 9 gives 0x20000.
            extra = static_cast<WPARAM>(event->button == 8 ? 1 : 2) << 16;
            break;
        default:
            return TRUE;
    }
    // The key state is the one after the event, as a mouse message reports it.
    WPARAM bits = keyStateBits(event->state);
    // GDK's state describes the moment before the event. A left press with nothing held arrives
    // without the left bit, so it is added here, and a release still carries its bit, so it is
    // removed.
    if (press) {
        bits |= buttonBit(event->button);
    } else {
        bits &= ~buttonBit(event->button);
    }
    // Remembers the extra buttons for later events of any window. Pressing 8 and then 9 keeps both
    // bits; releasing 8 leaves MK_XBUTTON2.
    if (event->button >= 8) extraButtons = bits & (MK_XBUTTON1 | MK_XBUTTON2);
    int x = 0, y = 0;
    clientPoint(client, event->window, event->x, event->y, event->x_root, event->y_root, x, y);
    windowProc(asHandle(data), message, bits | extra, static_cast<LPARAM>(makeLong(x, y)));
    return TRUE;
}

gboolean onMotion(GtkWidget* client, GdkEventMotion* event, gpointer data) {
    int x = 0, y = 0;
    clientPoint(client, event->window, event->x, event->y, event->x_root, event->y_root, x, y);
    windowProc(asHandle(data), WM_MOUSEMOVE, keyStateBits(event->state), static_cast<LPARAM>(makeLong(x, y)));
    return TRUE;
}

// Connected to the top-level, so it sees a key before the focused widget does. The message goes to
// the top-level unless a child window holds the focus; returning FALSE hands the key on to GTK.
gboolean onKey(GtkWidget* top, GdkEventKey* event, gpointer data) {
    HWND target = asHandle(data);
    if (event->type == GDK_KEY_PRESS && virtualKeyFromEvent(event) == VK_ESCAPE) {
        // Before the focused control: an edit or a button would take the key and do nothing.
        if (auto window = findWindow(target); window && window->closesOnEscape()) {
            windowProc(target, WM_CLOSE, 0, 0);
            return TRUE;
        }
    }
    if (GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(top))) {
        // The focus may be on an inner widget, so its owner is searched upwards. A child `Window`
        // becomes the target, while any other owner is a control and keeps its own key handling.
        if (auto owner = ownerOfWidget(focus)) {
            // A focused control takes its keys the GTK way.
            if (dynamic_cast<Window*>(owner.get()) == nullptr) return FALSE;
            target = owner->handle;
        }
    }
    const bool press = event->type == GDK_KEY_PRESS;
    const int key = virtualKeyFromEvent(event);
    // The Alt key itself is tested as well, because its own press arrives before the modifier bit
    // is set.
    const bool alt = (event->state & GDK_MOD1_MASK) != 0 || key == VK_MENU;
    // F10 counts as a system key without Alt, so it sends the system messages but leaves bit 29
    // clear.
    const bool system = alt || key == VK_F10;
    UINT message = press ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    // The low word is a repeat count of 1 and bits 16 to 23 hold the hardware key code. Code 38
    // gives 0x00260001 on a press; a release also sets bits 30 and 31, giving 0xC0260001.
    uintptr_t l = 1 | (static_cast<uintptr_t>(event->hardware_keycode & 0xFF) << 16);
    if (alt) l |= 1u << 29;
    if (!press) l |= 3u << 30;
    LRESULT result = windowProc(target, message, static_cast<WPARAM>(key), static_cast<LPARAM>(l));
    // The special result means that the message was not used, so GTK goes on with its own
    // handling, such as moving the focus.
    return result == kLetGtkHandle ? FALSE : TRUE;
}

void onRealize(GtkWidget*, gpointer data) {
    // A cursor chosen before the widget had a GDK window could not be set then; this is the first
    // moment it can.
    if (auto window = findWindow(asHandle(data))) window->applyCursor();
}

gboolean onFocus(GtkWidget*, GdkEventFocus* event, gpointer data) {
    windowProc(asHandle(data), event->in ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);
    // FALSE lets GTK finish its own focus handling after the message.
    return FALSE;
}

}  // namespace

// Gathers the callbacks that work on a `Window`'s internal state, such as the last size and
// position sent, the wheel remainder and the pending flag. These fields let them drop repeats and
// carry values from one signal to the next.
struct WindowSignals {
    // Reads the allocation at the time of the call, not the one that triggered it, so a delayed
    // message still reports the current size.
    static void sendSize(Window* window) {
        GtkWidget* client = window->client();
        int w = toDevice(gtk_widget_get_allocated_width(client));
        int h = toDevice(gtk_widget_get_allocated_height(client));
        windowProc(window->handle, WM_SIZE, window->sizeKind_, static_cast<LPARAM>(makeLong(w, h)));
    }

    static gboolean onScroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
        auto window = findWindow(asHandle(data));
        if (!window) return TRUE;
        int notches = 0;
        switch (event->direction) {
            case GDK_SCROLL_UP:
                notches = 1;
                break;
            case GDK_SCROLL_DOWN:
                notches = -1;
                break;
            case GDK_SCROLL_SMOOTH: {
                // Smooth deltas (down is positive) are summed until they make whole notches.
                window->wheelRemainder_ -= event->delta_y;
                // Cutting toward zero leaves a remainder with the same sign. Three deltas of 0.4
                // bring the sum to -0.4, -0.8 and -1.2: the first two send nothing, the third
                // sends one notch down and keeps -0.2.
                double whole = std::trunc(window->wheelRemainder_);
                window->wheelRemainder_ -= whole;
                notches = static_cast<int>(whole);
                break;
            }
            default:
                return TRUE;
        }
        if (notches == 0) return TRUE;
        // At 120 per notch, 273 gives 32760, which fits below 32767; 274 would give 32880 and turn
        // negative.
        notches = std::clamp(notches, -273, 273);  // the delta is a signed 16-bit word
        WPARAM w = makeLong(static_cast<int>(keyStateBits(event->state)), notches * 120);
        const double scale = deviceScale();
        // The wheel message carries a position on the screen, unlike the button and motion
        // messages, so the root coordinates are scaled without subtracting an origin.
        LPARAM l = static_cast<LPARAM>(makeLong(static_cast<int>(std::floor(event->x_root * scale)),
                                                static_cast<int>(std::floor(event->y_root * scale))));
        windowProc(asHandle(data), WM_MOUSEWHEEL, w, l);
        return TRUE;
    }

    static void onClientAllocate(GtkWidget*, GdkRectangle* allocation, gpointer data) {
        auto window = findWindow(asHandle(data));
        if (!window) return;
        // GTK may allocate a widget again at an unchanged size; only a real change leads to a
        // message.
        if (allocation->width == window->lastClientWidth_ && allocation->height == window->lastClientHeight_)
            return;
        window->lastClientWidth_ = allocation->width;
        window->lastClientHeight_ = allocation->height;
        // WM_SIZE handlers move and size child windows. Done inside GTK's allocation, those
        // changes leave the children's own layout stale (a button keeps the allocation of its
        // first, empty image), so the message goes out once the allocation is over.
        if (window->sizePending_) return;
        // Several allocations before the idle call share one message, which loses nothing because
        // `sendSize` reads the latest size.
        window->sizePending_ = true;
        GtkWidget* handle = window->handle;
        g_object_ref(handle);  // keeps the pointer from naming another widget meanwhile
        // This priority runs ahead of GTK's own layout and redraw work, so children moved by the
        // handler are laid out before the next frame. `g_object_unref` releases the reference
        // above when the source goes away.
        g_idle_add_full(
            G_PRIORITY_HIGH_IDLE,
            [](gpointer outer) -> gboolean {
                // The window is looked up again because it may have been unregistered while the
                // call was waiting; nothing is sent then.
                if (auto pending = findWindow(static_cast<HWND>(outer))) {
                    // Cleared before the message goes out, so a size change made by its handler
                    // can queue another call.
                    pending->sizePending_ = false;
                    sendSize(pending.get());
                }
                return G_SOURCE_REMOVE;
            },
            handle, g_object_unref);
    }

    // A child window's position in its parent's client area.
    static void onOuterAllocate(GtkWidget*, GdkRectangle* allocation, gpointer data) {
        auto window = findWindow(asHandle(data));
        if (!window) return;
        // A change of size alone also brings an allocation, so the position is compared to avoid a
        // move message without a move.
        if (allocation->x == window->lastX_ && allocation->y == window->lastY_) return;
        window->lastX_ = allocation->x;
        window->lastY_ = allocation->y;
        windowProc(window->handle, WM_MOVE, 0,
                   static_cast<LPARAM>(makeLong(toDevice(allocation->x), toDevice(allocation->y))));
    }

    // A top-level's client area on the screen.
    static gboolean onConfigure(GtkWidget* top, GdkEventConfigure* event, gpointer data) {
        auto window = findWindow(asHandle(data));
        if (!window) return FALSE;
        int dx = 0, dy = 0;
        // The client area starts below whatever sits above it in the top-level. With a 25 unit
        // menu bar, a window at y 100 reports its client area at 125.
        gtk_widget_translate_coordinates(window->client(), top, 0, 0, &dx, &dy);
        int x = event->x + std::max(dx, 0), y = event->y + std::max(dy, 0);
        // Configure events also come for size changes, so a message is sent only when the client
        // origin has moved.
        if (x != window->lastX_ || y != window->lastY_) {
            window->lastX_ = x;
            window->lastY_ = y;
            windowProc(window->handle, WM_MOVE, 0, static_cast<LPARAM>(makeLong(toDevice(x), toDevice(y))));
        }
        return FALSE;
    }

    static gboolean onWindowState(GtkWidget*, GdkEventWindowState* event, gpointer data) {
        auto window = findWindow(asHandle(data));
        if (!window) return FALSE;
        // Minimised is tested first because a window can carry both flags: one minimised from the
        // maximised state reports SIZE_MINIMIZED.
        WPARAM kind = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED)   ? SIZE_MINIMIZED
                      : (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) ? SIZE_MAXIMIZED
                                                                               : SIZE_RESTORED;
        if (kind != window->sizeKind_) {
            // Stored before `sendSize`, which passes it as the message's wParam. Later size
            // messages repeat it until the state changes again.
            window->sizeKind_ = kind;
            sendSize(window.get());
        }
        return FALSE;
    }

    static gboolean onDraw(GtkWidget* client, cairo_t* cr, gpointer data) {
        // The draw signal of a layout can cover its outer window as well as its bin window.
        // Painting just for the latter keeps the handlers from running for the wrong one.
        if (GTK_IS_LAYOUT(client) && !gtk_cairo_should_draw_window(cr, eventWindowOf(client))) return FALSE;
        HWND handle = asHandle(data);
        // Erasing has to come before painting, as both draw on the same context and the later one
        // covers the earlier. The pointer is valid only until this callback returns, so a handler
        // must not keep it.
        windowProc(handle, WM_ERASEBKGND, reinterpret_cast<WPARAM>(cr), 0);
        windowProc(handle, WM_PAINT, reinterpret_cast<WPARAM>(cr), 0);
        return FALSE;  // children draw after
    }

    // Handles "change-value", which GTK emits before the bar moves. Returning TRUE stops the
    // default move, so the position shown depends on what the message's handler sets, for example
    // through `setScrollInfo`.
    static gboolean onScrollBar(GtkRange* range, GtkScrollType scroll, gdouble value, gpointer data) {
        auto window = findWindow(asHandle(data));
        if (!window) return TRUE;
        // Dragging, jumps and whatever has no case of its own count as tracking the thumb.
        int code = SB_THUMBTRACK;
        switch (scroll) {
            case GTK_SCROLL_STEP_BACKWARD:
            case GTK_SCROLL_STEP_UP:
            case GTK_SCROLL_STEP_LEFT:
                code = SB_LINEUP;
                break;
            case GTK_SCROLL_STEP_FORWARD:
            case GTK_SCROLL_STEP_DOWN:
            case GTK_SCROLL_STEP_RIGHT:
                code = SB_LINEDOWN;
                break;
            case GTK_SCROLL_PAGE_BACKWARD:
            case GTK_SCROLL_PAGE_UP:
            case GTK_SCROLL_PAGE_LEFT:
                code = SB_PAGEUP;
                break;
            case GTK_SCROLL_PAGE_FORWARD:
            case GTK_SCROLL_PAGE_DOWN:
            case GTK_SCROLL_PAGE_RIGHT:
                code = SB_PAGEDOWN;
                break;
            case GTK_SCROLL_START:
                code = SB_TOP;
                break;
            case GTK_SCROLL_END:
                code = SB_BOTTOM;
                break;
            default:
                code = SB_THUMBTRACK;
                break;
        }
        // Both bars share this callback, and the one that sent the signal decides the message.
        UINT message = GTK_WIDGET(range) == window->vbar_ ? WM_VSCROLL : WM_HSCROLL;
        // GTK's value is fractional and is rounded to the nearest whole position, so 41.6 travels
        // as 42 beside the scroll code.
        windowProc(window->handle, message, makeLong(code, static_cast<int>(std::lround(value))), 0);
        return TRUE;  // the dispatch moved the bar
    }
};

// The callbacks get the bare handle as their data and find the window through it when they run.
// The connections thus hold no reference to the window object, and a signal that comes after
// `unregister` finds no entry under it.
void connectWindowSignals(HWND outer, GtkWidget* toplevel, GtkWidget* client) {
    gpointer data = outer;
    gtk_widget_add_events(client, kClientEvents);
    g_signal_connect(outer, "destroy", G_CALLBACK(onDestroy), data);
    g_signal_connect(client, "button-press-event", G_CALLBACK(onButton), data);
    g_signal_connect(client, "button-release-event", G_CALLBACK(onButton), data);
    g_signal_connect(client, "motion-notify-event", G_CALLBACK(onMotion), data);
    g_signal_connect(client, "scroll-event", G_CALLBACK(WindowSignals::onScroll), data);
    g_signal_connect(client, "focus-in-event", G_CALLBACK(onFocus), data);
    g_signal_connect(client, "focus-out-event", G_CALLBACK(onFocus), data);
    g_signal_connect(client, "size-allocate", G_CALLBACK(WindowSignals::onClientAllocate), data);
    g_signal_connect(client, "draw", G_CALLBACK(WindowSignals::onDraw), data);
    // Connected after the default handler, which creates the GDK window that the cursor is set on.
    g_signal_connect_after(client, "realize", G_CALLBACK(onRealize), data);
    if (toplevel != nullptr) {
        gtk_widget_add_events(toplevel, GDK_STRUCTURE_MASK | GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK);
        g_signal_connect(toplevel, "delete-event", G_CALLBACK(onDelete), data);
        // Keys are taken at the top-level and not at the client, which lets `onKey` act on Escape
        // before a focused control sees it.
        g_signal_connect(toplevel, "key-press-event", G_CALLBACK(onKey), data);
        g_signal_connect(toplevel, "key-release-event", G_CALLBACK(onKey), data);
        g_signal_connect(toplevel, "configure-event", G_CALLBACK(WindowSignals::onConfigure), data);
        g_signal_connect(toplevel, "window-state-event", G_CALLBACK(WindowSignals::onWindowState), data);
    } else {
        // A child has no configure events of its own, so its moves are read from the allocation of
        // its outer widget.
        g_signal_connect(outer, "size-allocate", G_CALLBACK(WindowSignals::onOuterAllocate), data);
    }
}

void connectScrollBar(GtkWidget* bar, HWND outer) {
    g_signal_connect(bar, "change-value", G_CALLBACK(WindowSignals::onScrollBar), outer);
}

// Builds from the inside out: the client widget, an optional grid with scroll bars, then either a
// place in the parent or a top-level window around it. The outermost widget is returned as the
// handle, while `client_`, `vbar_` and `hbar_` keep the inner ones.
GtkWidget* Window::buildNative(const std::wstring& title, DWORD style, const Rect& rect,
                               WindowBase* parentBase) {
    // The child style without a parent still makes a top-level, because there is nothing to place
    // it in.
    const bool child = (style & WS_CHILD) != 0 && parentBase != nullptr;
    // An OpenGL window draws into a drawing area of its own X window; others into a layout.
    GtkWidget* layout = gl_ ? gtk_drawing_area_new() : gtk_layout_new(nullptr, nullptr);
    if (gl_) {
        gtk_widget_set_app_paintable(layout, TRUE);
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gtk_widget_set_double_buffered(layout, FALSE);  // GTK never paints over the GL picture
        G_GNUC_END_IGNORE_DEPRECATIONS
        g_signal_connect_after(layout, "realize", G_CALLBACK(+[](GtkWidget* area, gpointer) {
                                   // GDK may otherwise handle a child window purely on the client
                                   // side, without an X window that OpenGL can draw to. The GDK
                                   // window exists only once the default realize handler has run,
                                   // hence the connection after it.
                                   gdk_window_ensure_native(gtk_widget_get_window(area));
                               }),
                               nullptr);
    }
    // Without this the area could not take the focus, and neither its focus messages nor keys
    // aimed at a child window would arrive.
    gtk_widget_set_can_focus(layout, TRUE);
    gtk_widget_set_hexpand(layout, TRUE);
    gtk_widget_set_vexpand(layout, TRUE);
    client_ = layout;
    GtkWidget* body = layout;
    if (style & (WS_VSCROLL | WS_HSCROLL)) {
        body = gtk_grid_new();
        // The client takes the top left cell and expands, so the bars to its right and below keep
        // their natural thickness.
        gtk_grid_attach(GTK_GRID(body), layout, 0, 0, 1, 1);
        if (style & WS_VSCROLL) {
            vbar_ = gtk_scrollbar_new(GTK_ORIENTATION_VERTICAL, nullptr);
            gtk_grid_attach(GTK_GRID(body), vbar_, 1, 0, 1, 1);
        }
        if (style & WS_HSCROLL) {
            hbar_ = gtk_scrollbar_new(GTK_ORIENTATION_HORIZONTAL, nullptr);
            gtk_grid_attach(GTK_GRID(body), hbar_, 0, 1, 1, 1);
        }
    }
    GtkWidget* outer = body;
    if (child && gl_) {
        // An OpenGL window joins its parent once its visual is chosen: a widget put into a
        // realised parent is realised at once, and the visual of a realised window is fixed.
        pendingRect_ = rect;
    } else if (child) {
        // Everything is shown first and then just the outer widget is hidden if the style asks for
        // it. The inner widgets stay marked visible, so a later `show` of the outer one is enough.
        parentBase->placeChild(outer, rect);
        gtk_widget_show_all(outer);
        if ((style & WS_VISIBLE) == 0) gtk_widget_hide(outer);
    } else {
        outer = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        box_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        gtk_container_add(GTK_CONTAINER(outer), box_);
        // The body is packed from the end and `setMenu` packs its bar from the start, so the menu
        // sits on top although it is added later.
        gtk_box_pack_end(GTK_BOX(box_), body, TRUE, TRUE, 0);
        // Shows the content but not the window, which stays hidden until it is shown itself.
        gtk_widget_show_all(box_);
        gtk_window_set_title(GTK_WINDOW(outer), wideToUtf8(title).c_str());
        if (rect.left != CW_USEDEFAULT)
            gtk_window_move(GTK_WINDOW(outer), toGtkUnits(rect.left), toGtkUnits(rect.top));
        // CW_USEDEFAULT in `right` stands for a default size, not an edge, so no width is computed
        // from it. The fallback of 640 by 480 is in GTK units and is not divided by the scale.
        if (rect.right != CW_USEDEFAULT) {
            gtk_window_set_default_size(GTK_WINDOW(outer), std::max(toGtkUnits(rect.right - rect.left), 1),
                                        std::max(toGtkUnits(rect.bottom - rect.top), 1));
        } else {
            gtk_window_set_default_size(GTK_WINDOW(outer), 640, 480);
        }
        // A top-level made with a parent is tied to the parent's top-level, so the window manager
        // keeps it above that window.
        if (parentBase != nullptr) {
            if (GtkWindow* owner = toplevelOf(parentBase->handle))
                gtk_window_set_transient_for(GTK_WINDOW(outer), owner);
        }
    }
    tagWidget(layout, outer);
    connectWindowSignals(outer, child ? nullptr : outer, layout);
    if (vbar_ != nullptr) connectScrollBar(vbar_, outer);
    if (hbar_ != nullptr) connectScrollBar(hbar_, outer);
    // An OpenGL window is not shown here even with WS_VISIBLE, since showing would realise it and
    // fix its visual. A child was already handled above.
    if (!child && !gl_ && (style & WS_VISIBLE)) gtk_widget_show(outer);
    return outer;
}

void Window::placeChild(GtkWidget* child, const Rect& rect) {
    // An OpenGL client is a drawing area, which cannot hold children, so the request is ignored
    // there.
    if (client_ == nullptr || !GTK_IS_LAYOUT(client_)) return;
    gtk_layout_put(GTK_LAYOUT(client_), child, toGtkUnits(rect.left), toGtkUnits(rect.top));
    // The size is taken from the edges before conversion: at scale 2, edges 11 and 110 give 99 and
    // then 49. A negative size becomes 0, since GTK reads -1 as "unset".
    gtk_widget_set_size_request(child, std::max(toGtkUnits(rect.right - rect.left), 0),
                                std::max(toGtkUnits(rect.bottom - rect.top), 0));
}

}  // namespace nimbwin
