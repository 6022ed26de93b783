#pragma once
// A modal window built from a JSON description: its native child controls are placed by the
// anchored layout and scaled to the owner's DPI. Creating reads the description only; showing
// makes the window (modal by disabling its owner; `show` returns while the dialog stays open).
// The close box and Escape both run `onClose` (else destroy the window).
//
// Thread safety: UI thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/json/Json.h"
#include "foundation/layout/Layout.h"
#include "win32/dialogs/Control.h"

namespace nimbwin {
class Window;
class Button;
class Edit;
class StaticText;
}  // namespace nimbwin

namespace nimbui {

class Dialog : public nimblayout::Layout, public std::enable_shared_from_this<Dialog> {
  public:
    // Reads the description (see the shipped "ui/*.json"); creates no window. Throws
    // std::out_of_range for a missing "width", "height", control "id" or "type",
    // nimbjson::InvalidType for a value of the wrong kind, nimblayout::InvalidType for "ctrls",
    // a control or a "style" of the wrong kind, nimblayout::InvalidValue for an unknown type.
    static std::shared_ptr<Dialog> Create(const nimbjson::json& description,
                                          std::function<void(Dialog&)> onCreate,
                                          std::function<void()> onClose);

    // Creates and shows the window, modal to `owner` (may be empty).
    void show(const std::shared_ptr<nimbwin::Window>& owner);
    // Destroys the window when there is one.
    void close();

    // The control of that id: ObjectNotFound when no widget has it; empty when it is no control.
    std::shared_ptr<Control> getControl(const std::string& id) const;
    // The control's native window of that kind; ObjectNotFound ("Button: <id>", ...) otherwise.
    std::shared_ptr<nimbwin::Button> getButton(const std::string& id) const;
    std::shared_ptr<nimbwin::Edit> getEdit(const std::string& id) const;
    std::shared_ptr<nimbwin::StaticText> getStaticText(const std::string& id) const;

    std::shared_ptr<nimbwin::Window> window;
    std::function<void(Dialog&)> onCreate;
    std::function<void()> onClose;
    bool resize = true;
    bool maximize = false;
    bool minimize = false;
    bool windowMenu = true;
    std::string title;
    std::optional<int> minWidth;
    std::optional<int> minHeight;

  private:
    Dialog() = default;
    void onWindowCreated(const std::shared_ptr<nimbwin::Window>& created);
    void applyMinimumSize();
};

}  // namespace nimbui
