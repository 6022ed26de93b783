/*
 * Builds the concrete controls from GTK widgets and translates their signals into Win32 messages.
 * Each Create makes the object, has createControl build and place the widget, and styles it only
 * afterwards, since styling needs the widget. Signal callbacks carry the outer widget as user
 * data, not the C++ object; they look the control up by that handle and do nothing if it is no
 * longer found. Edits and buttons report through WM_COMMAND, so their setters fill the command
 * map, while a trackbar reports through scroll and notify messages.
 */
#include "win32/window/Controls.h"

#include <algorithm>
#include <cmath>

#include "win32/window/TextConversion.h"
#include "win32/window/WindowInternal.h"

namespace nimbwin {

namespace {

// Yields null when the handle is unknown or belongs to another kind of control. The shared pointer
// keeps the control alive while the callback runs, even if a handler drops the last outside
// reference.
template <typename Control>
std::shared_ptr<Control> controlOf(gpointer handle) {
    return std::dynamic_pointer_cast<Control>(findWindowBase(static_cast<HWND>(handle)));
}

void setPixbufOf(GtkWidget* image, const std::shared_ptr<Bitmap>& bitmap) {
    // A missing or empty bitmap clears the picture, which is also the way to remove one.
    if (!bitmap || bitmap->width() <= 0 || bitmap->height() <= 0) {
        gtk_image_clear(GTK_IMAGE(image));
        return;
    }
    // One pixel of the bitmap is one device pixel: GTK shows it at its size over the scale.
    cairo_surface_t* surface = bitmap->makeSurface();
    // At a scale of 2, a bitmap 100 pixels wide takes 50 GTK units and still covers 100 device
    // pixels.
    cairo_surface_set_device_scale(surface, deviceScale(), deviceScale());
    gtk_image_set_from_surface(GTK_IMAGE(image), surface);
    // The image widget holds its own reference to the surface, so this one is dropped.
    cairo_surface_destroy(surface);
}

// Shared by buttons, edits and trackbars for both focus signals; event->in tells gaining from
// losing.
gboolean onFocusCommand(GtkWidget*, GdkEventFocus* event, gpointer handle) {
    auto control = controlOf<CommandWindow>(handle);
    if (!control) return FALSE;
    const bool edit = dynamic_cast<Edit*>(control.get()) != nullptr;
    const bool button = dynamic_cast<Button*>(control.get()) != nullptr;
    if (edit || button) {
        // Edits and buttons have focus codes of their own, carried in the high word of WM_COMMAND.
        // Any other control takes the branch below and sends the general NM_ codes in an NMHDR.
        int code = edit ? (event->in ? EN_SETFOCUS : EN_KILLFOCUS) : (event->in ? BN_SETFOCUS : BN_KILLFOCUS);
        windowProc(control->parent.lock() ? control->parent.lock()->handle : nullptr, WM_COMMAND,
                   makeLong(0, code), reinterpret_cast<LPARAM>(control->handle));
    } else {
        NMHDR header{control->handle, 0, event->in ? NM_SETFOCUS : NM_KILLFOCUS};
        if (auto owner = control->parent.lock()) {
            windowProc(owner->handle, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
        }
    }
    // FALSE lets GTK's own focus handling run next; stopping the signal here would leave the
    // widget without its caret or focus look.
    return FALSE;
}

}  // namespace

// Button

std::shared_ptr<Button> Button::Create(const std::shared_ptr<Window>& parent, const std::wstring& text,
                                       const Rect& rect, DWORD style) {
    std::shared_ptr<Button> button(new Button());
    // The object is returned even when creation fails, so a non-null result does not prove that a
    // native widget exists.
    if (button->createControl(L"BUTTON", parent, text, rect, style)) button->useMessageFont();
    return button;
}

std::shared_ptr<Button> Button::CreateWithImage(const std::shared_ptr<Window>& parent,
                                                const std::wstring& text,
                                                const std::shared_ptr<Bitmap>& image, const Rect& rect) {
    std::shared_ptr<Button> button(new Button());
    // BS_BITMAP makes buildNative put an empty image into the button, which setImage then fills.
    if (button->createControl(L"BUTTON", parent, text, rect,
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_NOTIFY | BS_BITMAP)) {
        button->setImage(image);
        // This path sets no font, so the style is applied explicitly; without it the zero padding
        // from extraCss would not be loaded.
        button->applyStyle();
    }
    return button;
}

GtkWidget* Button::buildNative(const std::wstring& title, DWORD style, const Rect&, WindowBase*) {
    GtkWidget* button = gtk_button_new();
    if (style & BS_BITMAP) {
        gtk_button_set_image(GTK_BUTTON(button), gtk_image_new());
        // GTK's settings may hide images in buttons, which would leave a bitmap button blank.
        gtk_button_set_always_show_image(GTK_BUTTON(button), TRUE);
        // A bitmap button has no label to hold the title, so it is kept as data on the widget;
        // GLib frees the copy together with it.
        g_object_set_data_full(G_OBJECT(button), "nimbwin-text", g_strdup(wideToUtf8(title).c_str()), g_free);
    } else {
        gtk_button_set_use_underline(GTK_BUTTON(button), TRUE);
        gtk_button_set_label(GTK_BUTTON(button), toGtkMnemonic(title).c_str());
        // The label holds the text in GTK's mnemonic form, so the title as given is stored beside
        // it.
        g_object_set_data_full(G_OBJECT(button), "nimbwin-text", g_strdup(wideToUtf8(title).c_str()), g_free);
    }
    // The plus sign turns the lambda into a plain function pointer, which G_CALLBACK needs.
    g_signal_connect(button, "clicked", G_CALLBACK(+[](GtkButton*, gpointer handle) {
                         if (auto control = controlOf<Button>(handle)) control->sendCommand(BN_CLICKED);
                     }),
                     button);
    g_signal_connect(button, "focus-in-event", G_CALLBACK(onFocusCommand), button);
    g_signal_connect(button, "focus-out-event", G_CALLBACK(onFocusCommand), button);
    return button;
}

std::string Button::extraCss() const {
    // A bitmap button shows its bitmap edge to edge.
    return (style() & BS_BITMAP) ? "* { padding: 0; }" : "";
}

void Button::setImage(std::shared_ptr<Bitmap> image) {
    if (handle == nullptr) return;
    GtkWidget* holder = gtk_button_get_image(GTK_BUTTON(handle));
    // A button created with a text has no image yet; one is added on first use and reused by later
    // calls.
    if (holder == nullptr) {
        holder = gtk_image_new();
        gtk_button_set_image(GTK_BUTTON(handle), holder);
        gtk_button_set_always_show_image(GTK_BUTTON(handle), TRUE);
    }
    setPixbufOf(holder, image);
}

// This and the two focus setters override the base because a button sends BN_ codes by WM_COMMAND;
// a handler stored under an NM_ code would never be reached.
void Button::setOnClick(std::function<void()> handler) {
    setCommandHandler(BN_CLICKED, std::move(handler));
}
void Button::setOnSetFocus(std::function<void()> handler) {
    setCommandHandler(BN_SETFOCUS, std::move(handler));
}
void Button::setOnKillFocus(std::function<void()> handler) {
    setCommandHandler(BN_KILLFOCUS, std::move(handler));
}

// Edit

std::shared_ptr<Edit> Edit::Create(const std::shared_ptr<Window>& parent, const Rect& rect, DWORD style) {
    std::shared_ptr<Edit> edit(new Edit());
    if (edit->createControl(L"EDIT", parent, L"", rect, style)) edit->useMessageFont();
    return edit;
}

GtkWidget* Edit::buildNative(const std::wstring&, DWORD style, const Rect&, WindowBase*) {
    // One callback serves both forms of the edit, since GtkTextBuffer and GtkEntry each emit
    // "changed" with just the emitter and the user data.
    auto changed = +[](gpointer, gpointer handle) {
        if (auto control = controlOf<Edit>(handle)) control->sendCommand(EN_CHANGE);
    };
    if (style & ES_MULTILINE) {
        GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
        // The bars are part of the control, as a Win32 edit's: an overlay bar shows only under
        // the pointer, and a text longer than the edit would look cut off.
        gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(scroller), FALSE);
        // The horizontal bar appears when needed, and only if the style allows sideways scrolling.
        // The vertical one is permanent with WS_VSCROLL and otherwise appears once the text is too
        // tall.
        gtk_scrolled_window_set_policy(
            GTK_SCROLLED_WINDOW(scroller),
            (style & (WS_HSCROLL | ES_AUTOHSCROLL)) ? GTK_POLICY_AUTOMATIC : GTK_POLICY_NEVER,
            (style & WS_VSCROLL) ? GTK_POLICY_ALWAYS : GTK_POLICY_AUTOMATIC);
        if (style & WS_BORDER)
            gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroller), GTK_SHADOW_IN);
        GtkWidget* view = gtk_text_view_new();
        gtk_container_add(GTK_CONTAINER(scroller), view);
        // ES_AUTOHSCROLL keeps long lines whole. Otherwise lines break between words, and inside a
        // word that alone is wider than the view.
        gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view),
                                    (style & ES_AUTOHSCROLL) ? GTK_WRAP_NONE : GTK_WRAP_WORD_CHAR);
        gtk_text_view_set_editable(GTK_TEXT_VIEW(view), (style & ES_READONLY) == 0);
        // The scroller becomes the control's handle, so the view is recorded here for the text,
        // caret and style methods that work on it.
        client_ = view;
        // The buffer and the view emit the signals, but the scroller is passed along because it is
        // the handle controlOf looks up; passing the view would find no control.
        g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), "changed", G_CALLBACK(changed),
                         scroller);
        g_signal_connect(view, "focus-in-event", G_CALLBACK(onFocusCommand), scroller);
        g_signal_connect(view, "focus-out-event", G_CALLBACK(onFocusCommand), scroller);
        return scroller;
    }
    GtkWidget* entry = gtk_entry_new();
    // Read-only stops the user's typing only; appendText still works.
    gtk_editable_set_editable(GTK_EDITABLE(entry), (style & ES_READONLY) == 0);
    if (style & ES_PASSWORD) gtk_entry_set_visibility(GTK_ENTRY(entry), FALSE);
    // Centre wins if both alignment bits are set; with neither, the text starts at the left.
    gtk_entry_set_alignment(GTK_ENTRY(entry), (style & ES_CENTER) ? 0.5f : (style & ES_RIGHT) ? 1.0f : 0.0f);
    g_signal_connect(entry, "changed", G_CALLBACK(changed), entry);
    g_signal_connect(entry, "focus-in-event", G_CALLBACK(onFocusCommand), entry);
    g_signal_connect(entry, "focus-out-event", G_CALLBACK(onFocusCommand), entry);
    return entry;
}

// For a multi-line edit this is the text view, so font and colours land on the text itself and not
// on the scroller around it.
GtkWidget* Edit::styledWidget() const {
    return client();
}

// Like a button's, an edit's setters use the command map, because its EN_ codes arrive by
// WM_COMMAND.
void Edit::setOnChange(std::function<void()> handler) {
    setCommandHandler(EN_CHANGE, std::move(handler));
}
void Edit::setOnSetFocus(std::function<void()> handler) {
    setCommandHandler(EN_SETFOCUS, std::move(handler));
}
void Edit::setOnKillFocus(std::function<void()> handler) {
    setCommandHandler(EN_KILLFOCUS, std::move(handler));
}

// Takes the focus as a side effect, and the insertion emits "changed", so EN_CHANGE is sent just
// as for typing.
void Edit::appendText(const std::wstring& text) {
    if (handle == nullptr) return;
    setFocus();
    const std::string utf8 = wideToUtf8(text);
    GtkWidget* area = client();
    if (GTK_IS_TEXT_VIEW(area)) {
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(area));
        GtkTextIter end;
        gtk_text_buffer_get_end_iter(buffer, &end);
        // Placing the cursor also drops any selection, so no selected text stays marked after the
        // append.
        gtk_text_buffer_place_cursor(buffer, &end);
        gtk_text_buffer_insert_at_cursor(buffer, utf8.c_str(), -1);
        return;
    }
    GtkEditable* editable = GTK_EDITABLE(area);
    gint position = gtk_entry_get_text_length(GTK_ENTRY(area));
    gtk_editable_set_position(editable, position);
    // The call moves position past the new text: appending "abc" to 5 characters changes it from 5
    // to 8, where the caret is then put.
    gtk_editable_insert_text(editable, utf8.c_str(), -1, &position);
    gtk_editable_set_position(editable, position);
}

void Edit::scrollCaret() {
    GtkWidget* area = client();
    if (area != nullptr && GTK_IS_TEXT_VIEW(area)) {
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(area));
        // Scrolling to the mark rather than to an iterator also works right after an append, when
        // GTK has not yet computed the new lines' heights. A single-line entry is left alone, as
        // it keeps its caret in view itself.
        gtk_text_view_scroll_mark_onscreen(GTK_TEXT_VIEW(area), gtk_text_buffer_get_insert(buffer));
    }
}

// Both branches count Unicode characters, not UTF-8 bytes: after a single "é", two bytes long, the
// result is 1.
int Edit::caretPosition() const {
    GtkWidget* area = client();
    if (area == nullptr) return 0;
    if (GTK_IS_TEXT_VIEW(area)) {
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(area));
        GtkTextIter at;
        gtk_text_buffer_get_iter_at_mark(buffer, &at, gtk_text_buffer_get_insert(buffer));
        return gtk_text_iter_get_offset(&at);
    }
    return gtk_editable_get_position(GTK_EDITABLE(area));
}

// StaticText

std::shared_ptr<StaticText> StaticText::Create(const std::shared_ptr<Window>& parent,
                                               const std::wstring& text, const Rect& rect, DWORD style) {
    std::shared_ptr<StaticText> label(new StaticText());
    // The visible bit is forced on, so a static text cannot be created hidden through its style.
    if (label->createControl(L"STATIC", parent, text, rect, style | WS_CHILD | WS_VISIBLE))
        label->useMessageFont();
    return label;
}

GtkWidget* StaticText::buildNative(const std::wstring& title, DWORD style, const Rect&, WindowBase*) {
    GtkWidget* label = gtk_label_new(wideToUtf8(title).c_str());
    // The type bits form one number, not separate flags, so they are masked and compared whole.
    // SS_CENTER is 1 and SS_RIGHT is 2; type 3 would pass a bit test for both.
    const DWORD kind = style & SS_TYPEMASK;
    gtk_label_set_xalign(GTK_LABEL(label), kind == SS_CENTER ? 0.5f : kind == SS_RIGHT ? 1.0f : 0.0f);
    gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    return label;
}

// Only the brush set by the base call reaches the CSS; backgroundColor just records the colour
// behind the text.
void StaticText::setBackgroundColor(COLORREF colour) {
    backgroundColor = colour;
    CommandWindow::setBackgroundColor(colour);
}

// StaticImage

std::shared_ptr<StaticImage> StaticImage::CreateWithText(const std::shared_ptr<Window>& parent,
                                                         const std::wstring& text, const Rect& rect,
                                                         DWORD style) {
    std::shared_ptr<StaticImage> image(new StaticImage());
    // The text goes to createControl but buildNative ignores it, so the widget starts as an empty
    // image.
    if (image->createControl(L"STATIC", parent, text, rect, style | WS_CHILD | WS_VISIBLE | SS_BITMAP)) {
        image->useMessageFont();
    }
    return image;
}

std::shared_ptr<StaticImage> StaticImage::Create(const std::shared_ptr<Window>& parent,
                                                 const std::shared_ptr<Bitmap>& bitmap, const Rect& rect,
                                                 DWORD style) {
    auto image = CreateWithText(parent, L"", rect, style);
    // Harmless after a failed creation, since setImage does nothing without a widget.
    image->setImage(bitmap);
    return image;
}

GtkWidget* StaticImage::buildNative(const std::wstring&, DWORD, const Rect&, WindowBase*) {
    GtkWidget* image = gtk_image_new();
    // Start alignment pins the picture to the top left corner; by default GTK would centre it in a
    // larger area.
    gtk_widget_set_halign(image, GTK_ALIGN_START);
    gtk_widget_set_valign(image, GTK_ALIGN_START);
    return image;
}

void StaticImage::setImage(std::shared_ptr<Bitmap> image) {
    if (handle != nullptr) setPixbufOf(handle, image);
}

void StaticImage::setBackgroundColor(COLORREF colour) {
    backgroundColor = colour;
    CommandWindow::setBackgroundColor(colour);
}

// Trackbar

struct TrackbarSignals {
    static void onValueChanged(GtkRange* range, gpointer handle) {
        auto bar = controlOf<Trackbar>(handle);
        if (!bar) return;
        const bool vertical =
            gtk_orientable_get_orientation(GTK_ORIENTABLE(range)) == GTK_ORIENTATION_VERTICAL;
        // The low word says the thumb is being dragged and the high word carries the position: 50
        // gives 0x0032 there. The high word has 16 bits, so the full value is read from getPos.
        bar->notifyParent(vertical ? WM_VSCROLL : WM_HSCROLL, makeLong(SB_THUMBTRACK, bar->getPos()));
    }
    static gboolean onRelease(GtkWidget*, GdkEventButton*, gpointer handle) {
        if (auto bar = controlOf<Trackbar>(handle)) bar->sendNotify(NM_RELEASEDCAPTURE);
        // GtkRange must still see the release to end its drag, so the signal is passed on.
        return FALSE;
    }
};

std::shared_ptr<Trackbar> Trackbar::Create(const std::shared_ptr<Window>& parent, const Rect& rect,
                                           bool vertical) {
    std::shared_ptr<Trackbar> bar(new Trackbar());
    // The applyStyle call that follows a success is what loads the compact rules of extraCss, as
    // no font is set here.
    if (bar->createControl(L"msctls_trackbar32", parent, L"", rect,
                           WS_CHILD | WS_VISIBLE | TBS_AUTOTICKS | (vertical ? TBS_VERT : 0)))
        bar->applyStyle();
    return bar;
}

GtkWidget* Trackbar::buildNative(const std::wstring&, DWORD style, const Rect&, WindowBase*) {
    GtkWidget* scale = gtk_scale_new_with_range(
        (style & TBS_VERT) ? GTK_ORIENTATION_VERTICAL : GTK_ORIENTATION_HORIZONTAL, 0, 100, 1);
    gtk_scale_set_draw_value(GTK_SCALE(scale), FALSE);
    gtk_scale_set_digits(GTK_SCALE(scale), 0);
    // The handler id is kept so that setPos and setRange can silence this one signal; the release
    // and focus signals are never blocked.
    valueHandler_ =
        g_signal_connect(scale, "value-changed", G_CALLBACK(TrackbarSignals::onValueChanged), scale);
    g_signal_connect(scale, "button-release-event", G_CALLBACK(TrackbarSignals::onRelease), scale);
    g_signal_connect(scale, "focus-in-event", G_CALLBACK(onFocusCommand), scale);
    g_signal_connect(scale, "focus-out-event", G_CALLBACK(onFocusCommand), scale);
    return scale;
}

// The slider's margins of -4px on both sides reduce its 12px to 12 - 8 = 4px, the trough's
// thickness, so the thumb overhangs the trough without making it thicker.
std::string Trackbar::extraCss() const {
    // The system's trackbar fits a 17-pixel row with its ticks; the theme's scale wants twice
    // that, so the trough, thumb and ticks are drawn smaller.
    return "* { padding: 0; min-height: 0; min-width: 0; margin: 0; } "
           "trough { min-height: 4px; min-width: 4px; } "
           "slider { min-height: 12px; min-width: 12px; margin: -4px; } "
           "marks { margin: 0; } mark indicator { min-height: 3px; min-width: 3px; } ";
}

int Trackbar::getPos() const {
    if (handle == nullptr) return 0;
    // GTK keeps the value as a double, and a drag can stop between whole numbers; 41.6 is reported
    // as 42.
    return static_cast<int>(std::lround(gtk_range_get_value(GTK_RANGE(handle))));
}

void Trackbar::setPos(int pos) {
    if (handle == nullptr) return;
    // Blocking keeps a program's own move from coming back as a scroll message. Blocks are
    // counted, so each needs its matching unblock or the user's moves would stay silent too. GTK
    // clamps a position outside the range.
    g_signal_handler_block(handle, valueHandler_);
    gtk_range_set_value(GTK_RANGE(handle), pos);
    g_signal_handler_unblock(handle, valueHandler_);
}

void Trackbar::setRange(int minimum, int maximum) {
    if (handle == nullptr) return;
    // A narrower range can push the current value to its edge and emit "value-changed", so the
    // signal is blocked here as well.
    g_signal_handler_block(handle, valueHandler_);
    // GTK rejects a maximum below the minimum; 10 and 5 become the single-point range 10 to 10.
    gtk_range_set_range(GTK_RANGE(handle), minimum, std::max(minimum, maximum));
    g_signal_handler_unblock(handle, valueHandler_);
    // The marks were laid out for the old range, so they are drawn again at the stored frequency.
    setTickFrequency(tickFrequency_);
}

void Trackbar::setTickFrequency(int frequency) {
    // At least 1, because a step of 0 would never end the loop below. The value is kept even
    // without a widget.
    tickFrequency_ = std::max(frequency, 1);
    if (handle == nullptr) return;
    // Marks add up in GTK, so the old ones go first.
    gtk_scale_clear_marks(GTK_SCALE(handle));
    GtkAdjustment* adj = gtk_range_get_adjustment(GTK_RANGE(handle));
    const int lower = static_cast<int>(gtk_adjustment_get_lower(adj));
    const int upper = static_cast<int>(gtk_adjustment_get_upper(adj));
    // At most a mark per pixel's worth of range; a huge range with frequency 1 gets fewer.
    const int step = std::max(tickFrequency_, (upper - lower) / 1000 + 1);
    const GtkPositionType side =
        gtk_orientable_get_orientation(GTK_ORIENTABLE(handle)) == GTK_ORIENTATION_VERTICAL ? GTK_POS_RIGHT
                                                                                           : GTK_POS_BOTTOM;
    // Range 0 to 100 at frequency 10 has step 10 and 11 marks. Range 0 to 50000 at frequency 1 has
    // step 50000 / 1000 + 1 = 51 and 981 marks, the last at 49980.
    for (int v = lower; v <= upper; v += step) gtk_scale_add_mark(GTK_SCALE(handle), v, side, nullptr);
}

// Both arguments are ignored: the handler takes none and can read the position with getPos. The
// result is 0 even if no handler is set.
int Trackbar::onScroll(int, int) {
    onCommand(0);
    return 0;
}

}  // namespace nimbwin
