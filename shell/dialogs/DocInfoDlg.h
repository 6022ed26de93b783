#pragma once
// Edits the song information of the open document. OK hands the eleven texts, with the
// presence flag set, to the callback (one undoable change there); cancel and the close box call
// nothing.
//
// Line breaks: documents keep CR LF between lines (as written on Windows) while GTK's edits
// work with LF alone, so filling turns CR LF into LF and OK turns every LF back into CR LF; a
// document edited on either system keeps the same bytes.
//
// Thread safety: UI thread only.

#include <functional>
#include <memory>
#include <string>

#include "document/model/DocInfo.h"
#include "shell/dialogs/DialogBase.h"

namespace marqo {

class DocInfoDlg : public DialogBase {
  public:
    explicit DocInfoDlg(std::shared_ptr<AppContext> context) : DialogBase(std::move(context)) {}

    std::string definitionPath() const override { return "ui/DocInfo.json"; }
    void show(const std::shared_ptr<nimbwin::Window>& owner, const DocInfo& current,
              std::function<void(const DocInfo&)> onOkCallback);
    void onOk();

    // CR LF to LF, for an edit.
    static std::string toEditText(const std::string& stored);
    // Every LF not already after a CR becomes CR LF, for the document.
    static std::string fromEditText(const std::string& edited);

  protected:
    void onCreate(nimbui::Dialog& created) override;

  private:
    DocInfo info;
    std::function<void(const DocInfo&)> onOkCallback;
};

}  // namespace marqo
