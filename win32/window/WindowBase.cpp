/*
 * Carries a native GTK widget through its life as a window or control and turns Win32-style calls
 * on it into GTK ones. `create` asks the virtual `buildNative` for the widget, takes a reference,
 * then enters the object in the registry under its handle and in its parent's child list;
 * `unregister` undoes this, and `destroy` runs it once the children are gone. Callers give and
 * receive device pixels while GTK has its own units, so geometry passes through `toGtkUnits` on
 * the way in and `toDevice` on the way out. A null `handle` marks an object without a native
 * widget, before `create` or after `unregister`.
 */
#include "win32/window/WindowBase.h"

#include <algorithm>

#include "win32/window/Font.h"
#include "win32/window/TextConversion.h"
#include "win32/window/WindowInternal.h"

namespace nimbwin {

namespace {
// The object data under this key is a plain pointer without a destroy notifier, so a tag holds no
// reference to the handle it names.
constexpr const char* kHandleKey = "nimbwin-handle";
}

void tagWidget(GtkWidget* widget, HWND handle) {
    if (widget != nullptr) g_object_set_data(G_OBJECT(widget), kHandleKey, handle);
}

HWND handleOfWidget(GtkWidget* widget) {
    return widget == nullptr ? nullptr : static_cast<HWND>(g_object_get_data(G_OBJECT(widget), kHandleKey));
}

// Climbs from the widget through its GTK parents and stops at the first whose tag leads to a
// registered object. Inner widgets without a tag of their own therefore resolve to the control
// around them; the result is empty when the climb runs out of parents.
std::shared_ptr<WindowBase> ownerOfWidget(GtkWidget* widget) {
    for (GtkWidget* w = widget; w != nullptr; w = gtk_widget_get_parent(w)) {
        if (auto found = findWindowBase(handleOfWidget(w))) return found;
    }
    return {};
}

// Falls back to 1 without a screen or root window. The result is at least 1 because `toGtkUnits`
// divides by it.
int deviceScale() {
    GdkScreen* screen = gdk_screen_get_default();
    GdkWindow* root = screen != nullptr ? gdk_screen_get_root_window(screen) : nullptr;
    return root != nullptr ? std::max(gdk_window_get_scale_factor(root), 1) : 1;
}

GtkWindow* toplevelOf(HWND handle) {
    if (handle == nullptr) return nullptr;
    // GTK returns the topmost ancestor even when that is not a window, as for a widget not yet
    // placed in one, hence the type check on the next line.
    GtkWidget* top = gtk_widget_get_toplevel(handle);
    return GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

// Releases the reference taken in `create` if `unregister` has not done so; `unregister` clears
// `handle`, so the reference is not dropped twice.
WindowBase::~WindowBase() {
    if (handle != nullptr) g_object_unref(handle);
}

void WindowBase::setImage(std::shared_ptr<Bitmap>) {}
void WindowBase::onGeometryChanged() {}

// The base class has no widget to build, so `create` fails unless a subclass overrides this.
GtkWidget* WindowBase::buildNative(const std::wstring&, DWORD, const Rect&, WindowBase*) {
    return nullptr;
}

void WindowBase::placeChild(GtkWidget*, const Rect&) {}

void WindowBase::applyFont() {}

bool WindowBase::create(const std::wstring& name, const std::wstring& title, DWORD style, const Rect& rect,
                        std::shared_ptr<WindowBase> parentWindow, DWORD, void*) {
    // Name and style are stored before `buildNative` runs, so an override can already read them.
    // They stay set when creation fails.
    className = name;
    style_ = style;
    GtkWidget* widget = buildNative(title, style, rect, parentWindow.get());
    if (widget == nullptr) return false;
    // Our own reference keeps the widget's memory valid until unregister, whoever destroys it.
    g_object_ref_sink(widget);
    handle = widget;
    tagWidget(widget, widget);
    if (client_ != nullptr) tagWidget(client_, widget);
    // The registry entry shares ownership, so the object must already be held by a
    // `std::shared_ptr` here. Signals GTK raises inside `buildNative` come before this entry is
    // made.
    windowRegistry()[handle] = shared_from_this();
    if (parentWindow) {
        // The parent owns the child strongly and the child refers back weakly; two strong links
        // would keep both alive for good.
        parentWindow->children.push_back(shared_from_this());
        parent = parentWindow;
    }
    return true;
}

void WindowBase::destroy() {
    // The registry and the parent's list may hold the last references, and `unregister` drops
    // both. This local one keeps the object alive until the method returns.
    auto self = shared_from_this();
    while (!children.empty()) {
        auto child = children.front();
        child->destroy();
        // A child normally leaves this list in its own `unregister`. One without a handle returns
        // early there and stays at the front, so it is taken off here; otherwise the loop would
        // never end.
        if (!children.empty() && children.front() == child) children.pop_front();
    }
    // Destroying the widget emits its "destroy" signal, which may already lead to `unregister`;
    // the call below then finds a null handle and returns.
    if (handle != nullptr) gtk_widget_destroy(handle);
    unregister();
}

void WindowBase::unregister() {
    auto self = shared_from_this();
    if (handle == nullptr) return;
    // The child is matched by handle, so this has to happen before `handle` is cleared.
    if (auto owner = parent.lock()) {
        owner->children.remove_if(
            [this](const std::shared_ptr<WindowBase>& c) { return c->handle == handle; });
    }
    parent.reset();
    // The old handle is kept aside for the registry key and the final unref. The unref comes last
    // because it may free the widget, and by then no field points to it or to its inner widgets.
    HWND old = handle;
    windowRegistry().erase(old);
    handle = nullptr;
    client_ = nullptr;
    vbar_ = nullptr;
    hbar_ = nullptr;
    g_object_unref(old);
}

// A realised client area reports its allocation. Before that the size comes from what was asked
// for: the default size of a top-level, the size request of a child. GTK uses -1 for an unset
// size, which becomes 0. At scale 2 a default width of 320 is reported as 640.
Rect WindowBase::getClientRect() const {
    GtkWidget* area = client();
    if (area == nullptr) return {};
    if (gtk_widget_get_realized(area)) {
        return {0, 0, toDevice(gtk_widget_get_allocated_width(area)),
                toDevice(gtk_widget_get_allocated_height(area))};
    }
    int w = 0, h = 0;
    gtk_widget_get_size_request(handle, &w, &h);
    if (GTK_IS_WINDOW(handle)) gtk_window_get_default_size(GTK_WINDOW(handle), &w, &h);
    return {0, 0, toDevice(std::max(w, 0)), toDevice(std::max(h, 0))};
}

Rect WindowBase::getWindowRect() const {
    if (handle == nullptr) return {};
    if (GTK_IS_WINDOW(handle)) {
        int x = 0, y = 0, w = 0, h = 0;
        gtk_window_get_position(GTK_WINDOW(handle), &x, &y);
        gtk_window_get_size(GTK_WINDOW(handle), &w, &h);
        return {toDevice(x), toDevice(y), toDevice(x + w), toDevice(y + h)};
    }
    // A child's position is its offset inside the top-level plus the top-level's own position.
    // With no top-level around it, the offset stays at 0, 0.
    GtkWidget* top = gtk_widget_get_toplevel(handle);
    int x = 0, y = 0;
    if (GTK_IS_WINDOW(top) && top != handle) {
        int tx = 0, ty = 0;
        gtk_window_get_position(GTK_WINDOW(top), &tx, &ty);
        gtk_widget_translate_coordinates(handle, top, 0, 0, &x, &y);
        x += tx;
        y += ty;
    }
    int w = gtk_widget_get_allocated_width(handle), h = gtk_widget_get_allocated_height(handle);
    // An unrealised widget may have no useful allocation yet, so the requested size stands in.
    if (!gtk_widget_get_realized(handle)) gtk_widget_get_size_request(handle, &w, &h);
    return {toDevice(x), toDevice(y), toDevice(x + w), toDevice(y + h)};
}

void WindowBase::screenToClient(int& x, int& y) const {
    GtkWidget* area = client();
    if (area == nullptr || !gtk_widget_get_realized(area)) return;
    // A layout's content lives in its bin window, which moves when the layout scrolls, so the
    // origin has to be taken from there. At scale 2, an origin of (100, 50) turns the screen point
    // (250, 130) into (50, 30).
    GdkWindow* window =
        GTK_IS_LAYOUT(area) ? gtk_layout_get_bin_window(GTK_LAYOUT(area)) : gtk_widget_get_window(area);
    if (window == nullptr) return;
    int ox = 0, oy = 0;
    gdk_window_get_origin(window, &ox, &oy);
    if (!GTK_IS_LAYOUT(area) && !gtk_widget_get_has_window(area)) {
        // The area draws into its parent's window at its allocation.
        GtkAllocation allocation;
        gtk_widget_get_allocation(area, &allocation);
        ox += allocation.x;
        oy += allocation.y;
    }
    x -= toDevice(ox);
    y -= toDevice(oy);
}

void WindowBase::setRect(const Rect& rect, bool repaint) {
    move(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, repaint);
}

void WindowBase::move(int x, int y, int width, int height, bool repaint) {
    if (handle == nullptr) return;
    if (x != CW_USEDEFAULT) x = toGtkUnits(x);
    y = toGtkUnits(y);
    width = toGtkUnits(width);
    height = toGtkUnits(height);
    if (GTK_IS_WINDOW(handle)) {
        gtk_window_move(GTK_WINDOW(handle), x, y);
        // GTK accepts only positive window sizes, hence the minimum of 1. The default size is set
        // as well so that `getClientRect` reports the new size before the window is realised.
        gtk_window_resize(GTK_WINDOW(handle), std::max(width, 1), std::max(height, 1));
        gtk_window_set_default_size(GTK_WINDOW(handle), std::max(width, 1), std::max(height, 1));
    } else {
        GtkWidget* holder = gtk_widget_get_parent(handle);
        // Only a layout places its children by coordinates; in another container the position is
        // left to that container and just the size request changes.
        if (GTK_IS_LAYOUT(holder)) gtk_layout_move(GTK_LAYOUT(holder), handle, x, y);
        // A negative request would mean "unset" to GTK and bring back the natural size, so it is
        // raised to 0.
        gtk_widget_set_size_request(handle, std::max(width, 0), std::max(height, 0));
    }
    if (repaint) gtk_widget_queue_draw(handle);
    onGeometryChanged();
}

namespace {

// The widget whose text a handle shows: the title of a top-level, a control's own text.
std::string widgetText(GtkWidget* w) {
    if (GTK_IS_WINDOW(w)) {
        const char* title = gtk_window_get_title(GTK_WINDOW(w));
        return title != nullptr ? title : "";
    }
    // A scrolled window is only the frame around the real widget. `setWidgetText` unwraps it the
    // same way, so reading and writing reach the same buffer.
    if (GTK_IS_SCROLLED_WINDOW(w)) w = gtk_bin_get_child(GTK_BIN(w));
    if (GTK_IS_TEXT_VIEW(w)) {
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(w));
        GtkTextIter start, end;
        gtk_text_buffer_get_bounds(buffer, &start, &end);
        // The returned string belongs to the caller, so it is copied before `g_free`. FALSE leaves
        // out text hidden by tags.
        gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
        std::string result = text != nullptr ? text : "";
        g_free(text);
        return result;
    }
    if (GTK_IS_ENTRY(w)) return gtk_entry_get_text(GTK_ENTRY(w));
    if (GTK_IS_LABEL(w)) return gtk_label_get_text(GTK_LABEL(w));
    // A button's text is read from here and not from its label, because the label has been
    // rewritten with GTK's mnemonic marks.
    const char* stored = static_cast<const char*>(g_object_get_data(G_OBJECT(w), "nimbwin-text"));
    return stored != nullptr ? stored : "";
}

void setWidgetText(GtkWidget* w, const std::string& text) {
    if (GTK_IS_WINDOW(w)) {
        gtk_window_set_title(GTK_WINDOW(w), text.c_str());
        return;
    }
    if (GTK_IS_SCROLLED_WINDOW(w)) w = gtk_bin_get_child(GTK_BIN(w));
    if (GTK_IS_TEXT_VIEW(w)) {
        gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(w)), text.c_str(), -1);
    } else if (GTK_IS_ENTRY(w)) {
        gtk_entry_set_text(GTK_ENTRY(w), text.c_str());
    } else if (GTK_IS_LABEL(w)) {
        gtk_label_set_text(GTK_LABEL(w), text.c_str());
    } else {
        // Buttons and windows without a visible text keep it here; a button shows it too.
        g_object_set_data_full(G_OBJECT(w), "nimbwin-text", g_strdup(text.c_str()), g_free);
        // The text as given was stored above; the label gets a converted copy, so `getText`
        // returns what was set and not the converted form.
        if (GTK_IS_BUTTON(w) && gtk_button_get_use_underline(GTK_BUTTON(w))) {
            gtk_button_set_label(GTK_BUTTON(w), toGtkMnemonic(utf8ToWide(text)).c_str());
        }
    }
}

}  // namespace

// Converts to wide text and back, so the result is the UTF-8 form of exactly what `getTextW`
// returns.
std::string WindowBase::getText() const {
    return handle == nullptr ? std::string() : wideToUtf8(utf8ToWide(widgetText(handle)));
}

std::wstring WindowBase::getTextW() const {
    return handle == nullptr ? std::wstring() : utf8ToWide(widgetText(handle));
}

void WindowBase::setText(const std::string& text) {
    setTextW(utf8ToWide(text));
}

void WindowBase::setTextW(const std::wstring& text) {
    if (handle != nullptr) setWidgetText(handle, wideToUtf8(text));
}

void WindowBase::setFocus() {
    if (handle == nullptr) return;
    // The top-level is brought forward first, since a widget's focus receives keys only while its
    // window is active.
    if (GtkWindow* top = toplevelOf(handle)) gtk_window_present(top);
    GtkWidget* target = client();
    // GTK ignores a focus grab on a widget that cannot take focus, so the ability is switched on
    // first.
    if (!gtk_widget_get_can_focus(target)) gtk_widget_set_can_focus(target, TRUE);
    gtk_widget_grab_focus(target);
}

void WindowBase::setFocusOnClick(bool takesFocus) {
    if (handle != nullptr) gtk_widget_set_focus_on_click(handle, takesFocus);
}

void WindowBase::setCapture() {}
void WindowBase::releaseCapture() {}

// GDK reports -1 when no resolution is set, and 96 is used then. The value is rounded and
// multiplied by the scale: 96 at scale 2 gives 192.
int WindowBase::getDpi() const {
    GdkScreen* screen = handle != nullptr ? gtk_widget_get_screen(handle) : gdk_screen_get_default();
    double resolution = screen != nullptr ? gdk_screen_get_resolution(screen) : -1;
    // GTK's resolution is that of its own units; a device pixel is the scale factor smaller.
    return (resolution > 0 ? static_cast<int>(resolution + 0.5) : 96) * deviceScale();
}

FontDesc WindowBase::getMessageFont() const {
    return messageFontAt(getDpi());
}

// The font is stored before `applyFont` runs, so an override can read it from the field.
void WindowBase::setFont(std::shared_ptr<Font> newFont) {
    font = std::move(newFont);
    applyFont();
}

void WindowBase::useMessageFont() {
    setFont(Font::Create(getMessageFont()));
}

std::shared_ptr<WindowBase> WindowBase::getRoot() {
    // Climbs the weak parent links; an object whose parent is gone, or that never had one, is its
    // own root.
    auto current = shared_from_this();
    while (auto up = current->parent.lock()) current = up;
    return current;
}

int WindowBase::messageBox(const std::wstring& text, const std::wstring& caption, UINT type) {
    return runMessageBox(handle, text, caption, type);
}

int WindowBase::setScrollInfo(int bar, int position, int minimum, int maximum, int page) {
    GtkWidget* scrollbar = bar == SB_VERT ? vbar_ : hbar_;
    if (scrollbar == nullptr) return 0;
    GtkAdjustment* adj = gtk_range_get_adjustment(GTK_RANGE(scrollbar));
    // Win32 ranges are inclusive (nMax = maximum + page - 1); GTK's upper bound is exclusive.
    double upper = static_cast<double>(maximum) + page;
    // Keeps the page inside the range: with minimum 0, maximum 90 and page 10, the upper bound is
    // 100 and position 95 becomes 90. The inner `max` covers a maximum below the minimum, since
    // `std::clamp` needs ordered bounds.
    double value = std::clamp<double>(position, minimum, std::max<double>(minimum, upper - page));
    gtk_adjustment_configure(adj, value, minimum, upper, 1, std::max(page, 1), page);
    return static_cast<int>(value);
}

void WindowBase::fillMonitor(const std::shared_ptr<WindowBase>& other) {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return;
    GdkMonitor* monitor = nullptr;
    // The monitor is the one showing `other`, or this window when `other` has no handle. An
    // unrealised widget has no GDK window, so the primary monitor is tried next and then the
    // first.
    HWND near = other && other->handle != nullptr ? other->handle : handle;
    GdkWindow* nearWindow = near != nullptr ? gtk_widget_get_window(near) : nullptr;
    if (nearWindow != nullptr) monitor = gdk_display_get_monitor_at_window(display, nearWindow);
    if (monitor == nullptr) monitor = gdk_display_get_primary_monitor(display);
    if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
    if (monitor == nullptr) return;
    GdkRectangle geometry;
    gdk_monitor_get_geometry(monitor, &geometry);
    // GDK gives the geometry in its own units and `move` divides by the scale, so it is multiplied
    // first. At scale 2, a monitor at x 1920 and 1920 wide spans 3840 to 7680.
    setRect({toDevice(geometry.x), toDevice(geometry.y), toDevice(geometry.x + geometry.width),
             toDevice(geometry.y + geometry.height)},
            true);
}

void WindowBase::show() {
    if (handle == nullptr) return;
    gtk_widget_show(handle);
    if (GTK_IS_WINDOW(handle)) gtk_window_present(GTK_WINDOW(handle));
}

void WindowBase::hide() {
    if (handle != nullptr) gtk_widget_hide(handle);
}

void WindowBase::showMaximized() {
    if (handle == nullptr) return;
    // GTK remembers the request for a window not yet shown, so maximising first lets it appear at
    // full size.
    if (GTK_IS_WINDOW(handle)) gtk_window_maximize(GTK_WINDOW(handle));
    show();
}

bool WindowBase::isVisible() const {
    // This is the widget's own flag; it stays true while a parent is hidden.
    return handle != nullptr && gtk_widget_get_visible(handle);
}

void WindowBase::setEnabled(bool enabled) {
    if (handle != nullptr) gtk_widget_set_sensitive(handle, enabled);
}

bool WindowBase::isEnabled() const {
    return handle != nullptr && gtk_widget_get_sensitive(handle);
}

void WindowBase::invalidate() {
    if (handle != nullptr) gtk_widget_queue_draw(client());
}

}  // namespace nimbwin
