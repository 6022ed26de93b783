#pragma once
// The common base of the shell's dialogs. Each dialog object only remembers the asset path of
// its description until it is shown; `show` reads the description, builds the dialog window
// modal to its owner, replaces the texts of the title, the buttons and the text controls by the
// localised texts they name (a word that names no text stays as written; edits stay empty) and
// lets the concrete dialog wire its controls in `onCreate`. The window's close box and Escape
// run the virtual `close`, so both behave as the dialog's cancel button.
//
// A missing description, bad JSON or a bad description leaves `show` as that exception; the
// earlier window is closed already and no new one exists.
//
// Thread safety: UI thread only. Worker tasks a concrete dialog starts come back through the UI
// queue and must not hold the dialog object itself (see AboutDlg, FFmpegSettingsDlg).

#include <memory>
#include <string>

namespace nimbui {
class Dialog;
}
namespace nimbwin {
class Window;
}

namespace marqo {

struct AppContext;

class DialogBase {
  public:
    explicit DialogBase(std::shared_ptr<AppContext> context);
    // Destroys a window still open, so no control outlives the handlers bound to this object.
    virtual ~DialogBase();

    DialogBase(const DialogBase&) = delete;
    DialogBase& operator=(const DialogBase&) = delete;

    // The description's path in the asset folder ("ui/<name>.json").
    virtual std::string definitionPath() const = 0;
    // Closes a window still shown, then builds and shows a fresh one owned by `owner`.
    void show(const std::shared_ptr<nimbwin::Window>& owner);
    // Destroys the window (the owner is enabled again) and releases the dialog object.
    virtual void close();

    // The dialog while it is shown; empty otherwise.
    const std::shared_ptr<nimbui::Dialog>& getDialog() const { return dialog; }
    bool isShown() const;

  protected:
    // Wires the controls of a freshly created dialog (its texts are translated already).
    virtual void onCreate(nimbui::Dialog& created) = 0;

    std::shared_ptr<AppContext> context;
    std::shared_ptr<nimbui::Dialog> dialog;

  private:
    void translateTexts(nimbui::Dialog& created);
};

}  // namespace marqo
