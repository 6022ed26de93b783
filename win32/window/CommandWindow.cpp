/*
 * Turns a native GTK widget into a Win32-style control: it is created and placed in the parent's
 * client area, coloured through CSS, and its events are sent out as window messages. An event
 * travels from notifyParent into the parent window's windowProc; when it comes back, onCommand or
 * onNotify looks its code up in one of two handler maps. Colours and font are only stored state
 * until applyStyle turns them into one style sheet per widget. Code that reaches for the widget
 * checks it for null first, so setters may run before creation.
 */
#include "win32/window/CommandWindow.h"

#include "win32/window/Font.h"
#include "win32/window/TextConversion.h"
#include "win32/window/WindowInternal.h"

namespace nimbwin {

namespace {

constexpr const char* kCssKey = "nimbwin-css";
// Goes up when applyStyle makes a provider and down when the widget's data is destroyed, so it
// returns to its old value once the styled widgets are gone.
int liveStyles = 0;

// Red 255, green 128, blue 0 gives "#ff8000": seven characters and a terminator, well within the
// 16 bytes.
std::string cssColour(COLORREF c) {
    char text[16];
    g_snprintf(text, sizeof text, "#%02x%02x%02x", redOf(c), greenOf(c), blueOf(c));
    return text;
}

// Creation order is the tab order: GTK's own focus order sorts by position instead.
void setFocusChainInCreationOrder(const std::shared_ptr<WindowBase>& parent) {
    GtkWidget* area = parent->client();
    if (area == nullptr || !GTK_IS_CONTAINER(area)) return;
    GList* chain = nullptr;
    for (const auto& child : parent->children) {
        // Only widgets placed directly in the client area join the chain; a child without a
        // widget, or one held elsewhere, is skipped.
        if (child->handle != nullptr && gtk_widget_get_parent(child->handle) == area) {
            chain = g_list_append(chain, child->handle);
        }
    }
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_container_set_focus_chain(GTK_CONTAINER(area), chain);
    // GTK copies the list, so the nodes built here are freed afterwards; the widgets in them are
    // not owned.
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_list_free(chain);
}

}  // namespace

int liveControlStyleCount() {
    return liveStyles;
}

CommandWindow::~CommandWindow() = default;

// Returns false before touching anything when the parent has no native widget. The order matters:
// the widget must exist before it is placed, and must sit in the client area before the focus
// chain is rebuilt, or the chain would leave it out.
bool CommandWindow::createControl(const std::wstring& systemClass,
                                  const std::shared_ptr<Window>& parentWindow, const std::wstring& text,
                                  const Rect& rect, DWORD style) {
    if (!parentWindow || parentWindow->handle == nullptr) return false;
    if (!create(systemClass, text, style, rect, parentWindow)) return false;
    GtkWidget* area = parentWindow->client();
    if (GTK_IS_LAYOUT(area)) {
        gtk_layout_put(GTK_LAYOUT(area), handle, toGtkUnits(rect.left), toGtkUnits(rect.top));
        // GTK reads a requested size of -1 as "natural size", so a negative width or height is
        // raised to 0 instead.
        gtk_widget_set_size_request(handle, std::max(toGtkUnits(rect.width()), 0),
                                    std::max(toGtkUnits(rect.height()), 0));
    }
    gtk_widget_show_all(handle);
    // Hiding comes after show_all and touches the outer widget alone. Inner widgets, such as a
    // text view in its scroller, stay marked visible and appear as soon as the outer one is shown.
    if ((style & WS_VISIBLE) == 0 && (style & WS_CHILD) != 0) gtk_widget_hide(handle);
    if (style & WS_DISABLED) gtk_widget_set_sensitive(handle, FALSE);
    setFocusChainInCreationOrder(parentWindow);
    return true;
}

// Delivery is synchronous. Nothing is sent once the parent is gone or either side has no widget.
void CommandWindow::notifyParent(UINT message, WPARAM wParam) {
    auto owner = parent.lock();
    if (!owner || owner->handle == nullptr || handle == nullptr) return;
    if (message == WM_NOTIFY) {
        // For WM_NOTIFY the wParam argument is the code, not the message's own wParam, which goes
        // out as 0. A negative code such as -2 passes through the unsigned WPARAM and is -2 again
        // after the cast. The header lives on the stack, so a receiver must not keep its address
        // after windowProc returns.
        NMHDR header{handle, 0, static_cast<int>(wParam)};
        windowProc(owner->handle, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
        return;
    }
    windowProc(owner->handle, message, wParam, reinterpret_cast<LPARAM>(handle));
}

void CommandWindow::sendCommand(int code) {
    // The low word, the control id in Win32, is 0; receivers tell controls apart by the handle in
    // lParam.
    notifyParent(WM_COMMAND, makeLong(0, code));
}

void CommandWindow::sendNotify(int code) {
    notifyParent(WM_NOTIFY, static_cast<WPARAM>(code));
}

int CommandWindow::onCommand(int code) {
    auto found = commandHandlers.find(code);
    if (found == commandHandlers.end()) return 1;
    // A copy is run because the handler may replace or remove its own map entry, which would
    // destroy the function while it executes.
    std::function<void()> handler = found->second;
    handler();
    return 0;
}

// Returns 0 whether or not a handler ran, unlike onCommand, whose 1 reports a code with no
// handler.
int CommandWindow::onNotify(int code) {
    auto found = notifyHandlers.find(code);
    if (found != notifyHandlers.end()) {
        std::function<void()> handler = found->second;
        handler();
    }
    return 0;
}

// An empty function removes the entry, so the lookup in onCommand never finds one that cannot be
// called.
void CommandWindow::setCommandHandler(int code, std::function<void()> handler) {
    if (handler) {
        commandHandlers[code] = std::move(handler);
    } else {
        commandHandlers.erase(code);
    }
}

void CommandWindow::setNotifyHandler(int code, std::function<void()> handler) {
    if (handler) {
        notifyHandlers[code] = std::move(handler);
    } else {
        notifyHandlers.erase(code);
    }
}

// The base ignores the handler; Edit overrides this with a real registration.
void CommandWindow::setOnChange(std::function<void()>) {}
void CommandWindow::setOnOutOfMemory(std::function<void()> h) {
    setNotifyHandler(NM_OUTOFMEMORY, std::move(h));
}
void CommandWindow::setOnClick(std::function<void()> h) {
    setNotifyHandler(NM_CLICK, std::move(h));
}
void CommandWindow::setOnDblClk(std::function<void()> h) {
    setNotifyHandler(NM_DBLCLK, std::move(h));
}
void CommandWindow::setOnReturn(std::function<void()> h) {
    setNotifyHandler(NM_RETURN, std::move(h));
}
void CommandWindow::setOnRClick(std::function<void()> h) {
    setNotifyHandler(NM_RCLICK, std::move(h));
}
void CommandWindow::setOnRDblClk(std::function<void()> h) {
    setNotifyHandler(NM_RDBLCLK, std::move(h));
}
void CommandWindow::setOnSetFocus(std::function<void()> h) {
    setNotifyHandler(NM_SETFOCUS, std::move(h));
}
void CommandWindow::setOnKillFocus(std::function<void()> h) {
    setNotifyHandler(NM_KILLFOCUS, std::move(h));
}
void CommandWindow::setOnCustomDraw(std::function<void()> h) {
    setNotifyHandler(NM_CUSTOMDRAW, std::move(h));
}
void CommandWindow::setOnHover(std::function<void()> h) {
    setNotifyHandler(NM_HOVER, std::move(h));
}
void CommandWindow::setOnNcHitTest(std::function<void()> h) {
    setNotifyHandler(NM_NCHITTEST, std::move(h));
}
void CommandWindow::setOnKeyDown(std::function<void()> h) {
    setNotifyHandler(NM_KEYDOWN, std::move(h));
}
void CommandWindow::setOnReleasedCapture(std::function<void()> h) {
    setNotifyHandler(NM_RELEASEDCAPTURE, std::move(h));
}
void CommandWindow::setOnSetCursor(std::function<void()> h) {
    setNotifyHandler(NM_SETCURSOR, std::move(h));
}
void CommandWindow::setOnChar(std::function<void()> h) {
    setNotifyHandler(NM_CHAR, std::move(h));
}
void CommandWindow::setOnTooltipsCreated(std::function<void()> h) {
    setNotifyHandler(NM_TOOLTIPSCREATED, std::move(h));
}
void CommandWindow::setOnLDown(std::function<void()> h) {
    setNotifyHandler(NM_LDOWN, std::move(h));
}
void CommandWindow::setOnRDown(std::function<void()> h) {
    setNotifyHandler(NM_RDOWN, std::move(h));
}
void CommandWindow::setOnThemeChanged(std::function<void()> h) {
    setNotifyHandler(NM_THEMECHANGED, std::move(h));
}

void CommandWindow::setBackgroundColor(COLORREF colour) {
    // The colour is optional rather than a plain value, so black (0) still counts as set and
    // differs from "use the theme's".
    backgroundBrush = colour;
    applyStyle();
}

void CommandWindow::setTextColor(COLORREF colour) {
    textColor = colour;
    applyStyle();
}

void CommandWindow::setTooltip(const std::wstring& text, bool) {
    tooltip = text;
    if (handle != nullptr) gtk_widget_set_tooltip_text(handle, wideToUtf8(text).c_str());
}

CommandWindow::Extent CommandWindow::textExtent(const std::wstring& text) const {
    GtkWidget* widget = styledWidget();
    if (widget == nullptr) return {};
    // The font as the control's style gives it now, its own CSS included (the widget's Pango
    // context follows a font change only at the next style pass).
    GtkStyleContext* style = gtk_widget_get_style_context(widget);
    PangoFontDescription* font = nullptr;
    // The font description returned is a copy owned by this method, hence the free below.
    gtk_style_context_get(style, gtk_style_context_get_state(style), "font", &font, nullptr);
    // No width is set on the layout, so the text is measured unwrapped.
    PangoLayout* layout = gtk_widget_create_pango_layout(widget, wideToUtf8(text).c_str());
    if (font != nullptr) pango_layout_set_font_description(layout, font);
    Extent extent;
    pango_layout_get_pixel_size(layout, &extent.width, &extent.height);
    g_object_unref(layout);
    if (font != nullptr) pango_font_description_free(font);
    return extent;
}

void CommandWindow::applyFont() {
    applyStyle();
}

// Overridden where the outer widget is only a frame; applyStyle and textExtent both go through it,
// so measuring and styling use the same widget.
GtkWidget* CommandWindow::styledWidget() const {
    return handle;
}

// The sheet is rebuilt whole each time. With only a red text colour set it begins "* { color:
// #ff0000; } ", followed by the control kind's extra rules.
void CommandWindow::applyStyle() {
    GtkWidget* widget = styledWidget();
    if (widget == nullptr) return;
    std::string rules;
    if (font) rules += font->css();
    if (textColor) rules += "color: " + cssColour(*textColor) + "; ";
    std::string background;
    // Themes often paint a gradient as background-image, which would cover the plain colour, so it
    // is switched off too.
    if (backgroundBrush)
        background = "background-color: " + cssColour(*backgroundBrush) + "; background-image: none; ";
    std::string css = "* { " + rules + background + "} ";
    // GtkTextView paints its content area through a CSS node named text, which needs the
    // background as well.
    if (!background.empty()) css += "text { " + background + "} ";
    // Added last, so that at equal specificity the control kind's rules win over the general ones.
    css += extraCss();
    auto* provider = static_cast<GtkCssProvider*>(g_object_get_data(G_OBJECT(widget), kCssKey));
    if (provider == nullptr) {
        provider = gtk_css_provider_new();
        ++liveStyles;
        gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(provider),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        // The widget's data takes over the creation reference, while the style context holds its
        // own. The callback runs when the widget is finalised, which ties the provider's life to
        // the widget, not to this object.
        g_object_set_data_full(G_OBJECT(widget), kCssKey, provider, [](gpointer p) {
            --liveStyles;
            g_object_unref(p);
        });
    }
    // Loading replaces the provider's earlier rules, so repeated calls do not pile up.
    gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
}

}  // namespace nimbwin
