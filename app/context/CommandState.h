#pragma once
// What a command reports for one line, queried by the menu and the toolbar to show their items.

#include <optional>
#include <string>

struct CommandState {
    bool enabled = false;
    bool checked = false;  // a check mark (the current view, the selected language)
    int value = 0;         // an integer state for buttons; 1 while an on/off command is on
    bool visible = true;
    std::optional<std::string> caption;  // UTF-8, replaces the item's configured caption
};

namespace marqo {
using ::CommandState;
}  // namespace marqo
