/*
 * Translates GDK key values into Windows virtual-key codes and answers whether a modifier is held.
 * A key event first goes through the keyboard layout to find what the key gives without modifiers,
 * and that value is looked up by range for letters, digits and function keys or else in a table.
 * The event's own value is the fallback. A code of 0 means that the key has no counterpart. The
 * modifier query is separate: it reads the state of the current event or, failing that, of the
 * pointer device.
 */
#include "win32/window/Keys.h"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

namespace nimbwin {
namespace {

// Pairs one GDK key value with its virtual key. Several values may share a code, as left and right
// Shift do; the table is searched from the top and the first match counts.
struct KeyEntry {
    unsigned keyval;
    int virtualKey;
};

// Keys whose code is not a letter, digit, F-key or keypad digit.
constexpr KeyEntry kKeys[] = {
    {GDK_KEY_BackSpace, VK_BACK},
    {GDK_KEY_Tab, VK_TAB},
    {GDK_KEY_ISO_Left_Tab, VK_TAB},
    {GDK_KEY_Clear, VK_CLEAR},
    {GDK_KEY_Return, VK_RETURN},
    {GDK_KEY_Shift_L, VK_SHIFT},
    {GDK_KEY_Shift_R, VK_SHIFT},
    {GDK_KEY_Control_L, VK_CONTROL},
    {GDK_KEY_Control_R, VK_CONTROL},
    {GDK_KEY_Alt_L, VK_MENU},
    {GDK_KEY_Alt_R, VK_MENU},
    {GDK_KEY_ISO_Level3_Shift, VK_MENU},
    {GDK_KEY_Pause, VK_PAUSE},
    {GDK_KEY_Caps_Lock, VK_CAPITAL},
    {GDK_KEY_Escape, VK_ESCAPE},
    {GDK_KEY_space, VK_SPACE},
    {GDK_KEY_Page_Up, VK_PRIOR},
    {GDK_KEY_Page_Down, VK_NEXT},
    {GDK_KEY_End, VK_END},
    {GDK_KEY_Home, VK_HOME},
    {GDK_KEY_Left, VK_LEFT},
    {GDK_KEY_Up, VK_UP},
    {GDK_KEY_Right, VK_RIGHT},
    {GDK_KEY_Down, VK_DOWN},
    {GDK_KEY_Print, VK_SNAPSHOT},
    {GDK_KEY_Insert, VK_INSERT},
    {GDK_KEY_Delete, VK_DELETE},
    {GDK_KEY_Help, VK_HELP},
    {GDK_KEY_Super_L, VK_LWIN},
    {GDK_KEY_Super_R, VK_RWIN},
    {GDK_KEY_Menu, VK_APPS},
    // Keypad: the digits with Num Lock on, the navigation keys with it off.
    {GDK_KEY_KP_Multiply, VK_MULTIPLY},
    {GDK_KEY_KP_Add, VK_ADD},
    {GDK_KEY_KP_Separator, VK_SEPARATOR},
    {GDK_KEY_KP_Subtract, VK_SUBTRACT},
    {GDK_KEY_KP_Decimal, VK_DECIMAL},
    {GDK_KEY_KP_Divide, VK_DIVIDE},
    {GDK_KEY_KP_Enter, VK_RETURN},
    {GDK_KEY_KP_Space, VK_SPACE},
    {GDK_KEY_KP_Tab, VK_TAB},
    {GDK_KEY_KP_Home, VK_HOME},
    {GDK_KEY_KP_Left, VK_LEFT},
    {GDK_KEY_KP_Up, VK_UP},
    {GDK_KEY_KP_Right, VK_RIGHT},
    {GDK_KEY_KP_Down, VK_DOWN},
    {GDK_KEY_KP_Page_Up, VK_PRIOR},
    {GDK_KEY_KP_Page_Down, VK_NEXT},
    {GDK_KEY_KP_End, VK_END},
    {GDK_KEY_KP_Begin, VK_CLEAR},
    {GDK_KEY_KP_Insert, VK_INSERT},
    {GDK_KEY_KP_Delete, VK_DELETE},
    {GDK_KEY_Num_Lock, VK_NUMLOCK},
    {GDK_KEY_Scroll_Lock, VK_SCROLL},
    // Browser and media keys.
    {GDK_KEY_Back, VK_BROWSER_BACK},
    {GDK_KEY_Forward, VK_BROWSER_FORWARD},
    {GDK_KEY_Refresh, VK_BROWSER_REFRESH},
    {GDK_KEY_Stop, VK_BROWSER_STOP},
    {GDK_KEY_Search, VK_BROWSER_SEARCH},
    {GDK_KEY_Favorites, VK_BROWSER_FAVORITES},
    {GDK_KEY_HomePage, VK_BROWSER_HOME},
    {GDK_KEY_AudioMute, VK_VOLUME_MUTE},
    {GDK_KEY_AudioLowerVolume, VK_VOLUME_DOWN},
    {GDK_KEY_AudioRaiseVolume, VK_VOLUME_UP},
    {GDK_KEY_AudioNext, VK_MEDIA_NEXT_TRACK},
    {GDK_KEY_AudioPrev, VK_MEDIA_PREV_TRACK},
    {GDK_KEY_AudioStop, VK_MEDIA_STOP},
    {GDK_KEY_AudioPlay, VK_MEDIA_PLAY_PAUSE},
    {GDK_KEY_AudioPause, VK_MEDIA_PLAY_PAUSE},
    // Punctuation keys, by both of the symbols a US layout puts on them.
    {GDK_KEY_semicolon, VK_OEM_1},
    {GDK_KEY_colon, VK_OEM_1},
    {GDK_KEY_equal, VK_OEM_PLUS},
    {GDK_KEY_plus, VK_OEM_PLUS},
    {GDK_KEY_comma, VK_OEM_COMMA},
    {GDK_KEY_less, VK_OEM_COMMA},
    {GDK_KEY_minus, VK_OEM_MINUS},
    {GDK_KEY_underscore, VK_OEM_MINUS},
    {GDK_KEY_period, VK_OEM_PERIOD},
    {GDK_KEY_greater, VK_OEM_PERIOD},
    {GDK_KEY_slash, VK_OEM_2},
    {GDK_KEY_question, VK_OEM_2},
    {GDK_KEY_grave, VK_OEM_3},
    {GDK_KEY_asciitilde, VK_OEM_3},
    {GDK_KEY_dead_grave, VK_OEM_3},
    {GDK_KEY_dead_tilde, VK_OEM_3},
    {GDK_KEY_bracketleft, VK_OEM_4},
    {GDK_KEY_braceleft, VK_OEM_4},
    {GDK_KEY_backslash, VK_OEM_5},
    {GDK_KEY_bar, VK_OEM_5},
    {GDK_KEY_bracketright, VK_OEM_6},
    {GDK_KEY_braceright, VK_OEM_6},
    {GDK_KEY_apostrophe, VK_OEM_7},
    {GDK_KEY_quotedbl, VK_OEM_7},
    // The shifted digits of a US layout.
    {GDK_KEY_parenright, '0'},
    {GDK_KEY_exclam, '1'},
    {GDK_KEY_at, '2'},
    {GDK_KEY_numbersign, '3'},
    {GDK_KEY_dollar, '4'},
    {GDK_KEY_percent, '5'},
    {GDK_KEY_asciicircum, '6'},
    {GDK_KEY_ampersand, '7'},
    {GDK_KEY_asterisk, '8'},
    {GDK_KEY_parenleft, '9'},
};

}  // namespace

// Letters and digits have their ASCII capitals and digits as virtual keys, so both "q" and "Q"
// give 'A' + 16 = 'Q'. Each range runs without gaps in both numberings, which lets an offset do
// the work: keypad 5 gives VK_NUMPAD0 + 5. Keys outside the ranges are left to the table, and 0 is
// returned when it has no entry either.
int virtualKeyFromKeyval(unsigned keyval) {
    if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return static_cast<int>('A' + (keyval - GDK_KEY_a));
    if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return static_cast<int>('A' + (keyval - GDK_KEY_A));
    if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return static_cast<int>('0' + (keyval - GDK_KEY_0));
    if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9)
        return VK_NUMPAD0 + static_cast<int>(keyval - GDK_KEY_KP_0);
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F24) return VK_F1 + static_cast<int>(keyval - GDK_KEY_F1);
    for (const KeyEntry& entry : kKeys) {
        if (entry.keyval == keyval) return entry.virtualKey;
    }
    return 0;
}

// Virtual keys name the key, not the character typed. On a German layout Shift+7 types "/", which
// the table alone would turn into VK_OEM_2; asking for the key without modifiers gives "7", and so
// '7'.
int virtualKeyFromEvent(const GdkEventKey* event) {
    if (event == nullptr) return 0;
    // Keypad keys keep their own value: the unshifted one would lose Num Lock's choice.
    const bool keypad = event->keyval >= GDK_KEY_KP_Space && event->keyval <= GDK_KEY_KP_9;
    if (!keypad && event->window != nullptr) {
        GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(event->window));
        guint unshifted = 0;
        // Modifiers are passed as 0, but the event's group is kept so that the key is read in the
        // layout that was active when it was pressed.
        if (gdk_keymap_translate_keyboard_state(keymap, event->hardware_keycode,
                                                static_cast<GdkModifierType>(0), event->group, &unshifted,
                                                nullptr, nullptr, nullptr)) {
            int key = virtualKeyFromKeyval(unshifted);
            // A zero falls through to the event's own value. On a French layout the unshifted "é"
            // has no code, but with Shift the same key types "2", which does.
            if (key != 0) return key;
        }
    }
    return virtualKeyFromKeyval(event->keyval);
}

// Answers for Shift, Control and Alt only, since GDK's state mask carries modifiers and mouse
// buttons but no ordinary keys. Any other virtual key gives false, whether it is held or not.
bool isKeyDown(int virtualKey) {
    guint mask = 0;
    switch (virtualKey) {
        case VK_SHIFT:
            mask = GDK_SHIFT_MASK;
            break;
        case VK_CONTROL:
            mask = GDK_CONTROL_MASK;
            break;
        case VK_MENU:
            // Alt is conventionally the first X modifier, Mod1.
            mask = GDK_MOD1_MASK;
            break;
        default:
            return false;
    }
    GdkModifierType state{};
    // The state stored in the event being handled is preferred: it tells what was held when the
    // event happened, even if the key has been let go since. Outside an event, or in one that
    // carries no state, the device is asked for the present state.
    if (!gtk_get_current_event_state(&state)) {
        GdkDisplay* display = gdk_display_get_default();
        if (display == nullptr) return false;
        GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
        if (pointer == nullptr) return false;
        // Only the modifier mask is wanted, so both coordinates are passed as null; the root
        // window serves because the pointer may be over no window of the program.
        gdk_window_get_device_position(gdk_get_default_root_window(), pointer, nullptr, nullptr, &state);
    }
    return (state & mask) != 0;
}

}  // namespace nimbwin
