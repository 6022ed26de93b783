#pragma once
// One control of a dialog described by JSON: a layout widget (id and anchors) with its type,
// style, caption and, once the dialog's window exists, its native control.
//
// Thread safety: UI thread only.

#include <memory>
#include <optional>
#include <string>

#include "foundation/json/Json.h"
#include "foundation/layout/Widget.h"

namespace nimbwin {
class WindowBase;
}

namespace nimbui {

class Dialog;

enum class ControlType { guide, button, edit, editMultiline, editMultilineReadonly, text, imagePng };
enum class TextAlign { left, right, center };

struct ControlStyle {
    std::optional<TextAlign> align;
    double fontWeightFactor = 1.0;
    double fontHeightFactor = 1.0;
};

// Reads a "style" object: "align" ("left", "right", "center"; anything else leaves it unset),
// "font-weight-factor", "font-height-factor". Not an object: nimblayout::InvalidType.
ControlStyle parseStyle(const nimbjson::json& value);

// The control type of a "type" name; an unknown name throws nimblayout::InvalidValue naming it.
ControlType parseControlType(const std::string& name);

class Control : public nimblayout::Widget {
  public:
    // Reads the id, anchors, "type" (required), "text", "file" and "style". Not an object:
    // nimblayout::InvalidType; a missing id or type: std::out_of_range.
    static std::shared_ptr<Control> Create(const nimbjson::json& description);

    // Makes the native control in the dialog's window (none for a guide) at (0, 0, 100, 100).
    void createNative(Dialog& dialog);
    // Gives the native control the message font at its DPI, scaled by the dialog and the factors.
    void applyFont(Dialog& dialog);
    // Moves the native control to the computed rectangle and applies the font again.
    void applyGeometry(nimblayout::Layout& layout) override;

    ControlType type = ControlType::guide;
    ControlStyle style;
    std::wstring text;
    std::wstring file;
    std::shared_ptr<nimbwin::WindowBase> native;
};

}  // namespace nimbui
