#pragma once
// The shortcut table over the window layer's virtual-key codes: the key names a configuration
// may use. Codes of other keys are written as the one character whose code they are.

#include <vector>

#include "shell/ui/MainShortcuts.h"

namespace marqo {

class WinMainShortcuts : public MainShortcuts {
  public:
    // Built anew on each call.
    std::vector<KeyNameEntry> buildKeyTable() const override;
};

}  // namespace marqo
