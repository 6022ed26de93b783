/*
 * Builds a dialog from its JSON description and holds it until it is closed. `show` drops an
 * earlier dialog, parses the asset and hands creation two callbacks: one translates the texts and
 * then runs the concrete `onCreate`, the other leads to the virtual `close`. A derived class can
 * therefore add its own cleanup to `close`.
 */
#include "shell/dialogs/DialogBase.h"

#include "app/context/AppContext.h"
#include "foundation/base/TextConversion.h"
#include "foundation/json/Parser.h"
#include "win32/dialogs/Dialog.h"
#include "win32/window/Window.h"

namespace marqo {

DialogBase::DialogBase(std::shared_ptr<AppContext> context) : context(std::move(context)) {}

DialogBase::~DialogBase() {
    // A virtual call made here would no longer reach a derived `close`, so the dialog is closed
    // directly.
    if (dialog) dialog->close();
}

bool DialogBase::isShown() const {
    return dialog && dialog->window;
}

void DialogBase::show(const std::shared_ptr<nimbwin::Window>& owner) {
    if (dialog) {
        dialog->close();
        dialog.reset();
    }
    const std::string text = context->assets->open(wideFromUtf8(definitionPath()))->readAll();
    const nimbjson::json description = nimbjson::Parser(text).parse();
    auto created = nimbui::Dialog::Create(
        description,
        [this](nimbui::Dialog& made) {
            translateTexts(made);
            onCreate(made);
        },
        [this] { close(); });
    // Empty while Create runs, so `onCreate` works on its argument; set before the window shows,
    // so handlers find it.
    dialog = created;
    created->show(owner);
}

void DialogBase::close() {
    // The member is emptied before the window goes, so a nested call ends here.
    if (!dialog) return;
    // Kept alive until the window is gone: its destruction still reaches the dialog object.
    std::shared_ptr<nimbui::Dialog> closing = std::move(dialog);
    dialog.reset();
    closing->close();
}

void DialogBase::translateTexts(nimbui::Dialog& created) {
    auto translate = [this](nimbwin::WindowBase& window) {
        const std::wstring key = window.getTextW();
        if (!key.empty()) window.setTextW(context->texts.getText(key));
    };
    if (created.window) translate(*created.window);
    for (const auto& [id, widget] : created.widgets) {
        auto control = std::dynamic_pointer_cast<nimbui::Control>(widget);
        if (control && control->native) translate(*control->native);
    }
}

}  // namespace marqo
