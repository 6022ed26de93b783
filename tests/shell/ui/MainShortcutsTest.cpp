/*
 * Checks how a JSON list of shortcuts becomes a table of key combinations and command lines, and
 * how a key press then finds its command. Most tests build that table through one small helper,
 * then look at its entries, ask for the primary combination of a command line, or execute a
 * combination and read what the scripted command received. Problems in the configuration are
 * observed through the captured error lines. The last test goes the whole way, from GTK key events
 * through a window's key handlers to the executed command, and needs a display.
 */
#include "shell/ui/MainShortcuts.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include "shell/ui/WinMainShortcuts.h"
#include "tests/shell/ui/ShellUiFixture.h"
#include "tests/support/DisplayTest.h"
#include "tests/support/LogCapture.h"
#include "win32/window/Keys.h"
#include "win32/window/Window.h"

namespace marqo {
namespace {

using testing::LogCapture;
using testing::ShellAssets;

constexpr const char* kTexts = R"({"default": "en", "strings": {}})";

// Wraps a JSON value as the "mainShortcuts" section. The value is pasted in unchecked, so a test
// can also hand in something that is not an array, such as null.
std::string config(const std::string& shortcuts) {
    return R"({"mainShortcuts": )" + shortcuts + "}";
}

// Holds one built table with what it was built from. Members are destroyed in reverse order, so
// the table goes before the assets whose context it was built with. The command is registered
// under the name "Probe", which is why the command lines that are to run start with that word.
struct Built {
    explicit Built(const std::string& shortcuts) : assets(config(shortcuts), kTexts) {
        probe = assets.addCommand("Probe");
        shortcuts_.build(assets.context);
    }
    ShellAssets assets;
    std::shared_ptr<testing::ScriptedCommand> probe;
    WinMainShortcuts shortcuts_;
};

KeyCombo press(int key, bool shift = false, bool ctrl = false, bool alt = false) {
    KeyCombo combo;
    combo.key = key;
    combo.shift = shift;
    combo.ctrl = ctrl;
    combo.alt = alt;
    return combo;
}

// The key code decides first, so plain 0x41 sorts before 0x42 with all three modifiers. Within one
// code a set modifier sorts before an unset one, with alt weighing more than shift and shift more
// than ctrl: alt alone comes before shift+ctrl. The list is written in the expected order and each
// neighbouring pair is compared both ways.
TEST(KeyCombo, OrdersByCodeThenAltShiftCtrlSetFirst) {
    std::vector<KeyCombo> sorted = {press(0x41, false, false, true),
                                    press(0x41, true, true, false),
                                    press(0x41, true, false, false),
                                    press(0x41, false, true, false),
                                    press(0x41),
                                    press(0x42, true, true, true)};
    for (size_t i = 0; i + 1 < sorted.size(); ++i) {
        EXPECT_TRUE(sorted[i] < sorted[i + 1]) << i;
        EXPECT_FALSE(sorted[i + 1] < sorted[i]) << i;
    }
    // Name and primary flag take no part in the comparison. Two combinations that differ only
    // there are equal as table keys, which is what makes a repeated shortcut a duplicate.
    KeyCombo named = press(0x41);
    named.name = L"A";
    named.primary = true;
    EXPECT_FALSE(named < press(0x41));
    EXPECT_FALSE(press(0x41) < named);
}

TEST(KeyCombo, ToStringPutsShiftCtrlAltBeforeTheName) {
    struct Case {
        bool shift, ctrl, alt;
        std::wstring expected;
    };
    const Case cases[] = {
        {false, false, false, L"Space"},          {false, true, false, L"ctrl+Space"},
        {true, true, false, L"shift+ctrl+Space"}, {true, true, true, L"shift+ctrl+alt+Space"},
        {false, false, true, L"alt+Space"},
    };
    for (const Case& c : cases) {
        KeyCombo combo = press(0x20, c.shift, c.ctrl, c.alt);
        combo.name = L"Space";
        EXPECT_EQ(combo.toString(), c.expected);
    }
}

// Key names are matched without regard to case, yet the text keeps the spelling of the
// configuration: "SPACE" with shift gives "shift+SPACE". A single character is taken by its own
// code instead, so "O" (0x4F) and "o" (0x6F) are two different shortcuts.
TEST(MainShortcuts, KeyNamesAndSingleCharacters) {
    LogCapture log;
    Built built(R"([
        {"key": "Space", "primary": true, "cmd": "Probe a"},
        {"key": "SPACE", "primary": true, "modifiers": ["shift"], "cmd": "Probe b"},
        {"key": "O", "primary": true, "cmd": "Probe c"},
        {"key": "o", "primary": true, "cmd": "Probe d"},
        {"key": "f8", "primary": true, "cmd": "Probe e"},
        {"key": "F9", "primary": true, "cmd": "Probe f"},
        {"key": "pageup", "primary": true, "cmd": "Probe g"},
        {"key": "1", "primary": true, "cmd": "Probe h"}
    ])");
    struct Case {
        std::string cmd;
        int key;
        std::wstring text;
    };
    const Case cases[] = {
        {"Probe a", 0x20, L"Space"}, {"Probe b", 0x20, L"shift+SPACE"}, {"Probe c", 0x4F, L"O"},
        {"Probe d", 0x6F, L"o"},     {"Probe e", 0x77, L"f8"},          {"Probe f", 0x78, L"F9"},
        {"Probe g", 0, L"pageup"},   {"Probe h", 0x31, L"1"},
    };
    for (const Case& c : cases) {
        auto found = built.shortcuts_.findPrimary(c.cmd);
        ASSERT_TRUE(found) << c.cmd;
        EXPECT_EQ(found->key, c.key) << c.cmd;
        EXPECT_EQ(found->toString(), c.text) << c.cmd;
    }
    // An unknown name costs one error line but not the entry: "pageup" is stored with key 0 and
    // can still be found by its command, as the case above expects.
    EXPECT_EQ(log.withPrefix("Strumvane E: "),
              std::vector<std::string>{"Strumvane E: MainShortcuts::build Unknown key code: pageup"});
}

// Both items give the combination ctrl+a, so one entry remains. The second item replaces the
// command line, while the stored combination stays that of the first, including its primary value
// of false. As a result no primary is found for "Probe second", although its own item asked for
// one.
TEST(MainShortcuts, LaterDuplicateKeepsCommandFirstKeepsNameAndPrimary) {
    Built built(R"([
        {"key": "a", "primary": false, "modifiers": ["ctrl"], "cmd": "Probe first"},
        {"key": "a", "primary": true, "modifiers": ["ctrl"], "cmd": "Probe second"}
    ])");
    ASSERT_EQ(built.shortcuts_.entries().size(), 1u);
    const auto& [combo, line] = *built.shortcuts_.entries().begin();
    EXPECT_EQ(line, "Probe second");
    EXPECT_FALSE(combo.primary);
    EXPECT_FALSE(built.shortcuts_.findPrimary("Probe second"));
}

TEST(MainShortcuts, MissingPrimaryLogsTheKeyWorksButIsNotShown) {
    LogCapture log;
    Built built(R"([{"key": "Z", "modifiers": ["ctrl"], "cmd": "Probe undo"}])");
    EXPECT_TRUE(log.contains("Strumvane E: MainShortcuts::build cannot assign primary for Z"));
    EXPECT_FALSE(built.shortcuts_.findPrimary("Probe undo"));
    // The character 'Z' is its own key code here, as for other single characters. The command line
    // is split into words before the command sees it.
    EXPECT_TRUE(built.shortcuts_.execute(press('Z', false, true)));
    EXPECT_EQ(built.probe->lastWords(), (std::vector<std::string>{"Probe", "undo"}));
}

// The number 5 ends the reading of the list without an error line, so "alt" after it is lost and
// the shortcut is ctrl+A. An unknown word is only passed over: "Shift" is reported, because
// modifier words are case-sensitive, and the "alt" after it still counts, giving alt+B.
TEST(MainShortcuts, ModifierReadingStopsAtANonStringAndNamesUnknownWords) {
    LogCapture log;
    Built built(R"([
        {"key": "A", "primary": true, "modifiers": ["ctrl", 5, "alt"], "cmd": "Probe a"},
        {"key": "B", "primary": true, "modifiers": ["Shift", "alt"], "cmd": "Probe b"}
    ])");
    EXPECT_TRUE(built.shortcuts_.execute(press('A', false, true, false)));
    EXPECT_FALSE(built.shortcuts_.execute(press('A', false, true, true)));
    EXPECT_TRUE(built.shortcuts_.execute(press('B', false, false, true)));
    EXPECT_EQ(log.withPrefix("Strumvane E: "),
              std::vector<std::string>{"Strumvane E: MainShortcuts::build unknown modifier: Shift"});
}

TEST(MainShortcuts, ExecuteNeedsExactModifiers) {
    Built built(R"([{"key": "O", "primary": true, "modifiers": ["ctrl"], "cmd": "Probe open"}])");
    // One modifier too many is as wrong as one too few: shift+ctrl+O and plain O both miss the
    // ctrl+O entry, and execute returns false without running anything.
    EXPECT_FALSE(built.shortcuts_.execute(press('O', true, true)));
    EXPECT_FALSE(built.shortcuts_.execute(press('O')));
    EXPECT_EQ(built.probe->runs(), 0);
    EXPECT_TRUE(built.shortcuts_.execute(press('O', false, true)));
    EXPECT_EQ(built.probe->runs(), 1);
}

// Table order is the sort order of the combinations, not the order of the items. B is listed first
// but has the higher code, and of the two A entries the one with ctrl sorts first, so ctrl+A is
// shown.
TEST(MainShortcuts, FirstPrimaryInTableOrderIsShown) {
    Built built(R"([
        {"key": "B", "primary": true, "cmd": "Probe"},
        {"key": "A", "primary": true, "modifiers": ["ctrl"], "cmd": "Probe"},
        {"key": "A", "primary": true, "cmd": "Probe"}
    ])");
    auto found = built.shortcuts_.findPrimary("Probe");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->toString(), L"ctrl+A");
    // The command line is compared whole; a trailing space is enough to miss.
    EXPECT_FALSE(built.shortcuts_.findPrimary("Probe "));
}

// A damaged configuration must not stop the program from starting: bad items are skipped with one
// line each, the rest works; a missing or mistyped section gives an empty table.
TEST(MainShortcuts, BadItemsAreSkippedAndMissingSectionGivesEmptyTable) {
    {
        LogCapture log;
        Built built(R"([
            {"key": "A", "primary": true},
            "text",
            {"cmd": "Probe x", "primary": true},
            {"key": 7, "cmd": "Probe y", "primary": true},
            {"key": "B", "primary": true, "cmd": "Probe b"}
        ])");
        EXPECT_EQ(built.shortcuts_.entries().size(), 1u);
        EXPECT_TRUE(built.shortcuts_.execute(press('B')));
        // The number in an error line is the item's position in the JSON array. Items 0 to 3 lack
        // a string "key" or a string "cmd", so here the index into the errors equals the item
        // number, and only item 4 makes an entry.
        const auto errors = log.withPrefix("Strumvane E: ");
        ASSERT_EQ(errors.size(), 4u);
        EXPECT_EQ(
            errors[0],
            "Strumvane E: MainShortcuts::build skipping item 0: it needs the strings \"key\" and \"cmd\"");
        EXPECT_EQ(
            errors[3],
            "Strumvane E: MainShortcuts::build skipping item 3: it needs the strings \"key\" and \"cmd\"");
    }
    // An object, a string and null are all no array. Each gives an empty table and a single error
    // line, not one per element.
    for (const char* section : {"{}", "\"space\"", "null"}) {
        LogCapture log;
        Built built(section);
        EXPECT_TRUE(built.shortcuts_.entries().empty());
        EXPECT_EQ(log.withPrefix("Strumvane E: ").size(), 1u) << section;
    }
}

// The position of a name is part of what is tested: f8 stands at index 17, directly after f5, and
// not after f7. The case list of the window test below starts with 35 names and has f8 at the same
// index.
TEST(WinMainShortcuts, KeyTableHoldsTheNamesInOrder) {
    const auto keys = WinMainShortcuts().buildKeyTable();
    ASSERT_EQ(keys.size(), 35u);
    EXPECT_EQ(keys.front().name, L"space");
    EXPECT_EQ(keys[17].name, L"f8");
    EXPECT_EQ(keys[17].key, 0x77);
    EXPECT_EQ(keys.back().key, 0xDD);
}

// Every key name, and shifted digits and the keypad, from a key event as the main window turns
// it into a key combination: the window layer's code and modifier query.
TEST(MainShortcutsWindow, KeyEventsReachTheirShortcuts) {
    SV_REQUIRE_DISPLAY();
    struct Case {
        const char* name;
        const char* modifiers;
        guint keyval;
        guint state;
    };
    // Names that stand for the same key need different modifiers here. "-" and "minus" both come
    // from GDK_KEY_minus, so without ctrl and alt to separate them the later item would replace
    // the earlier one's command. The keypad rows rest on code equality: the Win32 code of keypad
    // divide is 0x6F, which is also the character "o", so that shortcut is reached from the
    // keypad, while the letter key itself arrives as upper-case "O". Shift with the 1 key yields
    // the keyval for "!", yet must still reach "1".
    const Case cases[] = {
        {"space", "[]", GDK_KEY_space, 0},
        {"left", "[]", GDK_KEY_Left, 0},
        {"right", "[]", GDK_KEY_Right, 0},
        {"up", "[]", GDK_KEY_Up, 0},
        {"down", "[]", GDK_KEY_Down, 0},
        {"enter", "[]", GDK_KEY_Return, 0},
        {"delete", "[]", GDK_KEY_Delete, 0},
        {"backspace", "[]", GDK_KEY_BackSpace, 0},
        {"home", "[]", GDK_KEY_Home, 0},
        {"end", "[]", GDK_KEY_End, 0},
        {"pgdown", "[]", GDK_KEY_Page_Down, 0},
        {"pgup", "[]", GDK_KEY_Page_Up, 0},
        {"f1", "[]", GDK_KEY_F1, 0},
        {"f2", "[]", GDK_KEY_F2, 0},
        {"f3", "[]", GDK_KEY_F3, 0},
        {"f4", "[]", GDK_KEY_F4, 0},
        {"f5", "[]", GDK_KEY_F5, 0},
        {"f8", "[]", GDK_KEY_F8, 0},
        {"f6", "[]", GDK_KEY_F6, 0},
        {"f7", "[]", GDK_KEY_F7, 0},
        {"f9", "[]", GDK_KEY_F9, 0},
        {"f10", "[]", GDK_KEY_F10, 0},
        {"f11", "[]", GDK_KEY_F11, 0},
        {"f12", "[]", GDK_KEY_F12, 0},
        {"media-next", "[]", GDK_KEY_AudioNext, 0},
        {"media-prev", "[]", GDK_KEY_AudioPrev, 0},
        {"media-stop", "[]", GDK_KEY_AudioStop, 0},
        {"media-play-pause", "[]", GDK_KEY_AudioPlay, 0},
        {"~", "[\"shift\"]", GDK_KEY_asciitilde, GDK_SHIFT_MASK},
        {"+", "[]", GDK_KEY_equal, 0},
        {"-", "[\"ctrl\"]", GDK_KEY_minus, GDK_CONTROL_MASK},
        {"plus", "[\"shift\"]", GDK_KEY_plus, GDK_SHIFT_MASK},
        {"minus", "[\"alt\"]", GDK_KEY_minus, GDK_MOD1_MASK},
        {"[", "[]", GDK_KEY_bracketleft, 0},
        {"]", "[]", GDK_KEY_bracketright, 0},
        {"1", "[\"shift\"]", GDK_KEY_exclam, GDK_SHIFT_MASK},
        {"O", "[\"ctrl\"]", GDK_KEY_o, GDK_CONTROL_MASK},
        {"o", "[]", GDK_KEY_KP_Divide, 0},
        {"j", "[]", GDK_KEY_KP_Multiply, 0},
        {"k", "[]", GDK_KEY_KP_Add, 0},
        {"`", "[]", GDK_KEY_KP_0, 0},
    };
    std::string items = "[";
    // Each case gets its own index as argument, for example "Probe 0" for the space key, so the
    // words received tell which shortcut ran. Names are inserted without JSON escaping and must
    // therefore hold no quote or backslash.
    for (size_t i = 0; i < std::size(cases); ++i) {
        if (i > 0) items += ",";
        items += std::string(R"({"key": ")") + cases[i].name + R"(", "primary": true, "modifiers": )" +
                 cases[i].modifiers + R"(, "cmd": "Probe )" + std::to_string(i) + "\"}";
    }
    Built built(items + "]");
    auto top = nimbwin::Window::CreateTopLevelWindow();
    top->setRect({100, 100, 400, 300}, true);
    top->show();
    testing::waitShown(top->handle);
    // The handler receives only a key code, so the modifiers are asked for while the event is
    // being handled; asked later, they could have changed.
    auto handler = [&](int key) -> nimbwin::LRESULT {
        KeyCombo combo = press(key, nimbwin::isKeyDown(nimbwin::VK_SHIFT),
                               nimbwin::isKeyDown(nimbwin::VK_CONTROL), nimbwin::isKeyDown(nimbwin::VK_MENU));
        built.shortcuts_.execute(combo);
        return 0;
    };
    top->setOnKeyDown(handler);
    // By Win32 convention a key pressed with Alt arrives as a system key message, so the same
    // handler is set for both kinds. The "minus" case with alt depends on it.
    top->setOnSysKeyDown(handler);
    for (size_t i = 0; i < std::size(cases); ++i) {
        testing::sendKey(top->handle, cases[i].keyval, cases[i].state);
        // An event that matches no shortcut leaves the words of the case before it, whose index
        // differs, so a miss shows up here as well.
        EXPECT_EQ(built.probe->lastWords(), (std::vector<std::string>{"Probe", std::to_string(i)}))
            << cases[i].name;
    }
    // The key handlers refer to the local table, so the windows are destroyed while it still
    // exists.
    nimbwin::destroyAllWindows();
    testing::pumpEvents();
}

}  // namespace
}  // namespace marqo
