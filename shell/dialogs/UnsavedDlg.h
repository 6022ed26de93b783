#pragma once
// Asks what to do with a modified document before an action that would close it: save first,
// drop the changes, or cancel. The save prompt shows it with two functions: `save` (true when
// the document is no longer modified afterwards) and the waiting action.
//  - "save-button": close, run save; only when it returned true, run the waiting action;
//  - "drop-button": close, run the waiting action;
//  - "cancel-button" and the close box: close; neither runs.
// Both functions run after the window is gone. A second `show` before the first was answered
// replaces both functions (the first waiting action is lost).
//
// Thread safety: UI thread only.

#include <functional>
#include <memory>
#include <string>

#include "shell/dialogs/DialogBase.h"

namespace marqo {

class UnsavedDlg : public DialogBase {
  public:
    explicit UnsavedDlg(std::shared_ptr<AppContext> context) : DialogBase(std::move(context)) {}

    std::string definitionPath() const override { return "ui/unsaved.json"; }
    void show(const std::shared_ptr<nimbwin::Window>& owner, std::function<bool()> save,
              std::function<void()> continuation);

    void onSave();
    void onDrop();

  protected:
    void onCreate(nimbui::Dialog& created) override;

  private:
    std::function<bool()> save;
    std::function<void()> continuation;
};

}  // namespace marqo
