/*
 * Polls a running converter from a window timer and appends its new output to a log edit.
 */
#include "shell/dialogs/FFmpegProgressDlg.h"

#include "audio/AudioConverter.h"
#include "win32/dialogs/Dialog.h"
#include "win32/window/Controls.h"
#include "win32/window/Window.h"

namespace marqo {

void FFmpegProgressDlg::show(const std::shared_ptr<nimbwin::Window>& owner,
                             std::shared_ptr<AudioConverter> running) {
    DialogBase::show(owner);
    converter = std::move(running);
    // Back to byte 0, so the log of the fresh window receives the output from its beginning.
    feed.reset();
    if (dialog && dialog->window) dialog->window->setTimer(10, [this] { tick(); });
}

void FFmpegProgressDlg::onCreate(nimbui::Dialog& created) {
    created.getButton("button-ok")->setOnClick([this] { close(); });
}

void FFmpegProgressDlg::tick() {
    if (!dialog || !converter) return;
    const std::wstring fresh = feed.take(converter->getProgressText());
    // Without new text the edit is not touched, so its scroll position stays put between outputs.
    if (fresh.empty()) return;
    auto log = dialog->getEdit("log");
    log->appendText(fresh);
    log->scrollCaret();
}

}  // namespace marqo
