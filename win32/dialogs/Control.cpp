/*
 * Builds a dialog control from JSON and keeps its native counterpart in step with the layout.
 * Create only parses; createNative needs the dialog's window, and applyGeometry then moves the
 * result and sets its font. A guide takes part in the layout without a native control, so the
 * later steps return early for it.
 */
#include "win32/dialogs/Control.h"

#include <cmath>

#include "foundation/base/TextConversion.h"
#include "foundation/layout/LayoutErrors.h"
#include "win32/dialogs/BitmapLoaders.h"
#include "win32/dialogs/Dialog.h"
#include "win32/window/Bitmap.h"
#include "win32/window/Controls.h"
#include "win32/window/Font.h"
#include "win32/window/Window.h"

namespace nimbui {
namespace {

constexpr nimbwin::DWORD kButtonStyle = 0x50014000;         // child, visible, tab stop, notify
constexpr nimbwin::DWORD kEditStyle = 0x50810000;           // child, visible, border, tab stop
constexpr nimbwin::DWORD kEditMultilineStyle = 0x50A10044;  // + vertical scroll, multi-line, auto scroll
constexpr nimbwin::DWORD kEditReadonlyStyle = 0x50A10844;   // + read-only
constexpr nimbwin::DWORD kStaticLeft = 0x0, kStaticCenter = 0x1, kStaticRight = 0x2;
// A provisional rectangle: applyGeometry moves the control to its real place once the layout has
// computed the edges.
constexpr nimbwin::Rect kFirstRect{0, 0, 100, 100};

}  // namespace

ControlStyle parseStyle(const nimbjson::json& value) {
    if (value.type() != nimbjson::Type::Object) throw nimblayout::InvalidType();
    ControlStyle style;
    // Keys other than these three are ignored, and an absent key leaves its default: no alignment,
    // factors of 1.
    for (const auto& [key, member] : value.asObject()) {
        if (key == "align") {
            const std::string& align = member.asStringRef();
            if (align == "left") style.align = TextAlign::left;
            if (align == "right") style.align = TextAlign::right;
            if (align == "center") style.align = TextAlign::center;
        } else if (key == "font-weight-factor") {
            style.fontWeightFactor = member.asDouble();
        } else if (key == "font-height-factor") {
            style.fontHeightFactor = member.asDouble();
        }
    }
    return style;
}

ControlType parseControlType(const std::string& name) {
    if (name == "guide") return ControlType::guide;
    if (name == "button") return ControlType::button;
    if (name == "edit") return ControlType::edit;
    if (name == "edit-multiline") return ControlType::editMultiline;
    if (name == "edit-multiline-readonly") return ControlType::editMultilineReadonly;
    if (name == "text") return ControlType::text;
    if (name == "image-png") return ControlType::imagePng;
    // A misspelt type would otherwise leave a hole in the dialog that nobody notices.
    throw nimblayout::InvalidValue("control type " + name);
}

std::shared_ptr<Control> Control::Create(const nimbjson::json& description) {
    if (description.type() != nimbjson::Type::Object) throw nimblayout::InvalidType();
    auto control = std::make_shared<Control>();
    control->load(description);
    control->type = parseControlType(description.at("type").asStringRef());
    // These keys are optional. Only the button and text types pass the caption on to their native
    // control, and only the PNG image uses the file.
    for (const auto& [key, value] : description.asObject()) {
        if (key == "text") control->text = value.asWString();
        if (key == "file") control->file = value.asWString();
        if (key == "style") control->style = parseStyle(value);
    }
    return control;
}

void Control::createNative(Dialog& dialog) {
    // The dialog's window becomes the parent, so it has to be created before its controls.
    const std::shared_ptr<nimbwin::Window>& parent = dialog.window;
    switch (type) {
        case ControlType::guide:
            return;
        case ControlType::button:
            native = nimbwin::Button::Create(parent, text, kFirstRect, kButtonStyle);
            break;
        case ControlType::edit:
            native = nimbwin::Edit::Create(parent, kFirstRect, kEditStyle);
            break;
        case ControlType::editMultiline:
            native = nimbwin::Edit::Create(parent, kFirstRect, kEditMultilineStyle);
            break;
        case ControlType::editMultilineReadonly:
            native = nimbwin::Edit::Create(parent, kFirstRect, kEditReadonlyStyle);
            break;
        case ControlType::text: {
            // An unset alignment falls through to left.
            const nimbwin::DWORD align = style.align == TextAlign::right    ? kStaticRight
                                         : style.align == TextAlign::center ? kStaticCenter
                                                                            : kStaticLeft;
            native = nimbwin::StaticText::Create(parent, text, kFirstRect, align);
            break;
        }
        case ControlType::imagePng:
            // The image file is read and decoded here, during creation; later layouts only move
            // the control.
            native = nimbwin::StaticImage::Create(
                parent, loadPngBitmap(std::filesystem::path(marqo::utf8FromWide(file))), kFirstRect, 0);
            break;
    }
}

void Control::applyFont(Dialog& dialog) {
    if (!native) return;
    // Each call starts from the message font, not from the font set last time, so repeated layouts
    // do not multiply the factors again.
    nimbwin::FontDesc font = native->getMessageFont();
    // Brings the height back to 96 DPI before the dialog's scale is applied, so that DPI is not
    // counted twice: -18 at 144 DPI becomes -12. A DPI of zero or less leaves the height as it is
    // and avoids the division.
    const int height96 = font.dpi > 0 ? font.height * 96 / font.dpi : font.height;
    // The height is truncated after each factor, and the order shows in the result: -15 at scale
    // 1.25 gives -18, and a height factor of 1.5 then gives -27, where a single truncation would
    // give -28.
    font.height = static_cast<int>(std::trunc(std::trunc(height96 * dialog.scale) * style.fontHeightFactor));
    font.weight = static_cast<int>(std::trunc(style.fontWeightFactor * font.weight));
    native->setFont(nimbwin::Font::Create(font));
}

void Control::applyGeometry(nimblayout::Layout& layout) {
    if (!native) return;
    // Width and height are truncated from the difference of the edges, not taken between truncated
    // edges: left 10.6 and right 50.5 give x 10 and width 39.
    native->move(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                 static_cast<int>(bottom - top), true);
    // The cast is unchecked, so a control may only be placed in a layout that is a Dialog; its
    // scale is read for the font.
    applyFont(static_cast<Dialog&>(layout));
}

}  // namespace nimbui
