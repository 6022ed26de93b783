#pragma once
// The base of every window and control: the native handle (the outer GTK widget), the font it
// uses, its children in creation order, its parent and the class name it was made with.
// Windows and controls are held by std::shared_ptr and found again from their handle through
// the one process-wide registry, which keeps each of them alive while its native widget lives.
//
// Thread safety: UI thread only, except `Window::postMessage` (see Window.h).

#include <list>
#include <memory>
#include <string>

#include "win32/window/Rect.h"
#include "win32/window/WinTypes.h"

namespace nimbwin {

class Bitmap;
class Font;
class PaintDC;
struct FontDesc;

class WindowBase : public std::enable_shared_from_this<WindowBase> {
  public:
    WindowBase() = default;
    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;

    virtual void setImage(std::shared_ptr<Bitmap> image);
    virtual void onGeometryChanged();
    virtual ~WindowBase();

    // Makes the native widget; true when one was made. `style` holds the WS_ bits; the class
    // name picks the kind of control ("BUTTON", "EDIT", "STATIC", "msctls_trackbar32"), any
    // other name makes a window.
    bool create(const std::wstring& className, const std::wstring& title, DWORD style, const Rect& rect,
                std::shared_ptr<WindowBase> parent, DWORD exStyle = 0, void* param = nullptr);
    void destroy();
    void unregister();

    Rect getClientRect() const;
    Rect getWindowRect() const;
    // A point on the screen in client coordinates: the client area's origin on the screen is
    // subtracted. Unchanged while the client area is not realised.
    void screenToClient(int& x, int& y) const;
    void setRect(const Rect& rect, bool repaint = true);
    void move(int x, int y, int width, int height, bool repaint = true);

    std::string getText() const;
    std::wstring getTextW() const;
    void setText(const std::string& text);
    void setTextW(const std::wstring& text);

    void setFocus();
    // Whether a mouse click gives the window the keyboard focus (true by default for controls
    // that take focus); a toolbar's buttons leave it where it is.
    void setFocusOnClick(bool takesFocus);
    // Capture is the pointer grab GTK holds from a press to its release; these do nothing more.
    void setCapture();
    void releaseCapture();

    int getDpi() const;
    FontDesc getMessageFont() const;
    void setFont(std::shared_ptr<Font> font);
    void useMessageFont();

    std::shared_ptr<WindowBase> getRoot();
    int messageBox(const std::wstring& text, const std::wstring& caption, UINT type);
    int setScrollInfo(int bar, int position, int minimum, int maximum, int page);
    void fillMonitor(const std::shared_ptr<WindowBase>& other);
    std::shared_ptr<PaintDC> getDC();

    // What the program's shell asks of a native window.
    void show();
    void hide();
    void showMaximized();
    bool isVisible() const;
    void setEnabled(bool enabled);
    bool isEnabled() const;
    void invalidate();

    HWND handle = nullptr;
    std::shared_ptr<Font> font;
    std::list<std::shared_ptr<WindowBase>> children;
    std::weak_ptr<WindowBase> parent;
    std::wstring className;

    // The widget that draws and takes the pointer: the client area of a window, the inner
    // widget of a control (the text view of a multi-line edit); the handle itself otherwise.
    GtkWidget* client() const { return client_ != nullptr ? client_ : handle; }
    DWORD style() const { return style_; }
    // Places a new child's outer widget in this window's client area (used while creating).
    virtual void placeChild(GtkWidget* child, const Rect& rect);

  protected:
    // Builds the native widgets for `create`; returns the outer one (the handle) or null.
    virtual GtkWidget* buildNative(const std::wstring& title, DWORD style, const Rect& rect,
                                   WindowBase* parent);
    // Applies the font to the native widget.
    virtual void applyFont();

    GtkWidget* client_ = nullptr;
    GtkWidget* vbar_ = nullptr;
    GtkWidget* hbar_ = nullptr;
    DWORD style_ = 0;
};

}  // namespace nimbwin
