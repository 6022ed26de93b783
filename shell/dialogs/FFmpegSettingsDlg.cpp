/*
 * Edits two ffmpeg settings and runs the program search on a worker. Each showing has a number in
 * the shared state; a search takes it along when it starts, and its result is used on the UI
 * thread only if the number still matches. The stop flag merely ends a search early, while the
 * number decides whether a result counts.
 */
#include "shell/dialogs/FFmpegSettingsDlg.h"

#include <cstdlib>

#include "app/context/AppContext.h"
#include "foundation/base/TextConversion.h"
#include "shell/dialogs/FFmpegSearch.h"
#include "win32/dialogs/Dialog.h"
#include "win32/window/Controls.h"
#include "win32/window/Window.h"

namespace marqo {

void FFmpegSettingsDlg::show(const std::shared_ptr<nimbwin::Window>& owner) {
    DialogBase::show(owner);
    // `close` leaves the flag raised, and a later search would end before its first directory. An
    // older task that sees it lowered may run on, but its number no longer matches.
    search->stop = false;
}

void FFmpegSettingsDlg::onCreate(nimbui::Dialog& created) {
    auto pathEdit = created.getEdit("edit-path");
    pathEdit->setText(context->config.getText("ffmpeg/path", ""));
    created.getEdit("edit-parameters")->setText(context->config.getText("ffmpeg/args", ""));
    {
        std::lock_guard lock(search->lock);
        // Raised here as well as in `close`, because the base `show` closes an earlier dialog
        // without calling the virtual `close`.
        ++search->showing;
        search->path = pathEdit;
    }
    created.getButton("button-ok")->setOnClick([this] { onOk(); });
    created.getButton("button-cancel")->setOnClick([this] { close(); });
    created.getButton("button-search")->setOnClick([this] { onSearch(); });
    created.getButton("button-reset-parameters")->setOnClick([this] { onResetParameters(); });
}

// Can run more than once, also from the destructor: a further call just raises the number again
// and finds no dialog.
void FFmpegSettingsDlg::close() {
    search->stop = true;
    {
        std::lock_guard lock(search->lock);
        ++search->showing;
        search->path.reset();
    }
    DialogBase::close();
}

void FFmpegSettingsDlg::onOk() {
    if (!dialog) return;
    const std::string path = dialog->getEdit("edit-path")->getText();
    const std::string args = dialog->getEdit("edit-parameters")->getText();
    // Both placeholders may stand anywhere and in either order; if one is missing, neither setting
    // is written.
    if (args.find("${input}") != std::string::npos && args.find("${output}") != std::string::npos) {
        context->config.setText("ffmpeg/path", path);
        context->config.setText("ffmpeg/args", args);
        close();
        return;
    }
    dialog->window->messageBox(context->texts.getText(L"d_error_ffmpeg_missing_output_input"),
                               context->texts.getText(L"d_error"), nimbwin::MB_ICONERROR | nimbwin::MB_OK);
}

void FFmpegSettingsDlg::onResetParameters() {
    if (dialog) dialog->getEdit("edit-parameters")->setText(context->config.getDefaultText("ffmpeg/args"));
}

void FFmpegSettingsDlg::onSearch() {
    uint64_t showing = 0;
    {
        std::lock_guard lock(search->lock);
        showing = search->showing;
    }
    const char* pathVariable = std::getenv("PATH");
    nimbtask::Scheduler* scheduler = &context->scheduler;
    // The scheduler outlives every task it runs, so the task may post through it.
    scheduler->post(
        [scheduler, shared = search, showing, pathValue = std::string(pathVariable ? pathVariable : "")] {
            if (auto found = findFFmpeg(pathValue, shared->stop))
                ffmpegFound(*scheduler, shared, showing, *found);
        },
        0);
}

void FFmpegSettingsDlg::ffmpegFound(nimbtask::Scheduler& scheduler, const std::shared_ptr<Search>& search,
                                    uint64_t showing, const std::filesystem::path& path) {
    scheduler.runOrPost(0, [search, showing, path] {
        std::shared_ptr<nimbwin::Edit> edit;
        {
            std::lock_guard lock(search->lock);
            // A search started in showing 3 finds 4 after a close and gives up its path.
            if (search->showing != showing) return;
            edit = search->path.lock();
        }
        // The lock is released by now, so it is not held while the control changes its text.
        if (edit) edit->setText(path.string());
    });
}

}  // namespace marqo
