/*
 * Creates general windows and runs their behaviour from a map with one handler per message number.
 * The factories build the native widget and then install the default handlers; the named setters
 * wrap a typed callback in a lambda that unpacks wParam and lParam and store it in the same map.
 * handleMessage looks the message up there, falls back to defWindowProc, and does the closing work
 * on WM_DESTROY. Scroll messages go to a control, a custom handler or scrollDefault, while timers
 * run from GLib sources that hold the window weakly.
 */
#include "win32/window/Window.h"

#include <algorithm>

#include "win32/window/WindowInternal.h"

namespace nimbwin {

// Covers a window that goes away without having had a WM_DESTROY; after one, the list of sources
// is already empty.
Window::~Window() {
    removeTimers();
}

namespace {

Rect defaultRect() {
    return {CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};
}

DWORD scrollStyle(bool vertical, bool horizontal) {
    return (vertical ? WS_VSCROLL : 0) | (horizontal ? WS_HSCROLL : 0);
}

}  // namespace

// The constructor is protected, which rules out make_shared. The object is owned by a shared_ptr
// before create runs, so weak_from_this already works there. Set custom handlers after the factory
// returns, because registerDefaultMessages overwrites its entries.
std::shared_ptr<Window> Window::CreateTopLevelWindow(bool vertical, bool horizontal) {
    std::shared_ptr<Window> window(new Window());
    window->create(nextClassName(false), L"",
                   WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | scrollStyle(vertical, horizontal), defaultRect(),
                   nullptr);
    window->registerDefaultMessages();
    return window;
}

std::shared_ptr<Window> Window::CreateChildWindow(const std::shared_ptr<Window>& parent, const Rect& rect,
                                                  bool vertical, bool horizontal) {
    std::shared_ptr<Window> window(new Window());
    window->create(nextClassName(false), L"",
                   WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | scrollStyle(vertical, horizontal), rect, parent);
    window->registerDefaultMessages();
    return window;
}

std::shared_ptr<Window> Window::CreateModalWindow(const std::shared_ptr<Window>& owner, int width, int height,
                                                  std::function<void(std::shared_ptr<Window>)> onCreate,
                                                  bool vertical, bool horizontal) {
    std::shared_ptr<Window> window(new Window());
    window->create(nextClassName(false), L"",
                   WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | scrollStyle(vertical, horizontal), defaultRect(),
                   owner);
    window->registerDefaultMessages();
    if (owner) {
        // Centred across, its top at one third of the spare height (integer division toward 0).
        Rect o = owner->getWindowRect();
        // For an owner from (100, 50) to (900, 650) and a 400 by 300 window, x is 100 + 400 / 2 =
        // 300 and y is 50 + 300 / 3 = 150. A window larger than its owner gets a negative spare
        // size and starts left of or above it.
        int x = o.left + (o.right - o.left - width) / 2;
        int y = o.top + (o.bottom - o.top - height) / 3;
        window->setRect({x, y, x + width, y + height}, true);
    } else {
        window->move(CW_USEDEFAULT, 0, width, height, true);
    }
    // Runs before the window is shown and before the owner is disabled, so the content can be
    // built first. A destroyedCallback set in here is replaced just below.
    if (onCreate) onCreate(window);
    // Held weakly so that the modal window does not keep its owner alive; if the owner has gone by
    // then, the callback does nothing.
    std::weak_ptr<Window> weakOwner = owner;
    window->destroyedCallback = [weakOwner]() {
        if (auto o = weakOwner.lock()) {
            o->setEnabled(true);
            o->setFocus();
        }
    };
    // The disabled owner is what makes the window modal; destroyedCallback enables it again when
    // WM_DESTROY is handled.
    if (owner) owner->setEnabled(false);
    window->show();
    return window;
}

void Window::registerDefaultMessages() {
    // The lambdas capture a bare `this` because the map is a member of the window: a shared_ptr in
    // it would keep the window alive through itself.
    handlers[WM_COMMAND] = [this](UINT, WPARAM w, LPARAM l) { return onCommand(w, l); };
    handlers[WM_NOTIFY] = [this](UINT, WPARAM, LPARAM l) { return onNotify(l); };
    handlers[WM_HSCROLL] = [this](UINT, WPARAM w, LPARAM l) { return onScroll(SB_HORZ, w, l); };
    handlers[WM_VSCROLL] = [this](UINT, WPARAM w, LPARAM l) { return onScroll(SB_VERT, w, l); };
    for (UINT m : {WM_CTLCOLORSTATIC, WM_CTLCOLORSCROLLBAR, WM_CTLCOLOREDIT}) {
        handlers[m] = [this](UINT message, WPARAM w, LPARAM l) { return onCtlColor(message, w, l); };
    }
    // The message's lParam is not filled in; the limits go to GTK as geometry hints instead.
    handlers[WM_GETMINMAXINFO] = [this](UINT, WPARAM, LPARAM) -> LRESULT {
        applyMinSize();
        return 0;
    };
    // A later setonDpiChanged replaces this entry, and the new handler then has to apply the
    // suggested rectangle itself.
    setonDpiChanged([this](int, const Rect& suggested) -> LRESULT {
        setRect(suggested, true);
        return 0;
    });
}

LRESULT Window::handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    auto found = handlers.find(message);
    if (found != handlers.end()) {
        MessageHandler handler = found->second;  // a handler may replace itself while it runs
        result = handler(message, wParam, lParam);
    } else {
        if (message == WM_CLOSE) destroy();
        result = defWindowProc(hwnd, message, wParam, lParam);
    }
    // Runs after the handler, whether one was set or not, so replacing the WM_DESTROY handler
    // cannot skip it. Timers stop first, the callback still finds the window registered, and
    // unregister comes last because the registry's shared_ptr may be what keeps the object alive.
    if (message == WM_DESTROY) {
        removeTimers();
        if (destroyedCallback) {
            // Moved out and cleared before the call, so a nested WM_DESTROY cannot run it a second
            // time.
            auto callback = std::move(destroyedCallback);
            destroyedCallback = nullptr;
            callback();
        }
        unregister();
    }
    return result;
}

void Window::setStyleFlag(WindowStyleFlag flag, bool on) {
    DWORD bits = 0;
    switch (flag) {
        case WindowStyleFlag::Resize:
            bits = WS_THICKFRAME;
            break;
        case WindowStyleFlag::Minimize:
            bits = WS_MINIMIZEBOX;
            break;
        case WindowStyleFlag::Maximize:
            bits = WS_MAXIMIZEBOX;
            break;
        case WindowStyleFlag::WindowMenu:
            bits = WS_SYSMENU;
            break;
        case WindowStyleFlag::Caption:
            bits = WS_CAPTION;
            break;
        default:
            return;
    }
    // style_ records the flag for child windows too; only a GTK top-level has the hints below to
    // update. These are derived from the whole of style_, not just from the changed bit.
    style_ = on ? (style_ | bits) : (style_ & ~bits);
    if (handle == nullptr || !GTK_IS_WINDOW(handle)) return;
    GtkWindow* window = GTK_WINDOW(handle);
    gtk_window_set_resizable(window, (style_ & WS_THICKFRAME) != 0);
    gtk_window_set_deletable(window, (style_ & WS_SYSMENU) != 0);
    // Compared with the full mask because WS_CAPTION has two bits and WS_BORDER alone must not
    // count as a caption.
    gtk_window_set_decorated(window, (style_ & WS_CAPTION) == WS_CAPTION);
    // A GdkWindow exists only once the widget is realised, so a flag changed earlier sets no
    // function hints here.
    if (GdkWindow* gdk = gtk_widget_get_window(handle)) {
        // The window manager's function hints follow the minimize and maximize boxes.
        int functions = GDK_FUNC_MOVE | GDK_FUNC_CLOSE;
        if (style_ & WS_THICKFRAME) functions |= GDK_FUNC_RESIZE;
        if (style_ & WS_MINIMIZEBOX) functions |= GDK_FUNC_MINIMIZE;
        if (style_ & WS_MAXIMIZEBOX) functions |= GDK_FUNC_MAXIMIZE;
        gdk_window_set_functions(gdk, static_cast<GdkWMFunction>(functions));
    }
}

void Window::setMinWidth(int width) {
    minWidth = width;
    applyMinSize();
}

void Window::setMinHeight(int height) {
    minHeight = height;
    applyMinSize();
}

void Window::applyMinSize() {
    if (handle == nullptr || !GTK_IS_WINDOW(handle)) return;
    GdkGeometry geometry{};
    // An unset minimum counts as 1, and the outer max keeps the hint at 1 or more whatever the
    // conversion to GTK units gives.
    geometry.min_width = std::max(toGtkUnits(minWidth.value_or(1)), 1);
    geometry.min_height = std::max(toGtkUnits(minHeight.value_or(1)), 1);
    gtk_window_set_geometry_hints(GTK_WINDOW(handle), nullptr, &geometry, GDK_HINT_MIN_SIZE);
}

// There is one slot per message, shared with the named setters and the defaults: the last one set
// wins.
void Window::setMessageHandler(UINT message, MessageHandler handler) {
    handlers[message] = std::move(handler);
}

void Window::setOnClose(std::function<void()> handler) {
    handlers[WM_CLOSE] = [handler](UINT, WPARAM, LPARAM) -> LRESULT {
        handler();
        return 0;
    };
}

// Separate from destroyedCallback, which handleMessage calls after this handler; setting one
// leaves the other in place.
void Window::setOnDestroy(std::function<void()> handler) {
    handlers[WM_DESTROY] = [handler](UINT, WPARAM, LPARAM) -> LRESULT {
        handler();
        return 0;
    };
}

void Window::setOnMove(std::function<void(int, int)> handler) {
    handlers[WM_MOVE] = [handler](UINT, WPARAM, LPARAM l) -> LRESULT {
        handler(xOfLParam(l), yOfLParam(l));
        return 0;
    };
}

void Window::setOnSize(std::function<void(int, int, WindowShowStyle)> handler) {
    handlers[WM_SIZE] = [handler](UINT, WPARAM w, LPARAM l) -> LRESULT {
        // Any kind other than minimized or maximized, SIZE_MAXSHOW included, is reported as
        // Normal.
        WindowShowStyle style = w == SIZE_MINIMIZED   ? WindowShowStyle::Minimized
                                : w == SIZE_MAXIMIZED ? WindowShowStyle::Maximized
                                                      : WindowShowStyle::Normal;
        // Sizes are read as unsigned words, unlike the signed coordinates of WM_MOVE, so 40000
        // stays 40000.
        handler(loWord(static_cast<uintptr_t>(l)), hiWord(static_cast<uintptr_t>(l)), style);
        return 0;
    };
}

void Window::setOnSysKeyDown(std::function<LRESULT(int)> handler) {
    handlers[WM_SYSKEYDOWN] = [this, handler](UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (handler(static_cast<int>(w)) != 0) return defWindowProc(handle, m, w, l);
        return 0;
    };
}

void Window::setOnKeyDown(std::function<LRESULT(int)> handler) {
    handlers[WM_KEYDOWN] = [handler](UINT, WPARAM w, LPARAM) { return handler(static_cast<int>(w)); };
}

void Window::setonDpiChanged(std::function<LRESULT(int, const Rect&)> handler) {
    handlers[WM_DPICHANGED] = [handler](UINT, WPARAM w, LPARAM l) -> LRESULT {
        // lParam carries a pointer to a Rect, or null for an all-zero one. The handler gets a
        // reference to a temporary copy, so it must not keep that reference after it returns.
        const Rect* suggested = reinterpret_cast<const Rect*>(l);
        return handler(loWord(w), suggested != nullptr ? *suggested : Rect{});
    };
}

void Window::setOnMouse(UINT message, MouseHandler handler) {
    handlers[message] = [handler](UINT, WPARAM w, LPARAM l) {
        return handler(xOfLParam(l), yOfLParam(l), Modifiers(w));
    };
}

void Window::setOnLButtonDown(MouseHandler h) {
    setOnMouse(WM_LBUTTONDOWN, std::move(h));
}
void Window::setOnLButtonUp(MouseHandler h) {
    setOnMouse(WM_LBUTTONUP, std::move(h));
}
void Window::setOnRButtonDown(MouseHandler h) {
    setOnMouse(WM_RBUTTONDOWN, std::move(h));
}
void Window::setOnRButtonUp(MouseHandler h) {
    setOnMouse(WM_RBUTTONUP, std::move(h));
}
void Window::setOnMButtonDown(MouseHandler h) {
    setOnMouse(WM_MBUTTONDOWN, std::move(h));
}
void Window::setOnMButtonUp(MouseHandler h) {
    setOnMouse(WM_MBUTTONUP, std::move(h));
}
void Window::setOnMouseMove(MouseHandler h) {
    setOnMouse(WM_MOUSEMOVE, std::move(h));
}

// wParam holds the key bits in its low word and the signed delta in its high word: 0xFF88 there
// becomes -120, one notch backwards.
void Window::setOnMouseWheel(std::function<LRESULT(short, const Modifiers&, int, int)> handler) {
    handlers[WM_MOUSEWHEEL] = [handler](UINT, WPARAM w, LPARAM l) {
        Modifiers modifiers(loWord(w));
        return handler(static_cast<short>(hiWord(w)), modifiers, xOfLParam(l), yOfLParam(l));
    };
}

// A custom handler takes the place of scrollDefault for the window's own bar, so it must move the
// bar itself, for instance by calling scrollDefault.
void Window::setHScrollHandler(std::function<int(int, int)> handler) {
    hScrollHandler = std::move(handler);
}
void Window::setVScrollHandler(std::function<int(int, int)> handler) {
    vScrollHandler = std::move(handler);
}
// Called from scrollDefault only, after the value has been set.
void Window::setHScrolled(std::function<void(int)> callback) {
    hScrolled = std::move(callback);
}
void Window::setVScrolled(std::function<void(int)> callback) {
    vScrolled = std::move(callback);
}

LRESULT Window::onScroll(int bar, WPARAM wParam, LPARAM lParam) {
    // A non-zero lParam is the handle of a scrolling control; zero means one of the window's own
    // bars.
    if (lParam != 0) return onControlScroll(reinterpret_cast<HWND>(lParam), wParam);
    int code = loWord(wParam);
    // The thumb position has 16 signed bits here, so it covers -32768 to 32767.
    int position = static_cast<int16_t>(hiWord(wParam));
    auto& custom = bar == SB_HORZ ? hScrollHandler : vScrollHandler;
    if (custom) return custom(code, position);
    return scrollDefault(bar, code, position);
}

int Window::getScrollPos(int bar) const {
    GtkWidget* scrollbar = bar == SB_VERT ? vbar_ : hbar_;
    // A window made without this bar reports 0, the same as a bar standing at 0.
    if (scrollbar == nullptr) return 0;
    return static_cast<int>(gtk_adjustment_get_value(gtk_range_get_adjustment(GTK_RANGE(scrollbar))));
}

int Window::scrollDefault(int bar, int code, int position) {
    if (code > SB_BOTTOM) return 0;
    GtkWidget* scrollbar = bar == SB_VERT ? vbar_ : hbar_;
    if (scrollbar == nullptr) return 0;
    GtkAdjustment* adj = gtk_range_get_adjustment(GTK_RANGE(scrollbar));
    int current = static_cast<int>(gtk_adjustment_get_value(adj));
    int page = static_cast<int>(gtk_adjustment_get_page_size(adj));
    int lower = static_cast<int>(gtk_adjustment_get_lower(adj));
    int upper = static_cast<int>(gtk_adjustment_get_upper(adj));
    int next = current;
    switch (code) {
        case SB_LINEUP:
            next = current - 1;
            break;
        case SB_LINEDOWN:
            next = current + 1;
            break;
        case SB_PAGEUP:
            next = current - page;
            break;
        case SB_PAGEDOWN:
            next = current + page;
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            next = position;
            break;
        case SB_TOP:
            next = lower;
            break;
        case SB_BOTTOM:
            // With a range of 0 to 100 and a page of 10 this asks for 99, and GTK's clamp to upper
            // minus page makes it 90.
            next = upper - 1;
            break;
    }
    if (next == current) return 0;
    gtk_adjustment_set_value(adj, next);  // GTK clamps it to the range, as the system does
    auto& scrolled = bar == SB_HORZ ? hScrolled : vScrolled;
    // Reads the value back so that the callback gets the clamped position and not the requested
    // one.
    if (scrolled) scrolled(static_cast<int>(gtk_adjustment_get_value(adj)));
    return 0;
}

int Window::setTimer(unsigned intervalMs, std::function<void()> handler) {
    // Ids start at 1 and count per window. They are keys of `timers`, not GLib source ids, which
    // are kept apart in timerSourceIds_.
    int id = ++lastTimerId;
    timers[id] = std::move(handler);
    struct TimerRef {
        std::weak_ptr<WindowBase> window;
        int id;
    };
    // The weak reference lets the window go while the timer is pending. GLib calls the deleter at
    // the end of the source, however it ends, and that frees the TimerRef.
    auto* ref = new TimerRef{weak_from_this(), id};
    unsigned source = g_timeout_add_full(
        G_PRIORITY_DEFAULT, intervalMs,
        [](gpointer data) -> gboolean {
            auto* timer = static_cast<TimerRef*>(data);
            auto window = std::dynamic_pointer_cast<Window>(timer->window.lock());
            // A window that is gone or has no handle any more ends its source; otherwise the timer
            // repeats at each interval.
            if (!window || window->handle == nullptr) return G_SOURCE_REMOVE;
            timerProc(window->handle, timer->id);
            return G_SOURCE_CONTINUE;
        },
        ref, [](gpointer data) { delete static_cast<TimerRef*>(data); });
    timerSourceIds_[id] = source;
    return id;
}

// Called both on WM_DESTROY and from the destructor. Clearing the map matters because
// g_source_remove complains about an id that no longer exists.
void Window::removeTimers() {
    for (auto& [id, source] : timerSourceIds_) g_source_remove(source);
    timerSourceIds_.clear();
}

void timerProc(HWND hwnd, int id) {
    // The shared_ptr keeps the Window object alive until this function returns, even if the
    // handler destroys the window.
    auto window = findWindow(hwnd);
    if (!window) return;
    auto found = window->timers.find(id);
    if (found == window->timers.end()) return;
    std::function<void()> handler = found->second;  // the window may go while it runs
    guarded("nimbwin timer", [&] { handler(); });
}

}  // namespace nimbwin
