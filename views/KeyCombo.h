#pragma once
// One key with its modifier state: the key event a window offers the current view (`onKey`) and
// the key of the shortcut table. `key` is the window system's virtual-key code; `name` (the
// key's name as the configuration writes it) and `primary` (the entry shown as a command's
// shortcut) belong to shortcut entries and stay empty and false in key events.

#include <string>

namespace marqo {

struct KeyCombo {
    int key = 0;
    std::wstring name;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool primary = false;
};

}  // namespace marqo
