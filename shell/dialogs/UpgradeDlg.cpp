/*
 * Reports the result of an update check and offers to open the site, skip the version or cancel.
 * `show` stores the result first, because the base class then calls `onCreate`, which picks the
 * message and the visible buttons from it. The handlers later use the same stored address and
 * version.
 */
#include "shell/dialogs/UpgradeDlg.h"

#include "app/commands/DialogCommands.h"
#include "app/context/AppContext.h"
#include "app/context/GlobalApplication.h"
#include "app/core/Application.h"
#include "foundation/base/ProductStrings.h"
#include "foundation/base/TextConversion.h"
#include "win32/dialogs/Dialog.h"
#include "win32/window/Controls.h"

namespace marqo {

void UpgradeDlg::show(const std::shared_ptr<nimbwin::Window>& owner, bool isNewer,
                      const std::string& newVersion, const std::string& address) {
    found = isNewer;
    version = newVersion;
    url = address;
    DialogBase::show(owner);
}

void UpgradeDlg::onCreate(nimbui::Dialog& created) {
    // Both messages receive the same two values in the same order: the reported version, then the
    // running one.
    const std::wstring message =
        context->texts.getText(found ? L"d_update_found_message" : L"d_no_update_found_message",
                               {wideFromUtf8(version), wideFromUtf8(getVersionString())});
    created.getStaticText("message-text")->setTextW(message);
    created.getButton("upgrade-button")->setOnClick([this] { onGoToSite(); });
    created.getButton("cancel-button")->setOnClick([this] { close(); });
    created.getButton("skip-button")->setOnClick([this] { onSkip(); });
    // Without an update, of the three buttons only "cancel-button" is left, so neither handler
    // below can be clicked.
    for (const char* id : {"upgrade-button", "skip-button"}) {
        auto button = created.getButton(id);
        if (found) {
            button->show();
        } else {
            button->hide();
        }
    }
}

void UpgradeDlg::onGoToSite() {
    if (Application* app = globalApplication()) app->openUrl(url);
    // The window is closed before the exit is queued, and the queued function captures nothing of
    // this dialog.
    close();
    // "Exit" runs from the UI queue, after this click: it may show the save prompt.
    context->scheduler.postTo(
        0, [] { CmdExit::run(globalApplication()); }, 2);
}

void UpgradeDlg::onSkip() {
    // Stores the reported version, not a general opt-out.
    context->config.setString("skipUpgradeVersion", version);
    close();
}

}  // namespace marqo
