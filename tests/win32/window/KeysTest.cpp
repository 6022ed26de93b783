/*
 * Pins down the translation from GDK key values to Windows virtual key codes, both for a table of
 * single values and for a missing event.
 */
#include "win32/window/Keys.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

namespace nimbwin {
namespace {

TEST(KeyTable, KeyvalsToVirtualKeys) {
    struct Case {
        unsigned keyval;
        int expected;
    };
    // A virtual key names a key, not a character, so shifted and unshifted symbols share one code:
    // both cases of a letter give the capital, '(' gives '9' and '!' gives '1' as on a US
    // keyboard. F24 is VK_F1 + 23, which is 0x70 + 0x17 = 0x87. A character with no entry, such as
    // é, gives 0.
    const Case cases[] = {
        {GDK_KEY_a, 'A'},
        {GDK_KEY_Z, 'Z'},
        {GDK_KEY_0, '0'},
        {GDK_KEY_parenleft, '9'},
        {GDK_KEY_KP_0, VK_NUMPAD0},
        {GDK_KEY_KP_9, VK_NUMPAD0 + 9},
        {GDK_KEY_KP_Add, VK_ADD},
        {GDK_KEY_KP_Enter, VK_RETURN},
        {GDK_KEY_KP_Left, VK_LEFT},
        {GDK_KEY_F1, VK_F1},
        {GDK_KEY_F12, VK_F1 + 11},
        {GDK_KEY_Page_Down, VK_NEXT},
        {GDK_KEY_Page_Up, VK_PRIOR},
        {GDK_KEY_BackSpace, VK_BACK},
        {GDK_KEY_ISO_Left_Tab, VK_TAB},
        {GDK_KEY_grave, VK_OEM_3},
        {GDK_KEY_asciitilde, VK_OEM_3},
        {GDK_KEY_plus, VK_OEM_PLUS},
        {GDK_KEY_equal, VK_OEM_PLUS},
        {GDK_KEY_minus, VK_OEM_MINUS},
        {GDK_KEY_AudioNext, VK_MEDIA_NEXT_TRACK},
        {GDK_KEY_AudioPrev, VK_MEDIA_PREV_TRACK},
        {GDK_KEY_AudioStop, VK_MEDIA_STOP},
        {GDK_KEY_AudioPlay, VK_MEDIA_PLAY_PAUSE},
        {GDK_KEY_Control_R, VK_CONTROL},
        {GDK_KEY_Alt_L, VK_MENU},
        {GDK_KEY_o, 'O'},
        {GDK_KEY_O, 'O'},
        {GDK_KEY_exclam, '1'},
        {GDK_KEY_KP_Multiply, 0x6A},
        {GDK_KEY_KP_Subtract, 0x6D},
        {GDK_KEY_KP_Decimal, 0x6E},
        {GDK_KEY_KP_Divide, 0x6F},
        {GDK_KEY_F24, 0x87},
        {GDK_KEY_bracketleft, 0xDB},
        {GDK_KEY_bracketright, 0xDD},
        {GDK_KEY_space, 0x20},
        {GDK_KEY_eacute, 0},
    };
    // The key value is printed in hex on failure, the form used in GDK's key headers.
    for (const Case& c : cases) EXPECT_EQ(virtualKeyFromKeyval(c.keyval), c.expected) << std::hex << c.keyval;
}

TEST(KeyTable, NoEventNoKey) {
    EXPECT_EQ(virtualKeyFromEvent(nullptr), 0);
}

}  // namespace
}  // namespace nimbwin
