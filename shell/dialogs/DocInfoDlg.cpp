/*
 * Fills eleven edits from a document's song information and hands the edited texts back through a
 * callback. One table pairs each edit with its field, so filling and reading walk the same list
 * and cannot drift apart. Line breaks are converted on the way in and again on the way out.
 */
#include "shell/dialogs/DocInfoDlg.h"

#include <array>
#include <utility>

#include "win32/dialogs/Dialog.h"
#include "win32/window/Controls.h"

namespace marqo {

namespace {

// The edits and the fields they show.
const std::array<std::pair<const char*, std::string DocInfo::*>, 11> kFields{{
    {"edit-title", &DocInfo::title},
    {"edit-subtitle", &DocInfo::subtitle},
    {"edit-artist", &DocInfo::artist},
    {"edit-album", &DocInfo::album},
    {"edit-words", &DocInfo::words},
    {"edit-music", &DocInfo::music},
    {"edit-wordsandmusic", &DocInfo::wordsAndMusic},
    {"edit-copyright", &DocInfo::copyright},
    {"edit-tabbedby", &DocInfo::tabber},
    {"edit-instructions", &DocInfo::instructions},
    {"edit-notices", &DocInfo::notices},
}};

}  // namespace

// Drops a CR only when an LF follows: "a\r\nb" becomes "a\nb", while a lone CR, also one at the
// very end, is kept.
std::string DocInfoDlg::toEditText(const std::string& stored) {
    std::string out;
    out.reserve(stored.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        if (stored[i] == '\r' && i + 1 < stored.size() && stored[i + 1] == '\n') continue;
        out += stored[i];
    }
    return out;
}

// Looks back in the input, not in the output: "\n\n" becomes "\r\n\r\n", and "a\r\nb" stays as it
// is, so no CR is doubled.
std::string DocInfoDlg::fromEditText(const std::string& edited) {
    std::string out;
    out.reserve(edited.size());
    for (size_t i = 0; i < edited.size(); ++i) {
        if (edited[i] == '\n' && (i == 0 || edited[i - 1] != '\r')) out += '\r';
        out += edited[i];
    }
    return out;
}

void DocInfoDlg::show(const std::shared_ptr<nimbwin::Window>& owner, const DocInfo& current,
                      std::function<void(const DocInfo&)> callback) {
    // Stored first, because `onCreate` reads `info` while the base class builds the dialog.
    info = current;
    onOkCallback = std::move(callback);
    DialogBase::show(owner);
}

void DocInfoDlg::onCreate(nimbui::Dialog& created) {
    for (const auto& [id, field] : kFields) created.getEdit(id)->setText(toEditText(info.*field));
    created.getButton("button-ok")->setOnClick([this] { onOk(); });
    created.getButton("button-cancel")->setOnClick([this] { close(); });
}

void DocInfoDlg::onOk() {
    if (!dialog) return;
    // Starts from a default DocInfo, so what is handed on comes from the edits and not from
    // `info`.
    DocInfo edited;
    edited.isSet = true;
    for (const auto& [id, field] : kFields) edited.*field = fromEditText(dialog->getEdit(id)->getText());
    // A copy: the callback may show this dialog again.
    const std::function<void(const DocInfo&)> callback = onOkCallback;
    if (callback) callback(edited);
    close();
}

}  // namespace marqo
