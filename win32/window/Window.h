#pragma once
// The general window: a GTK top-level (menu bar over a client area) or a child area inside
// another window, driven by handlers stored per message. GTK's signals are packed into the
// (message, wParam, lParam) form and go through `handleMessage`, so a handler set with
// `setMessageHandler` and every named setter see the same arguments:
//  - closing the window (delete-event) is WM_CLOSE; GTK never destroys the window by itself.
//    Without a close handler the window is destroyed, with one it stays;
//  - WM_SIZE carries the client size, WM_MOVE the client area's top-left on the screen;
//  - mouse messages carry client coordinates and the MK_ key-state bits as after the event;
//  - the wheel gives ±120 per notch (smooth scrolling is summed into notches) at root
//    coordinates;
//  - keys give the virtual-key code (Keys.h); with Alt held or for F10 the message is
//    WM_SYSKEYDOWN, and a non-zero result of its handler lets GTK's own handling run (menu
//    mnemonics, F10 opening the menu bar).
//
// Thread safety: UI thread only, except `postMessage`, which any thread may call.

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "win32/window/PaintDC.h"
#include "win32/window/WindowBase.h"

namespace nimbwin {

class Menu;
class Icon;
class Cursor;

class MenuChangeListener {
  public:
    virtual void onMenuChanged(std::shared_ptr<Menu> menu) = 0;
    virtual ~MenuChangeListener() = default;
};

enum class WindowShowStyle { Normal = 0, Minimized = 1, Maximized = 2 };
enum class WindowStyleFlag { Resize = 0, Minimize = 1, Maximize = 2, WindowMenu = 3, Caption = 4 };
enum class SystemColor { ButtonFace };

// The key-state word of a mouse message.
class Modifiers {
  public:
    explicit Modifiers(WPARAM word) : word_(word) {}
    bool control() const { return (word_ & MK_CONTROL) != 0; }
    bool shift() const { return (word_ & MK_SHIFT) != 0; }
    bool leftButton() const { return (word_ & MK_LBUTTON) != 0; }
    bool rightButton() const { return (word_ & MK_RBUTTON) != 0; }
    bool middleButton() const { return (word_ & MK_MBUTTON) != 0; }
    bool xButton1() const { return (word_ & MK_XBUTTON1) != 0; }
    bool xButton2() const { return (word_ & MK_XBUTTON2) != 0; }
    WPARAM word() const { return word_; }

  private:
    WPARAM word_;
};

class Window : public WindowBase, public MenuChangeListener {
  public:
    using MessageHandler = std::function<LRESULT(UINT message, WPARAM wParam, LPARAM lParam)>;
    using MouseHandler = std::function<LRESULT(int x, int y, const Modifiers& modifiers)>;
    using PixelFormatHook = std::function<bool(std::shared_ptr<Window>& window, bool doubleBuffer)>;

    ~Window() override;

    static std::shared_ptr<Window> CreateTopLevelWindow(bool vertical = false, bool horizontal = false);
    static std::shared_ptr<Window> CreateChildWindow(const std::shared_ptr<Window>& parent, const Rect& rect,
                                                     bool vertical = false, bool horizontal = false);
    // An OpenGL child window: a drawing area with a native X window whose visual the pixel
    // format picks before the window is realised; GTK never paints it.
    static std::shared_ptr<Window> CreateGLWindow(const std::shared_ptr<Window>& parent, const Rect& rect,
                                                  PixelFormatHook hook, bool doubleBuffer,
                                                  bool vertical = false, bool horizontal = false);
    // A top-level OpenGL window covering the whole monitor, made full screen through the window
    // manager (no display mode changes); empty when no monitor can be read.
    static std::shared_ptr<Window> CreateFullScreenGLWindow(PixelFormatHook hook, bool doubleBuffer);
    // Picks the default visual (8-bit RGB, depth 24, stencil 8, double-buffered as asked).
    void setDefaultPixelFormat(bool doubleBuffer);
    // Gives the OpenGL window the visual `visualId` (what a pixel-format hook calls); false when
    // the window is realised already or the visual is unknown.
    bool setPixelFormat(unsigned long visualId, bool doubleBuffer);
    void registerGLWindowClass();
    bool isGL() const { return gl_; }
    unsigned long pixelFormat() const { return visualId_; }
    // The surface of a realised OpenGL window (window id 0 before it is realised).
    GlSurface glSurface() const;
    static std::shared_ptr<Window> CreateModalWindow(const std::shared_ptr<Window>& owner, int width,
                                                     int height,
                                                     std::function<void(std::shared_ptr<Window>)> onCreate,
                                                     bool vertical = false, bool horizontal = false);

    void registerDefaultMessages();
    LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    void setStyleFlag(WindowStyleFlag flag, bool on);
    // A top-level that closes on Escape gets WM_CLOSE for an Escape press, as from its close
    // box, whichever of its controls has the focus (a dialog's Escape is its Cancel).
    void setCloseOnEscape(bool on) { closeOnEscape_ = on; }
    bool closesOnEscape() const { return closeOnEscape_; }
    void setMenu(std::shared_ptr<Menu> menu);
    void setBigIcon(std::shared_ptr<Icon> icon);
    void setSmallIcon(std::shared_ptr<Icon> icon);
    std::shared_ptr<Icon> getBigIcon() const { return bigIcon; }
    std::shared_ptr<Icon> getSmallIcon() const { return smallIcon; }
    void setCursor(std::shared_ptr<Cursor> newCursor);
    // Shows the kept cursor over the client area (again after the area is realised).
    void applyCursor();
    void setMinWidth(int width);
    void setMinHeight(int height);
    int setTimer(unsigned intervalMs, std::function<void()> handler);
    void onMenuChanged(std::shared_ptr<Menu> changed) override;
    void setMessageHandler(UINT message, MessageHandler handler);

    // Queues the message for this window's dispatch on the UI thread; any thread may call it.
    // It runs from the main loop or any loop nested in it (an open message box or dialog); a
    // window destroyed in the meantime drops it.
    void postMessage(UINT message, WPARAM wParam, LPARAM lParam);

    void setOnClose(std::function<void()> handler);
    void setOnDestroy(std::function<void()> handler);
    void setOnDraw(std::function<LRESULT(PaintDC&)> handler);
    void setOnEreaseBg(std::function<LRESULT(PaintDC&)> handler);
    void setOnBufferedDraw(std::function<void(std::shared_ptr<PaintDC>&)> handler);
    void setOnMove(std::function<void(int x, int y)> handler);
    void setOnSize(std::function<void(int width, int height, WindowShowStyle style)> handler);
    void setOnSysKeyDown(std::function<LRESULT(int virtualKey)> handler);
    void setOnKeyDown(std::function<LRESULT(int virtualKey)> handler);
    void setonDpiChanged(std::function<LRESULT(int dpi, const Rect& suggested)> handler);
    void setOnLButtonDown(MouseHandler handler);
    void setOnLButtonUp(MouseHandler handler);
    void setOnRButtonDown(MouseHandler handler);
    void setOnRButtonUp(MouseHandler handler);
    void setOnMButtonDown(MouseHandler handler);
    void setOnMButtonUp(MouseHandler handler);
    void setOnMouseMove(MouseHandler handler);
    void setOnMouseWheel(
        std::function<LRESULT(short delta, const Modifiers& modifiers, int x, int y)> handler);

    void setHScrollHandler(std::function<int(int code, int position)> handler);
    void setVScrollHandler(std::function<int(int code, int position)> handler);
    void setHScrolled(std::function<void(int position)> callback);
    void setVScrolled(std::function<void(int position)> callback);
    int scrollDefault(int bar, int code, int position);
    int getScrollPos(int bar) const;
    void placeChild(GtkWidget* child, const Rect& rect) override;

    int lastTimerId = 0;
    std::map<UINT, MessageHandler> handlers;
    std::map<int, std::function<void()>> timers;
    std::shared_ptr<Menu> menu;
    std::shared_ptr<Icon> smallIcon, bigIcon;
    std::shared_ptr<Cursor> cursor;
    std::optional<int> minWidth, minHeight;
    std::function<int(int code, int position)> hScrollHandler, vScrollHandler;
    std::function<void(int position)> hScrolled, vScrolled;
    std::function<void()> destroyedCallback;
    std::shared_ptr<Bitmap> backBuffer;

  protected:
    Window() = default;
    void setOnMouse(UINT message, MouseHandler handler);

    GtkWidget* buildNative(const std::wstring& title, DWORD style, const Rect& rect,
                           WindowBase* parent) override;

    LRESULT onCommand(WPARAM wParam, LPARAM lParam);
    LRESULT onNotify(LPARAM lParam);
    LRESULT onScroll(int bar, WPARAM wParam, LPARAM lParam);
    LRESULT onControlScroll(HWND control, WPARAM wParam);
    LRESULT onCtlColor(UINT message, WPARAM wParam, LPARAM lParam);
    void applyMinSize();
    void removeTimers();

    friend struct WindowSignals;
    friend void destroyAllWindows();

    bool gl_ = false;  // an OpenGL window: the client area is a native drawing area
    bool doubleBuffer_ = true;
    bool closeOnEscape_ = false;
    unsigned long visualId_ = 0;    // the OpenGL window's visual, 0 until a pixel format is set
    Rect pendingRect_;              // where an OpenGL child goes once its visual is set
    GtkWidget* box_ = nullptr;      // the vertical box of a top-level: menu bar, then the grid
    GtkWidget* menuBar_ = nullptr;  // the menu bar widget shown, when a menu is set
    std::map<int, unsigned> timerSourceIds_;
    WPARAM sizeKind_ = 0;        // SIZE_RESTORED, SIZE_MINIMIZED or SIZE_MAXIMIZED
    double wheelRemainder_ = 0;  // smooth-scroll delta not yet a whole notch
    int lastClientWidth_ = -1, lastClientHeight_ = -1;
    bool sizePending_ = false;  // a WM_SIZE is queued to follow the current allocation
    int lastX_ = 0x7FFFFFFF, lastY_ = 0x7FFFFFFF;
};

// The window of a handle; empty when the handle is not registered or is not a Window.
std::shared_ptr<Window> findWindow(HWND hwnd);
// The registered window or control of a handle; empty when none.
std::shared_ptr<WindowBase> findWindowBase(HWND hwnd);
// The dispatch of a packed message to the window of `hwnd`; the default handling when none.
LRESULT windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the handler of timer `id` of the window of `hwnd`; nothing when either is gone.
void timerProc(HWND hwnd, int id);
// What the system does with a message nobody handled.
LRESULT defWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Runs the main loop until `postQuit`.
void runMessageLoop();
// Ends `runMessageLoop` once the messages posted before it have run (UI thread).
void postQuit();
// A message box without owner (start-up failures before any window exists); the answer.
int messageBox(const std::wstring& text, const std::wstring& caption, UINT type);
// Destroys every registered window; the program calls it before `main` returns.
void destroyAllWindows();
// The number of registered windows and controls.
size_t registeredWindowCount();
// A colour of the current theme.
COLORREF systemColor(SystemColor which);

// The next window-class name: "nimbwin_" (or "nimbwin_gl_") and the process-wide counter.
std::wstring nextClassName(bool gl);

}  // namespace nimbwin
