#pragma once
// One key with its modifier state: the key event a window offers the current view (`onKey`) and
// the key of the shortcut table. `key` is the window system's virtual-key code; `name` (the
// key's name as the configuration writes it) and `primary` (the entry shown as a command's
// shortcut) belong to shortcut entries and stay empty and false in key events.
//
// The order (the shortcut table's) goes by key code, then puts a combination with Alt before
// one without, then the same for Shift, then for Ctrl. Name and primary take no part in it, so
// two entries with the same code and modifiers are one table key.

#include <string>

namespace marqo {

struct KeyCombo {
    int key = 0;
    std::wstring name;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool primary = false;

    bool operator<(const KeyCombo& other) const {
        if (key != other.key) return key < other.key;
        if (alt != other.alt) return alt;
        if (shift != other.shift) return shift;
        if (ctrl != other.ctrl) return ctrl;
        return false;
    }

    // The display text: "shift+ctrl+alt+" (the flags set) before the name as configured.
    std::wstring toString() const {
        std::wstring text = name;
        if (alt) text = L"alt+" + text;
        if (ctrl) text = L"ctrl+" + text;
        if (shift) text = L"shift+" + text;
        return text;
    }
};

}  // namespace marqo
