/*
 * Turns a parsed JSON description into a modal window in two stages. Create copies sizes, flags
 * and controls into the object; show works out the DPI scale and asks for a window, whose creation
 * callback leads to onWindowCreated. That method installs the message handlers, creates the native
 * controls, runs the caller's onCreate and computes the layout. The typed getters can therefore
 * succeed only once the native controls exist. WM_DESTROY empties the widgets and the window
 * pointer, so a dialog whose window is gone has no controls left to show again.
 */
#include "win32/dialogs/Dialog.h"

#include <cmath>

#include "foundation/base/TextConversion.h"
#include "foundation/layout/LayoutErrors.h"
#include "win32/window/Controls.h"
#include "win32/window/Window.h"

namespace nimbui {

std::shared_ptr<Dialog> Dialog::Create(const nimbjson::json& description,
                                       std::function<void(Dialog&)> onCreate, std::function<void()> onClose) {
    // The constructor is private, which rules out make_shared. The object must be owned by a
    // shared_ptr from the start, because show and onWindowCreated call weak_from_this.
    std::shared_ptr<Dialog> dialog(new Dialog());
    dialog->onCreate = std::move(onCreate);
    dialog->onClose = std::move(onClose);
    // Both sizes are required and count in 96-DPI units here; the first WM_SIZE overwrites them
    // with the client area in pixels.
    dialog->width = description.at("width").asInt();
    dialog->height = description.at("height").asInt();
    if (description.has("resize")) dialog->resize = description.at("resize").asBool();
    if (description.has("maximize")) dialog->maximize = description.at("maximize").asBool();
    if (description.has("minimize")) dialog->minimize = description.at("minimize").asBool();
    if (description.has("windowMenu")) dialog->windowMenu = description.at("windowMenu").asBool();
    if (description.has("title")) dialog->title = description.at("title").asString();
    if (description.has("minWidth")) dialog->minWidth = description.at("minWidth").asInt();
    if (description.has("minHeight")) dialog->minHeight = description.at("minHeight").asInt();
    if (description.has("ctrls")) {
        const nimbjson::json& controls = description.at("ctrls");
        if (controls.type() != nimbjson::Type::Array) throw nimblayout::InvalidType();
        for (const nimbjson::json& element : controls.asArray()) {
            std::shared_ptr<Control> control = Control::Create(element);
            dialog->widgets[control->id] = control;  // a later control of the same id replaces it
        }
    }
    return dialog;
}

void Dialog::show(const std::shared_ptr<nimbwin::Window>& owner) {
    // Stays at 96, a scale of 1.0, when there is no owner or its root is not a Window.
    int dpi = 96;
    if (owner) {
        if (auto top = std::dynamic_pointer_cast<nimbwin::Window>(owner->getRoot())) dpi = top->getDpi();
    }
    // An owner at 144 DPI gives 1.5, so a described width of 401 asks for trunc(601.5) = 601
    // pixels.
    scale = dpi / 96.0;
    // Should the dialog be released before the window exists, the callback finds nothing to lock
    // and does nothing.
    std::weak_ptr<Dialog> weak = weak_from_this();
    nimbwin::Window::CreateModalWindow(owner, static_cast<int>(std::trunc(width * scale)),
                                       static_cast<int>(std::trunc(height * scale)),
                                       [weak](std::shared_ptr<nimbwin::Window> created) {
                                           if (auto self = weak.lock()) self->onWindowCreated(created);
                                       });
}

void Dialog::onWindowCreated(const std::shared_ptr<nimbwin::Window>& created) {
    window = created;
    window->setStyleFlag(nimbwin::WindowStyleFlag::Resize, resize);
    window->setStyleFlag(nimbwin::WindowStyleFlag::Maximize, maximize);
    window->setStyleFlag(nimbwin::WindowStyleFlag::Minimize, minimize);
    window->setStyleFlag(nimbwin::WindowStyleFlag::WindowMenu, windowMenu);
    window->setTextW(marqo::wideFromUtf8(title));
    // Escape works as the close box: the dialog's cancel.
    window->setCloseOnEscape(true);

    // The handlers hold the dialog weakly: the dialog's owner keeps it, the window does not.
    std::weak_ptr<Dialog> weak = weak_from_this();
    window->setMessageHandler(nimbwin::WM_SIZE, [weak](nimbwin::UINT, nimbwin::WPARAM, nimbwin::LPARAM l) {
        if (auto self = weak.lock()) {
            // WM_SIZE packs the client width in the low word and the height in the high word:
            // 0x012C0190 means 400 by 300 pixels.
            self->width = nimbwin::loWord(static_cast<uintptr_t>(l));
            self->height = nimbwin::hiWord(static_cast<uintptr_t>(l));
            self->compute();
        }
        return nimbwin::LRESULT(0);
    });
    window->setMessageHandler(nimbwin::WM_CLOSE, [weak](nimbwin::UINT, nimbwin::WPARAM, nimbwin::LPARAM) {
        if (auto self = weak.lock()) {
            // With onClose set, nothing here destroys the window: the callback decides, and has to
            // call close() to end the dialog. The locked self keeps the object alive even if the
            // callback drops the owner's last reference.
            if (self->onClose) {
                self->onClose();
            } else if (self->window) {
                self->window->destroy();
            }
        }
        return nimbwin::LRESULT(0);
    });
    window->setMessageHandler(nimbwin::WM_DESTROY, [weak](nimbwin::UINT, nimbwin::WPARAM, nimbwin::LPARAM) {
        if (auto self = weak.lock()) {
            self->widgets.clear();
            // From here on close() and applyMinimumSize do nothing, since both test the window
            // pointer first.
            self->window.reset();
        }
        return nimbwin::LRESULT(0);
    });
    window->setonDpiChanged([weak](int dpi, const nimbwin::Rect& suggested) {
        if (auto self = weak.lock()) {
            // The scale changes before the resize, so that a layout run triggered by the resulting
            // WM_SIZE already sees the new value.
            self->scale = dpi / 96.0;
            if (self->window) self->window->setRect(suggested, true);
            self->applyMinimumSize();
        }
        return nimbwin::LRESULT(0);
    });

    if (auto owner = std::dynamic_pointer_cast<nimbwin::Window>(window->parent.lock())) {
        window->setSmallIcon(owner->getSmallIcon());
        window->setBigIcon(owner->getBigIcon());
    }
    applyMinimumSize();

    // Ascending id order: the creation order is also the tab order.
    for (auto& [id, widget] : widgets) {
        if (auto control = std::dynamic_pointer_cast<Control>(widget)) {
            control->createNative(*this);
            control->applyFont(*this);
        }
    }
    // Runs after the native controls exist, so the callback can use getButton and the other
    // getters, and before compute, so that the layout pass takes in what it changed.
    if (onCreate) onCreate(*this);
    compute();
}

// Converts the described minimums to pixels at the current scale: 300 at 1.5 becomes 450. It has
// to run again after each DPI change, as the window holds pixel values. A minimum left out of the
// description is not set at all.
void Dialog::applyMinimumSize() {
    if (!window) return;
    if (minWidth) window->setMinWidth(static_cast<int>(std::trunc(*minWidth * scale)));
    if (minHeight) window->setMinHeight(static_cast<int>(std::trunc(*minHeight * scale)));
}

// Goes straight to destroy and does not consult onClose, so onClose itself may call it.
void Dialog::close() {
    if (window) window->destroy();
}

std::shared_ptr<Control> Dialog::getControl(const std::string& id) const {
    return std::dynamic_pointer_cast<Control>(find(id));
}

namespace {

// Finds the control and narrows its native window to the requested kind. A control of another
// kind, or one without a native window yet, casts to null and throws just as a missing one does:
// getEdit("ok") on a button reports "Edit: ok". Callers thus never receive an empty pointer.
template <typename Native>
std::shared_ptr<Native> nativeOf(const Dialog& dialog, const std::string& id, const char* kind) {
    std::shared_ptr<Control> control = dialog.getControl(id);
    std::shared_ptr<Native> native = control ? std::dynamic_pointer_cast<Native>(control->native) : nullptr;
    if (!native) throw nimblayout::ObjectNotFound(std::string(kind) + ": " + id);
    return native;
}

}  // namespace

std::shared_ptr<nimbwin::Button> Dialog::getButton(const std::string& id) const {
    return nativeOf<nimbwin::Button>(*this, id, "Button");
}

std::shared_ptr<nimbwin::Edit> Dialog::getEdit(const std::string& id) const {
    return nativeOf<nimbwin::Edit>(*this, id, "Edit");
}

std::shared_ptr<nimbwin::StaticText> Dialog::getStaticText(const std::string& id) const {
    return nativeOf<nimbwin::StaticText>(*this, id, "StaticText");
}

}  // namespace nimbui
