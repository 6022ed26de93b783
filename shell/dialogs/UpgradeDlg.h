#pragma once
// The answer of the update check: a newer version with the choice to go to its download page
// (which opens the page and then ends the program through "Exit", with its save prompt), to
// skip that version for good ("skipUpgradeVersion"), or to cancel; or, when the user asked,
// that no newer version exists (only "cancel-button" is shown then).
//
// Thread safety: UI thread only.

#include <memory>
#include <string>

#include "shell/dialogs/DialogBase.h"

namespace marqo {

class UpgradeDlg : public DialogBase {
  public:
    explicit UpgradeDlg(std::shared_ptr<AppContext> context) : DialogBase(std::move(context)) {}

    std::string definitionPath() const override { return "ui/upgrade.json"; }
    void show(const std::shared_ptr<nimbwin::Window>& owner, bool found, const std::string& version,
              const std::string& url);

    void onGoToSite();
    void onSkip();

  protected:
    void onCreate(nimbui::Dialog& created) override;

  private:
    std::string version;
    std::string url;
    bool found = false;
};

}  // namespace marqo
