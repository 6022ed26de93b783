#pragma once
// A fixed gap between toolbar controls. It has no window and only takes space: the configured
// width ("mainToolbar/separatorSize") as it stands when made, scaled only after a DPI change.
//
// Thread safety: UI thread only.

#include "shell/ui/ToolbarCtrl.h"

namespace marqo {

class ToolbarSeparator final : public ToolbarCtrl {
  public:
    explicit ToolbarSeparator(std::shared_ptr<AppContext> appContext);

    int width() override { return separatorWidth; }
    void moveTo(int, int) override {}
    void resize(int dpi) override;

  private:
    int separatorWidth = 0;
};

}  // namespace marqo
