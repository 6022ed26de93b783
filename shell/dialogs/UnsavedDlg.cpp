/*
 * Keeps a save function and a waiting action while the user chooses, then runs what the clicked
 * button calls for once the window is closed.
 */
#include "shell/dialogs/UnsavedDlg.h"

#include "win32/dialogs/Dialog.h"
#include "win32/window/Controls.h"

namespace marqo {

void UnsavedDlg::show(const std::shared_ptr<nimbwin::Window>& owner, std::function<bool()> saveFunction,
                      std::function<void()> then) {
    save = std::move(saveFunction);
    continuation = std::move(then);
    DialogBase::show(owner);
}

void UnsavedDlg::onCreate(nimbui::Dialog& created) {
    created.getButton("save-button")->setOnClick([this] { onSave(); });
    created.getButton("cancel-button")->setOnClick([this] { close(); });
    created.getButton("drop-button")->setOnClick([this] { onDrop(); });
}

void UnsavedDlg::onSave() {
    close();
    // Copies: the functions may show this dialog again, which replaces them.
    const std::function<bool()> saveNow = save;
    const std::function<void()> then = continuation;
    // A missing save function counts as not saved, so the waiting action does not run.
    const bool saved = saveNow ? saveNow() : false;
    if (saved && then) then();
}

void UnsavedDlg::onDrop() {
    close();
    // A local copy stays valid while it runs, even if the action shows this dialog again and
    // replaces the member.
    const std::function<void()> then = continuation;
    if (then) then();
}

}  // namespace marqo
