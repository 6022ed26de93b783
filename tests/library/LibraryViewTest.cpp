/*
 * Drives a library view inside a test application and checks its button grid, sort order, search
 * typing, scrolling, mouse handling and left panel through the view's own accessors, without
 * comparing pixels. Most tests build a fixture, add entries to the view's database and run a frame
 * before they look at the document buttons. Input goes straight to the view's key and mouse
 * handlers. What a click starts is seen only after the application is pumped again.
 */
#include "library/LibraryView.h"

#include <gtest/gtest.h>

#include "engine/scene/Node.h"
#include "engine/ui/Scrollbar.h"
#include "library/DocLibraryButton.h"
#include "library/LibraryDatabase.h"
#include "library/LibraryDatabaseEntry.h"
#include "library/TextLibraryButton.h"
#include "tests/support/app/TestApplication.h"

namespace marqo {
namespace {

// Letters and digits are passed as character codes, so 'A' and 65 are the same key. Shift is left
// at its default, and the tests type letters in upper case.
KeyCombo keyOf(int code, bool ctrl = false, bool alt = false) {
    KeyCombo key;
    key.key = code;
    key.ctrl = ctrl;
    key.alt = alt;
    return key;
}

// The shipped layout: panel 240, buttons 420 x 120, gaps 20 both ways.
constexpr float kP = 240, kBw = 420, kBh = 120, kGap = 20;

// The constructor body runs after the application member is built, so the view can be taken from
// it at once. The layout is set before any entry exists; a test with another window size passes it
// here.
struct Fixture {
    explicit Fixture(float width = 1280, float height = 800) {
        view = app.getLibraryView();
        app.pumpOnce();  // the left panel
        view->relayoutTo(Rect{0, 0, width, height});
    }

    // An entry with that uuid number, texts and time stamp, added to the view's database.
    std::shared_ptr<LibraryDatabaseEntry> add(int n, const std::string& title, const std::string& artist,
                                              int64_t timestamp, const std::string& file = "song.svd") {
        // The number is padded to eight digits, which makes 36 characters and the terminator,
        // within the 40 bytes. Numbers must differ inside one test, or two entries would share a
        // uuid.
        char uuid[40];
        std::snprintf(uuid, sizeof uuid, "%08d-1111-4111-8111-111111111111", n);
        auto entry = LibraryDatabaseEntry::create(app.context, uuid);
        entry->setTitle(title);
        entry->setArtist(artist);
        entry->setTimestamp(timestamp);
        entry->setPath("/music/" + file);
        view->getDatabase()->addEntry(entry);
        // Kept in the order of adding, not of display, so that a test can change an entry after
        // its button exists.
        entries.push_back(entry);
        return entry;
    }

    // Pumping comes first, so work posted to the UI queue has run by the time the view updates.
    void frame() {
        app.pumpOnce();
        view->update();
    }

    // The position is taken from the world matrix, so it includes the offsets of the parent nodes
    // and compares directly with window coordinates.
    std::pair<float, float> centre(const std::shared_ptr<DocLibraryButton>& button) {
        const brisel::Matrix4f& world = button->getFaceNode()->getWorldMatrix();
        return {world.x(), world.y()};
    }

    // Declared first and therefore destroyed last: the view and the entries are released while the
    // application still exists.
    testing::TestApplication app;
    std::shared_ptr<LibraryView> view;
    std::vector<std::shared_ptr<LibraryDatabaseEntry>> entries;
};

TEST(LibraryViewLayout, GridCentresAndContentHeight) {
    struct Case {
        const char* what;
        float width;
        int buttons;
        std::vector<std::pair<float, float>> centres;
        int contentHeight;
    };
    const float y0 = kBh / 2 + kGap;  // 80
    // In the first case the columns lie at 240 + 1040 / 4 = 500 and 500 + 420 + 20 = 940. The
    // third button wraps to the first column, one row step of 140 lower, at y = 220. Two rows give
    // a height of 360; with no button the 80 remains.
    const Case cases[] = {
        // A = 1040: two columns, the first centred in half of A.
        {"two columns", 1280, 3, {{500, y0}, {940, y0}, {500, y0 + kBh + kGap}}, 2 * 140 + 80},
        // A narrower than one button and two gaps still gives one column, at the panel's edge.
        {"one column at the minimum",
         500,
         2,
         {{kP + kGap + kBw / 2, y0}, {kP + kGap + kBw / 2, y0 + 140}},
         2 * 140 + 80},
        {"no button", 1280, 0, {}, 80},
    };
    for (const Case& c : cases) {
        Fixture f(c.width);
        for (int i = 0; i < c.buttons; ++i) f.add(i, "T", "A", 0);
        f.frame();
        const auto& buttons = f.view->getDocButtons();
        // Must stop the test on a mismatch, since the loop below indexes the expected centres by
        // button.
        ASSERT_EQ(buttons.size(), c.centres.size()) << c.what;
        for (size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_FLOAT_EQ(f.centre(buttons[i]).first, c.centres[i].first) << c.what << " " << i;
            EXPECT_FLOAT_EQ(f.centre(buttons[i]).second, c.centres[i].second) << c.what << " " << i;
        }
        EXPECT_EQ(f.view->getContentHeight(), c.contentHeight) << c.what;
        if (c.buttons == 0) {
            EXPECT_FALSE(f.view->getScrollbar()->is_shown()) << c.what;
        }
    }
}

TEST(LibraryViewLayout, NewestFirstWithEqualTimeStampsInTheOrderTheButtonsWereMade) {
    Fixture f;
    // Larger than 2^31 - 1 = 2147483647, so a time stamp cut to 32 signed bits would turn negative
    // and sort "d" last instead of first.
    const int64_t k2040 = 2218233600LL;
    f.add(1, "a", "", 5);
    f.add(2, "b", "", 9);
    f.add(3, "c", "", 5);
    f.add(4, "d", "", k2040);
    f.add(5, "e", "", 0);
    f.frame();
    auto order = [&] {
        std::string out;
        for (const auto& button : f.view->getDocButtons()) out += button->getEntry()->getInfo().title;
        return out;
    };
    // "d" and "b" lead by time, "a" and "c" tie at 5 and keep the order of adding, and "e" with 0
    // comes last.
    EXPECT_EQ(order(), "dbace");
    f.entries[2]->setTimestamp(k2040 + 1);  // "c" becomes the newest
    f.frame();
    EXPECT_EQ(order(), "cdbae");
}

TEST(LibraryViewKeys, LettersDigitsAndSpaceTypeUnlessCtrlOrAltIsHeld) {
    Fixture f;
    struct Case {
        KeyCombo key;
        bool handled;
        std::wstring textAfter;
    };
    // The cases run in order on one view, so each expected text builds on the one before it. A
    // backspace with nothing to delete still counts as handled.
    const Case cases[] = {
        {keyOf('A'), true, L"A"},        {keyOf('O', true), false, L"A"},  // Ctrl+O is the shortcut, not an O
        {keyOf('Z', true), false, L"A"}, {keyOf('7', false, true), false, L"A"},  // Alt+7
        {keyOf(32, true), false, L"A"},  {keyOf(8, true), false, L"A"},           // Ctrl+Backspace
        {keyOf('7'), true, L"A7"},       {keyOf(32), true, L"A7 "},
        {keyOf(8), true, L"A7"},      // backspace
        {keyOf(0x25), false, L"A7"},  // left arrow
        {keyOf(0x70), false, L"A7"},  // F1
        {keyOf(0xBA), false, L"A7"},  // a punctuation key
        {keyOf(27), true, L""},       // escape
        {keyOf(8), true, L""},        // backspace on an empty text
    };
    for (const Case& c : cases) {
        // Cleared before each key, because the check below expects a redraw request even from keys
        // that are not handled.
        f.view->needsRedraw = false;
        EXPECT_EQ(f.view->onKey(c.key), c.handled) << c.key.key;
        EXPECT_EQ(f.view->getSearchText(), c.textAfter) << c.key.key;
        EXPECT_TRUE(f.view->needsRedraw.load());
    }
}

TEST(LibraryViewSearch, MatchesTitleOrArtistInAnyCaseButNotTheFileName) {
    Fixture f;
    f.add(1, "Hard rock song", "Someone", 0);
    f.add(2, "Ballad", "Rock Trio", 0);
    f.add(3, "Quiet", "Calm", 0, "rock.svd");
    f.frame();
    for (char c : std::string("ROCK")) f.view->onKey(keyOf(c));
    f.frame();
    std::string shown;
    for (const auto& button : f.view->getDocButtons())
        if (!button->isHidden()) shown += button->getName() + ";";
    EXPECT_EQ(shown, "Hard rock song;Ballad;");
    // A filtered button stays in the list and only its node turns invisible, so index 2 is still
    // "Quiet".
    EXPECT_FALSE(f.view->getDocButtons()[2]->getPositionNode()->isVisible());
    EXPECT_TRUE(f.view->getSearchNode());
    f.view->onKey(keyOf(27));
    f.frame();
    for (const auto& button : f.view->getDocButtons()) EXPECT_FALSE(button->isHidden());
    EXPECT_FALSE(f.view->getSearchNode());
}

TEST(LibraryViewScroll, AWheelNotchScrolls120PixelsWithinTheRange) {
    // At this width there is a single column, so ten entries make ten rows.
    Fixture f(500, 400);
    for (int i = 0; i < 10; ++i) f.add(i, "T", "A", 0);
    f.frame();
    const int maximum = f.view->getContentHeight() - 400;  // 10 rows: 1480 - 400
    ASSERT_EQ(maximum, 1080);
    auto listY = [&] { return f.view->getDocumentsNode()->getLocalMatrix().y(); };
    struct Case {
        short delta;
        float y;
    };
    // Offsets accumulate from case to case. Turning up at the top stays at 0, and the huge turn
    // down stops at -1080, where one more notch changes nothing.
    const Case cases[] = {{120, 0},    {-120, -120},      {-120, -240},
                          {120, -120}, {-30000, -1080.f}, {-120, -1080.f}};
    for (const Case& c : cases) {
        f.view->onMouseWheel(c.delta, MouseModifiers{}, 600, 200);
        EXPECT_FLOAT_EQ(listY(), c.y) << c.delta;
    }
    // A drag of the list follows the pointer: down by 100 moves the list down by 100.
    f.view->onMouseLeftDown(1000, 100, MouseModifiers{});
    f.view->onMouseMove(1000, 200, MouseModifiers{});
    f.view->onMouseLeftUp(1000, 200, MouseModifiers{});
    // The drag starts from the offset the wheel left: -1080 + 100 = -980.
    EXPECT_FLOAT_EQ(listY(), -980.f);
}

TEST(LibraryButtonMouse, HoverPressAndAClickThatRunsItsCommandOnceOnTheUiQueue) {
    Fixture f;
    // Records the command as a line of text with its argument, which lets the test count the runs.
    f.app.addProbe("OpenDocUuid");
    const auto entry = f.add(7, "Song", "Band", 0);
    f.frame();
    const auto button = f.view->getDocButtons().front();
    const auto [cx, cy] = f.centre(button);
    const auto scale = [&] { return button->getScaleNode()->getLocalMatrix().m[0]; };
    const int x = static_cast<int>(cx), y = static_cast<int>(cy);

    f.view->onMouseMove(x, y, MouseModifiers{});
    EXPECT_FLOAT_EQ(scale(), 1.1f);
    f.view->onMouseLeftDown(x, y, MouseModifiers{});
    EXPECT_FLOAT_EQ(scale(), 0.9f);
    EXPECT_TRUE(f.app.probeLines().empty());
    f.view->onMouseLeftUp(x, y, MouseModifiers{});
    EXPECT_FLOAT_EQ(scale(), 1.0f);
    EXPECT_TRUE(f.app.probeLines().empty());  // posted, not run here
    f.app.pumpOnce();
    EXPECT_EQ(f.app.probeLines(), std::vector<std::string>{"OpenDocUuid " + entry->getUuid()});

    // Pressed, moved off and released outside: nothing runs, and the move resets the state.
    f.view->onMouseLeftDown(x, y, MouseModifiers{});
    // From the centre (500, 80) this reaches (900, 380), well outside the 420 x 120 button.
    f.view->onMouseMove(x + 400, y + 300, MouseModifiers{});
    EXPECT_FLOAT_EQ(scale(), 1.0f);
    f.view->onMouseLeftUp(x + 400, y + 300, MouseModifiers{});
    // A release over the button with no press pending must not run the command either.
    f.view->onMouseLeftUp(x, y, MouseModifiers{});
    f.app.pumpOnce();
    EXPECT_EQ(f.app.probeLines().size(), 1u);
}

TEST(LibraryButtonMouse, TheHitAreaIsHalfTheWholePixelSizeEndsIncluded) {
    testing::TestApplication app;
    auto root = brisel::Node::createRoot();
    // The width 101.9 is cut to 101 and halved to 50, the height 41 to 20. Hits therefore span x
    // 150 to 250 and y 80 to 120; rounding the width up to 102 would let 149 in.
    auto button = TextLibraryButton::create(app.context, nullptr, root, "x", "About", 200, 100, 101.9f, 41);
    struct Case {
        int x, y;
        bool hit;
    };
    const Case cases[] = {{150, 100, true}, {149, 100, false}, {250, 100, true}, {251, 100, false},
                          {200, 80, true},  {200, 79, false},  {200, 120, true}, {200, 121, false}};
    for (const Case& c : cases) EXPECT_EQ(button->hitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST(LibraryViewPanel, TheShippedPanelPlacesItsItemsAndHidesTheOffFeature) {
    Fixture f;
    std::vector<std::string> commands;
    // The cast drops the controls that are not text buttons. The commands are then compared as a
    // whole list, so an extra button or a changed order fails.
    for (const auto& control : f.view->getControls())
        if (auto button = std::dynamic_pointer_cast<TextLibraryButton>(control))
            commands.push_back(button->getCommand());
    EXPECT_EQ(commands, (std::vector<std::string>{"Open", "ImportTab", "AddLibrary",
                                                  "CheckUpdate showNoUpdateDlg", "About"}));
    EXPECT_EQ(f.view->getControls().size(), 7u);  // the version, five buttons and the label
}

}  // namespace
}  // namespace marqo
