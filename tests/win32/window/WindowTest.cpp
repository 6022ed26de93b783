/*
 * Drives real windows through creation, input, sizing, timers, scrolling and destruction, and
 * checks what their handlers are told. Input enters either as a GDK event, which the window
 * translates into a Windows message, or directly through windowProc; both ways end in the same
 * handlers. Results that depend on the window manager are polled with pumpUntil, while synthetic
 * events are checked right after they are sent. The window registry and the class counter are
 * shared by all windows, so tests compare against a starting value or need a clean start.
 */
#include <gdk/gdkkeysyms.h>

#include <string>
#include <vector>

#include "tests/win32/window/WindowTestFixture.h"
#include "win32/window/Font.h"
#include "win32/window/Keys.h"

namespace nimbwin::testing {
namespace {

TEST_F(WindowTest, ClassNamesFollowCreationOrder) {
    auto top = Window::CreateTopLevelWindow();
    auto child = Window::CreateChildWindow(top, {0, 0, 50, 50});
    auto other = Window::CreateTopLevelWindow();
    ASSERT_EQ(top->className.rfind(L"nimbwin_", 0), 0u);
    // Numbers are compared by their distance from the first window, because the counter may
    // already have moved on in earlier tests.
    EXPECT_EQ(classNumber(child->className), classNumber(top->className) + 1);
    EXPECT_EQ(classNumber(other->className), classNumber(top->className) + 2);
    EXPECT_EQ(child->className.rfind(L"nimbwin_", 0), 0u);
}

TEST_F(WindowTest, CloseBoxWithoutHandlerDestroysWindowAndChildren) {
    auto top = shownTopLevel();
    auto child = Window::CreateChildWindow(top, {10, 10, 60, 60});
    auto grandChild = Window::CreateChildWindow(child, {0, 0, 20, 20});
    std::vector<std::string> destroyed;
    top->setOnDestroy([&] { destroyed.push_back("top"); });
    child->setOnDestroy([&] { destroyed.push_back("child"); });
    grandChild->setOnDestroy([&] { destroyed.push_back("grandChild"); });
    // Taken after all three windows exist, so a complete teardown lowers it by exactly 3.
    const size_t before = registeredWindowCount();

    sendDelete(top->handle);
    pumpEvents();

    // Children report before their parent, the deepest first, so a parent's destroy handler runs
    // when its children are already gone.
    EXPECT_EQ(destroyed, (std::vector<std::string>{"grandChild", "child", "top"}));
    EXPECT_EQ(top->handle, nullptr);
    EXPECT_EQ(registeredWindowCount(), before - 3);
    EXPECT_TRUE(top->children.empty());
}

TEST_F(WindowTest, CloseBoxWithHandlerKeepsWindow) {
    auto top = shownTopLevel();
    int closes = 0;
    top->setOnClose([&] { ++closes; });
    // Kept apart so the test can show that it is still the same native window, not a new one under
    // the same object.
    HWND handle = top->handle;

    sendDelete(top->handle);
    pumpEvents();

    EXPECT_EQ(closes, 1);
    EXPECT_EQ(top->handle, handle);
    EXPECT_EQ(findWindow(handle), top);
    EXPECT_TRUE(top->isVisible());
}

TEST_F(WindowTest, DestroyedParentLeavesNoChildRegistered) {
    auto top = Window::CreateTopLevelWindow();
    auto a = Window::CreateChildWindow(top, {0, 0, 50, 50});
    auto b = Window::CreateChildWindow(a, {0, 0, 20, 20});
    auto c = Window::CreateChildWindow(top, {60, 0, 90, 50});
    // Saved before the destruction, which sets the handle members to null. Afterwards the values
    // serve just as lookup keys and are not dereferenced.
    HWND handles[] = {a->handle, b->handle, c->handle};

    top->destroy();

    for (HWND h : handles) EXPECT_EQ(findWindowBase(h), nullptr);
    // An absolute count: it holds only if earlier tests left no window registered.
    EXPECT_EQ(registeredWindowCount(), 0u);
    EXPECT_EQ(b->handle, nullptr);
}

TEST_F(WindowTest, SizeStatesFromTheWindowState) {
    auto top = shownTopLevel();
    std::vector<WindowShowStyle> styles;
    top->setOnSize([&](int, int, WindowShowStyle style) { styles.push_back(style); });
    struct Case {
        GdkWindowState state;
        WindowShowStyle expected;
    };
    const Case cases[] = {
        {GDK_WINDOW_STATE_MAXIMIZED, WindowShowStyle::Maximized},
        {GDK_WINDOW_STATE_ICONIFIED, WindowShowStyle::Minimized},
        {static_cast<GdkWindowState>(0), WindowShowStyle::Normal},
    };
    for (const Case& c : cases) {
        styles.clear();
        GdkEvent* event = gdk_event_new(GDK_WINDOW_STATE);
        // gdk_event_free drops a reference on the event's window, so the event needs one of its
        // own; without it the live window would lose a reference in each round.
        event->window_state.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(top->handle)));
        event->window_state.new_window_state = c.state;
        // Marks the states under test as changed, so that each event counts as a change, even the
        // last one, whose new state is 0.
        event->window_state.changed_mask = static_cast<GdkWindowState>(0xFF);
        // Delivers the event within this call, so the style can be checked without pumping.
        gtk_main_do_event(event);
        gdk_event_free(event);
        ASSERT_EQ(styles.size(), 1u);
        EXPECT_EQ(styles[0], c.expected);
    }
    // SIZE_MAXSHOW concerns other windows: it is no state of this one.
    styles.clear();
    windowProc(top->handle, WM_SIZE, SIZE_MAXSHOW, static_cast<LPARAM>(makeLong(10, 20)));
    ASSERT_EQ(styles.size(), 1u);
    EXPECT_EQ(styles[0], WindowShowStyle::Normal);
}

TEST_F(WindowTest, SizeHandlerGetsTheClientSize) {
    auto top = shownTopLevel({50, 50, 450, 350});
    int width = 0, height = 0;
    top->setOnSize([&](int w, int h, WindowShowStyle) {
        width = w;
        height = h;
    });
    // The rectangle gives edges: 370 - 50 = 320 wide and 290 - 50 = 240 high, which are the values
    // the handler must report.
    top->setRect({50, 50, 370, 290}, true);
    ASSERT_TRUE(pumpUntil([&] { return width == 320 && height == 240; })) << width << "x" << height;
    EXPECT_EQ(top->getClientRect(), (Rect{0, 0, 320, 240}));
}

TEST_F(WindowTest, MoveReportsNegativeCoordinates) {
    auto top = shownTopLevel();
    int x = 0, y = 0;
    top->setOnMove([&](int nx, int ny) {
        x = nx;
        y = ny;
    });
    // A window can lie partly off the screen to the left. Coordinates packed into 16 bits need
    // their sign restored: read as unsigned, -150 would arrive as 65386.
    top->setRect({-150, 40, 250, 340}, true);
    ASSERT_TRUE(pumpUntil([&] { return x == -150; })) << x;
    EXPECT_EQ(y, 40);
}

TEST_F(WindowTest, WheelGives120PerNotchAtRootCoordinates) {
    auto top = shownTopLevel();
    std::vector<std::vector<int>> calls;  // delta, x, y, shift, control
    top->setOnMouseWheel([&](short delta, const Modifiers& m, int x, int y) -> LRESULT {
        calls.push_back({delta, x, y, m.shift(), m.control()});
        return 0;
    });
    // The last two numbers are root coordinates and reach the handler unchanged, even when
    // negative, unlike button and move messages, which use client coordinates.
    sendScroll(top->client(), GDK_SCROLL_UP, 0, -20, 300);
    sendScroll(top->client(), GDK_SCROLL_DOWN, 0, 150, 160, GDK_SHIFT_MASK | GDK_CONTROL_MASK);
    // Smooth scrolling: two half notches down make one notch; 0.2 is not yet one.
    sendScroll(top->client(), GDK_SCROLL_SMOOTH, 0.5, 10, 10);
    // Completes the notch: 0.5 + 0.5 = 1 gives one call with -120, since a positive delta scrolls
    // down. The fraction must be kept between events, or slow smooth scrolling would have no
    // effect.
    sendScroll(top->client(), GDK_SCROLL_SMOOTH, 0.5, 10, 10);
    sendScroll(top->client(), GDK_SCROLL_SMOOTH, 0.2, 10, 10);
    const std::vector<std::vector<int>> expected = {
        {120, -20, 300, 0, 0},
        {-120, 150, 160, 1, 1},
        {-120, 10, 10, 0, 0},
    };
    EXPECT_EQ(calls, expected);
}

TEST_F(WindowTest, MouseMessagesCarryClientPointAndKeyState) {
    auto top = shownTopLevel();
    struct Seen {
        std::string what;
        int x, y;
        WPARAM word;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    auto record = [&](const char* what) {
        // The label is captured by value because the parameter is gone once record returns, while
        // seen outlives the handlers' use in this test.
        return [&seen, what](int x, int y, const Modifiers& m) -> LRESULT {
            seen.push_back({what, x, y, m.word()});
            return 0;
        };
    };
    top->setOnLButtonDown(record("ldown"));
    top->setOnLButtonUp(record("lup"));
    top->setOnRButtonDown(record("rdown"));
    top->setOnRButtonUp(record("rup"));
    top->setOnMButtonDown(record("mdown"));
    top->setOnMButtonUp(record("mup"));
    top->setOnMouseMove(record("move"));

    GtkWidget* client = top->client();
    // GDK's state describes the moment before the event, so a press doesn't yet include its own
    // button. The message word describes the moment after: this press must add MK_LBUTTON to the
    // shift flag.
    sendButton(client, true, 1, 10, 20, GDK_SHIFT_MASK);
    sendMotion(client, 12, 22, GDK_BUTTON1_MASK | GDK_CONTROL_MASK);
    // The reverse case: the state still has button 1 down, but the word for a release must leave
    // it out, which gives 0.
    sendButton(client, false, 1, 13, 23, GDK_BUTTON1_MASK);
    sendButton(client, true, 3, 5, 6);
    sendButton(client, false, 3, 5, 6, GDK_BUTTON3_MASK);
    // A middle press while the left button is held must carry both flags, one from the event
    // itself and one from the state.
    sendButton(client, true, 2, 7, 8, GDK_BUTTON1_MASK);
    sendButton(client, false, 2, 7, 8, GDK_BUTTON2_MASK);

    const std::vector<Seen> expected = {
        {"ldown", 10, 20, MK_LBUTTON | MK_SHIFT},
        {"move", 12, 22, MK_LBUTTON | MK_CONTROL},
        {"lup", 13, 23, 0},
        {"rdown", 5, 6, MK_RBUTTON},
        {"rup", 5, 6, 0},
        {"mdown", 7, 8, MK_MBUTTON | MK_LBUTTON},
        {"mup", 7, 8, 0},
    };
    // Stops the test on a mismatch, as the loop below indexes both lists by the same number.
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(seen[i].what, expected[i].what) << i;
        EXPECT_EQ(seen[i].x, expected[i].x) << i;
        EXPECT_EQ(seen[i].y, expected[i].y) << i;
        EXPECT_EQ(seen[i].word, expected[i].word) << i;
    }
}

TEST_F(WindowTest, ChildWindowGetsItsOwnClicksInItsOwnCoordinates) {
    auto top = shownTopLevel();
    auto child = Window::CreateChildWindow(top, {40, 30, 140, 130});
    marqo::testing::waitShown(child->handle);
    int topClicks = 0;
    // Starts at values that the click can't produce, so a handler that didn't run is noticed.
    int childX = -1, childY = -1;
    top->setOnLButtonDown([&](int, int, const Modifiers&) -> LRESULT { return ++topClicks, 0; });
    child->setOnLButtonDown([&](int x, int y, const Modifiers&) -> LRESULT {
        childX = x;
        childY = y;
        return 0;
    });
    sendButton(child->client(), true, 1, 5, 7);
    EXPECT_EQ(childX, 5);
    EXPECT_EQ(childY, 7);
    EXPECT_EQ(topClicks, 0);
    // The child's left edge was given relative to its parent, while getWindowRect uses screen
    // coordinates; the difference must give back 40.
    EXPECT_EQ(child->getWindowRect().left - top->getWindowRect().left, 40);
}

TEST_F(WindowTest, KeysGiveVirtualKeyCodes) {
    auto top = shownTopLevel();
    std::vector<std::pair<std::string, int>> seen;
    top->setOnKeyDown([&](int key) -> LRESULT {
        seen.push_back({"key", key});
        return 0;
    });
    top->setOnSysKeyDown([&](int key) -> LRESULT {
        seen.push_back({"sys", key});
        return 0;
    });
    struct Case {
        guint keyval;
        guint state;
        std::pair<std::string, int> expected;
    };
    // Each key must reach exactly one of the two handlers. F10 counts as a system key even without
    // a modifier, and Alt makes any ordinary key one, as on Windows; Control and Shift don't. F5
    // is VK_F1 + 4.
    const Case cases[] = {
        {GDK_KEY_a, 0, {"key", 'A'}},
        {GDK_KEY_A, GDK_SHIFT_MASK, {"key", 'A'}},
        {GDK_KEY_exclam, GDK_SHIFT_MASK, {"key", '1'}},
        {GDK_KEY_space, 0, {"key", VK_SPACE}},
        {GDK_KEY_Left, GDK_CONTROL_MASK, {"key", VK_LEFT}},
        {GDK_KEY_KP_4, 0, {"key", VK_NUMPAD0 + 4}},
        {GDK_KEY_F5, 0, {"key", VK_F1 + 4}},
        {GDK_KEY_F10, 0, {"sys", VK_F10}},
        {GDK_KEY_x, GDK_MOD1_MASK, {"sys", 'X'}},
        {GDK_KEY_AudioPlay, 0, {"key", VK_MEDIA_PLAY_PAUSE}},
    };
    for (const Case& c : cases) {
        seen.clear();
        sendKey(top->handle, c.keyval, c.state);
        ASSERT_EQ(seen.size(), 1u) << c.keyval;
        EXPECT_EQ(seen[0], c.expected) << c.keyval;
    }
}

TEST_F(WindowTest, ModifierStateDuringAKeyEvent) {
    auto top = shownTopLevel();
    std::vector<bool> states;
    top->setOnKeyDown([&](int) -> LRESULT {
        // The modifiers are read while the event is being handled, since they come from the
        // event's state and not from a real keyboard. 'A' stays false because the key sent is B.
        states = {isKeyDown(VK_SHIFT), isKeyDown(VK_CONTROL), isKeyDown(VK_MENU), isKeyDown('A')};
        return 0;
    });
    sendKey(top->handle, GDK_KEY_B, GDK_SHIFT_MASK | GDK_CONTROL_MASK);
    EXPECT_EQ(states, (std::vector<bool>{true, true, false, false}));
}

TEST_F(WindowTest, NonZeroSysKeyResultLetsGtkHandleTheKey) {
    auto top = shownTopLevel();
    LRESULT answer = 0;
    // Reads answer by reference, so the assignment further down changes the result without a new
    // handler.
    top->setOnSysKeyDown([&](int) { return answer; });
    // Seen from GTK's side: a key the dispatch let through reaches the window's own handling.
    int reachedGtk = 0;
    // A handler connected after the default one is reached only if nobody before it reported the
    // key as handled, so it shows whether the dispatch stopped the event.
    g_signal_connect_after(top->handle, "key-press-event",
                           G_CALLBACK(+[](GtkWidget*, GdkEventKey*, gpointer data) -> gboolean {
                               ++*static_cast<int*>(data);
                               return FALSE;
                           }),
                           &reachedGtk);
    sendKey(top->handle, GDK_KEY_F10);
    // A result of 0 means handled, so GTK must not see the key; the second press, answered with 1,
    // must get through.
    EXPECT_EQ(reachedGtk, 0);
    answer = 1;
    sendKey(top->handle, GDK_KEY_F10);
    EXPECT_EQ(reachedGtk, 1);
}

TEST_F(WindowTest, ModalWindowIsPlacedAndDisablesItsOwner) {
    auto owner = shownTopLevel({100, 100, 900, 700});
    int ownerClicks = 0;
    owner->setOnLButtonDown([&](int, int, const Modifiers&) -> LRESULT { return ++ownerClicks, 0; });
    std::shared_ptr<Window> created;
    // The owner measures 800 by 600 at (100, 100). The window is centred across, 100 + (800 - 400)
    // / 2 = 300, but sits above the middle: its top is 100 below the owner's, a third of the free
    // 300, which gives 200.
    auto modal = Window::CreateModalWindow(owner, 400, 300, [&](std::shared_ptr<Window> w) { created = w; });
    marqo::testing::waitShown(modal->handle);

    EXPECT_EQ(created, modal);
    EXPECT_EQ(modal->getWindowRect(), (Rect{300, 200, 700, 500}));
    GdkRectangle frame;
    // The frame is checked as well as the window's own rectangle, so a placement that forgets the
    // window manager's border would show up here.
    gdk_window_get_frame_extents(gtk_widget_get_window(modal->handle), &frame);
    EXPECT_EQ(frame.x, 300);
    EXPECT_EQ(frame.y, 200);
    EXPECT_FALSE(owner->isEnabled());
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(modal->handle)), GTK_WINDOW(owner->handle));

    // Events sent straight to the owner's widget bypass the modal grab, so it is the owner's
    // disabled state that has to swallow them.
    sendButton(owner->client(), true, 1, 20, 20);
    sendButton(owner->client(), false, 1, 20, 20, GDK_BUTTON1_MASK);
    EXPECT_EQ(ownerClicks, 0);

    // Closing the modal window must undo its effects on the owner: enable it again and return the
    // keyboard focus to its client area.
    modal->destroy();
    pumpEvents();
    EXPECT_TRUE(owner->isEnabled());
    EXPECT_TRUE(gtk_widget_is_focus(owner->client()));
    sendButton(owner->client(), true, 1, 20, 20);
    EXPECT_EQ(ownerClicks, 1);
}

TEST_F(WindowTest, TimerIdsCountPerWindowAndTimersRun) {
    auto a = Window::CreateTopLevelWindow();
    auto b = Window::CreateTopLevelWindow();
    int ticksA = 0, ticksB = 0;
    // Ids start at 1 in each window, so the first timers of a and b share an id and must still be
    // kept apart.
    EXPECT_EQ(a->setTimer(5, [&] { ++ticksA; }), 1);
    // Far too long to fire during the test; it just takes the second id and is still pending when
    // its window is destroyed.
    EXPECT_EQ(a->setTimer(1000000, [] {}), 2);
    EXPECT_EQ(b->setTimer(5, [&] { ++ticksB; }), 1);
    ASSERT_TRUE(pumpUntil([&] { return ticksA >= 2 && ticksB >= 2; }));

    a->destroy();
    // The count is frozen after the destruction, and 30 ms is several periods of the 5 ms timer,
    // so a timer that survived its window would show.
    int afterDestroy = ticksA;
    pumpEvents(30);
    EXPECT_EQ(ticksA, afterDestroy);
    EXPECT_GT(ticksB, 2);
}

TEST_F(WindowTest, OwnScrollBarFollowsDefaultScrolling) {
    auto top = Window::CreateTopLevelWindow(true, false);
    top->setScrollInfo(SB_VERT, 10, 0, 99, 20);  // positions 0..99 with a page of 20
    std::vector<int> reported;
    top->setVScrolled([&](int pos) { reported.push_back(pos); });
    struct Case {
        int code, position, expected;
    };
    // The rows depend on their order, as each starts where the one before ended: 10, 11, 10, 30,
    // 10, 55, 99, 99, 0. The bottom is 99, the maximum itself, and not the last position that
    // leaves a full page of 20.
    const Case cases[] = {
        {SB_LINEDOWN, 0, 11},    {SB_LINEUP, 0, 10}, {SB_PAGEDOWN, 0, 30}, {SB_PAGEUP, 0, 10},
        {SB_THUMBTRACK, 55, 55}, {SB_BOTTOM, 0, 99}, {SB_LINEDOWN, 0, 99}, {SB_TOP, 0, 0},
    };
    for (const Case& c : cases) {
        // The low half of the word carries the scroll code and the high half the position, which
        // matters just for the thumb row.
        windowProc(top->handle, WM_VSCROLL, makeLong(c.code, c.position), 0);
        EXPECT_EQ(top->getScrollPos(SB_VERT), c.expected) << c.code;
    }
    // A line down at the end still reports, as the bar clamps after the move.
    EXPECT_EQ(reported, (std::vector<int>{11, 10, 30, 10, 55, 99, 99, 0}));

    // A replacement handler takes the bar's messages instead.
    std::vector<int> codes;
    top->setVScrollHandler([&](int code, int) {
        codes.push_back(code);
        return 0;
    });
    windowProc(top->handle, WM_VSCROLL, makeLong(SB_PAGEDOWN, 0), 0);
    EXPECT_EQ(codes, std::vector<int>{SB_PAGEDOWN});
    // The position stays where SB_TOP left it: with a handler in place the window no longer moves
    // the bar, so the handler would have to do that itself.
    EXPECT_EQ(top->getScrollPos(SB_VERT), 0);
}

TEST_F(WindowTest, MessageHandlerTakesAnyMessage) {
    auto top = Window::CreateTopLevelWindow();
    std::vector<LPARAM> seen;
    top->setMessageHandler(WM_USER + 1, [&](UINT, WPARAM w, LPARAM l) -> LRESULT {
        seen.push_back(static_cast<LPARAM>(w) + l);
        return 7;
    });
    // The handler's 7 must come back unchanged, as custom messages use the result to answer the
    // sender.
    EXPECT_EQ(windowProc(top->handle, WM_USER + 1, 2, 3), 7);
    EXPECT_EQ(seen, std::vector<LPARAM>{5});
}

TEST_F(WindowTest, TextsAndStyleFlags) {
    auto top = Window::CreateTopLevelWindow();
    top->setTextW(L"Strumvane \u00e9");
    EXPECT_EQ(top->getTextW(), L"Strumvane \u00e9");
    // The narrow form is UTF-8, so the single character é comes back as two bytes.
    EXPECT_EQ(top->getText(), "Strumvane \xc3\xa9");
    // A flag has two sides that must agree: the GTK property, read after each call, and the bit in
    // the Windows style, which the last check reads for all three.
    top->setStyleFlag(WindowStyleFlag::Resize, false);
    EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(top->handle)));
    top->setStyleFlag(WindowStyleFlag::Caption, false);
    EXPECT_FALSE(gtk_window_get_decorated(GTK_WINDOW(top->handle)));
    top->setStyleFlag(WindowStyleFlag::WindowMenu, false);
    EXPECT_FALSE(gtk_window_get_deletable(GTK_WINDOW(top->handle)));
    EXPECT_EQ(top->style() & (WS_THICKFRAME | WS_CAPTION | WS_SYSMENU), 0u);
}

TEST_F(WindowTest, FillMonitorCoversTheWholeMonitor) {
    auto top = shownTopLevel();
    top->fillMonitor(nullptr);
    GdkRectangle geometry;
    gdk_monitor_get_geometry(gdk_display_get_monitor(gdk_display_get_default(), 0), &geometry);
    const Rect expected{geometry.x, geometry.y, geometry.x + geometry.width, geometry.y + geometry.height};
    // The window manager carries out the change, so the rectangle is polled until it matches.
    EXPECT_TRUE(pumpUntil([&] { return top->getWindowRect() == expected; }));
}

TEST_F(WindowTest, ButtonFaceIsTheThemeBackground) {
    // A new widget has a floating reference and no owner. Sinking it makes the test the owner, so
    // the unref below frees the button.
    GtkWidget* probe = gtk_button_new();
    g_object_ref_sink(probe);
    GdkRGBA background;
    ASSERT_TRUE(
        gtk_style_context_lookup_color(gtk_widget_get_style_context(probe), "theme_bg_color", &background));
    g_object_unref(probe);
    const COLORREF face = systemColor(SystemColor::ButtonFace);
    // Theme channels run from 0 to 1 and are scaled to 0 to 255; the tolerance of 1 allows for
    // rounding either way.
    EXPECT_NEAR(redOf(face), background.red * 255, 1);
    EXPECT_NEAR(greenOf(face), background.green * 255, 1);
    EXPECT_NEAR(blueOf(face), background.blue * 255, 1);
}

TEST_F(WindowTest, DpiAndMessageFont) {
    auto top = Window::CreateTopLevelWindow();
    EXPECT_GT(top->getDpi(), 0);
    FontDesc font = top->getMessageFont();
    EXPECT_FALSE(font.faceName.empty());
    // Windows fonts use a negative height for the size of the characters themselves and a positive
    // one for the whole line cell.
    EXPECT_LT(font.height, 0);
    // The height is in pixels, so the font must carry the same DPI as the window it was made for.
    EXPECT_EQ(font.dpi, top->getDpi());
}

}  // namespace
}  // namespace nimbwin::testing
