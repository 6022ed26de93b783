#pragma once
// The base of the controls: a native GTK widget placed in a window's client area, its colours,
// and the handlers of its notifications. A control has no dispatch of its own: its GTK signals
// are packed as WM_COMMAND, WM_NOTIFY or WM_HSCROLL/WM_VSCROLL with the control's handle and go
// through the parent window's dispatch, which routes them back to the control. Notifications
// with no GTK source never fire. Colours and fonts are the control's own CSS.
//
// Thread safety: UI thread only.

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "win32/window/Window.h"

namespace nimbwin {

class CommandWindow : public WindowBase {
  public:
    ~CommandWindow() override;

    virtual int onNotify(int code);
    virtual void setOnChange(std::function<void()> handler);
    virtual void setOnOutOfMemory(std::function<void()> handler);
    virtual void setOnClick(std::function<void()> handler);
    virtual void setOnDblClk(std::function<void()> handler);
    virtual void setOnReturn(std::function<void()> handler);
    virtual void setOnRClick(std::function<void()> handler);
    virtual void setOnRDblClk(std::function<void()> handler);
    virtual void setOnSetFocus(std::function<void()> handler);
    virtual void setOnKillFocus(std::function<void()> handler);
    virtual void setOnCustomDraw(std::function<void()> handler);
    virtual void setOnHover(std::function<void()> handler);
    virtual void setOnNcHitTest(std::function<void()> handler);
    virtual void setOnKeyDown(std::function<void()> handler);
    virtual void setOnReleasedCapture(std::function<void()> handler);
    virtual void setOnSetCursor(std::function<void()> handler);
    virtual void setOnChar(std::function<void()> handler);
    virtual void setOnTooltipsCreated(std::function<void()> handler);
    virtual void setOnLDown(std::function<void()> handler);
    virtual void setOnRDown(std::function<void()> handler);
    virtual void setOnThemeChanged(std::function<void()> handler);
    virtual void setBackgroundColor(COLORREF colour);

    // Runs the command handler of the code: 0 when one ran, 1 when there is none.
    int onCommand(int code);
    void setCommandHandler(int code, std::function<void()> handler);
    void setNotifyHandler(int code, std::function<void()> handler);
    void setTextColor(COLORREF colour);
    void setTooltip(const std::wstring& text, bool balloon);
    // The size a single line of text takes in the control's font (GetTextExtentPoint32), in
    // pixels; {0, 0} without a native widget.
    struct Extent {
        int width = 0;
        int height = 0;
    };
    Extent textExtent(const std::wstring& text) const;

    std::optional<COLORREF> backgroundBrush;  // the colour the control's background is filled with
    std::optional<COLORREF> backgroundColor;  // the colour behind the control's text
    std::optional<COLORREF> textColor;
    std::wstring tooltip;
    std::map<int, std::function<void()>> commandHandlers;
    std::map<int, std::function<void()>> notifyHandlers;

    // Sends a notification through the parent's dispatch, as the system does for a control:
    // WM_COMMAND (code in the high word), WM_NOTIFY (an NMHDR) or a scroll message.
    void notifyParent(UINT message, WPARAM wParam);
    void sendCommand(int code);
    void sendNotify(int code);

  protected:
    CommandWindow() = default;
    // Creates the control as a child of `parent` through `create` with the class name.
    bool createControl(const std::wstring& systemClass, const std::shared_ptr<Window>& parent,
                       const std::wstring& text, const Rect& rect, DWORD style);
    void applyFont() override;
    // Rebuilds the control's own CSS from its font and colours.
    void applyStyle();
    // The widget the control's CSS applies to.
    virtual GtkWidget* styledWidget() const;
    // Extra CSS of the control kind.
    virtual std::string extraCss() const { return {}; }
    void placeChild(GtkWidget*, const Rect&) override {}
};

// The process-wide count of live CSS providers of controls (one per styled control).
int liveControlStyleCount();

}  // namespace nimbwin
