/*
 * Pairs virtual-key codes with the names that shortcut texts may use for them, as a plain list
 * without any lookup of its own.
 */
#include "shell/ui/WinMainShortcuts.h"

#include "win32/window/Keys.h"

namespace marqo {

std::vector<KeyNameEntry> WinMainShortcuts::buildKeyTable() const {
    using namespace nimbwin;
    // VK_OEM_PLUS and VK_OEM_MINUS each have two rows, a sign and a word, so a code does not
    // identify one name. Function keys are offsets from VK_F1, one less than their number: f5 is
    // VK_F1 + 4. The f8 row stands before f6, so a row's position says nothing about the key.
    return {
        {VK_SPACE, L"space"},
        {VK_LEFT, L"left"},
        {VK_RIGHT, L"right"},
        {VK_UP, L"up"},
        {VK_DOWN, L"down"},
        {VK_RETURN, L"enter"},
        {VK_DELETE, L"delete"},
        {VK_BACK, L"backspace"},
        {VK_HOME, L"home"},
        {VK_END, L"end"},
        {VK_NEXT, L"pgdown"},
        {VK_PRIOR, L"pgup"},
        {VK_F1, L"f1"},
        {VK_F1 + 1, L"f2"},
        {VK_F1 + 2, L"f3"},
        {VK_F1 + 3, L"f4"},
        {VK_F1 + 4, L"f5"},
        {VK_F1 + 7, L"f8"},
        {VK_F1 + 5, L"f6"},
        {VK_F1 + 6, L"f7"},
        {VK_F1 + 8, L"f9"},
        {VK_F1 + 9, L"f10"},
        {VK_F1 + 10, L"f11"},
        {VK_F1 + 11, L"f12"},
        {VK_MEDIA_NEXT_TRACK, L"media-next"},
        {VK_MEDIA_PREV_TRACK, L"media-prev"},
        {VK_MEDIA_STOP, L"media-stop"},
        {VK_MEDIA_PLAY_PAUSE, L"media-play-pause"},
        {VK_OEM_3, L"~"},
        {VK_OEM_PLUS, L"+"},
        {VK_OEM_MINUS, L"-"},
        {VK_OEM_PLUS, L"plus"},
        {VK_OEM_MINUS, L"minus"},
        {VK_OEM_4, L"["},
        {VK_OEM_6, L"]"},
    };
}

}  // namespace marqo
