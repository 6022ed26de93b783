/*
 * Checks a toolbar that is built from JSON and shows command buttons, separators and a playback
 * speed control. The fixture creates the assets and commands, then the shortcuts, the main window
 * and the speed controller, and builds the toolbar from them. Command state, finished icons and
 * speed changes from other threads take effect when queue 0 is pumped, so the tests alternate
 * between changing something, pumping that queue or the GTK events, and looking at the widgets.
 * Other tests cover sizes at 96 and 144 DPI, keyboard focus after clicks, damaged configurations
 * and destruction while icons are still being rendered.
 */
#include "shell/ui/MainToolbar.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "audio/PlaybackSpeedController.h"
#include "shell/ui/ToolbarButton.h"
#include "shell/ui/ToolbarSeparator.h"
#include "shell/ui/ToolbarSpeedCtrl.h"
#include "shell/ui/WinMainShortcuts.h"
#include "tests/shell/ui/ShellUiFixture.h"
#include "tests/support/DisplayTest.h"
#include "tests/support/LogCapture.h"
#include "tests/support/app/TestApplication.h"
#include "win32/window/Controls.h"

namespace marqo {
namespace {

using testing::bitmapImage;
using testing::LogCapture;
using testing::ScriptedCommand;
using testing::ShellAssets;

constexpr const char* kTexts = R"({"default": "en", "strings": {
    "tip_open": {"en": "Open a song"}, "tip_play": {"en": "Play"}, "playback_speed": {"en": "Speed"}}})";

// The tests address controls by their position in "content": 0 is Open, 1 is Hide, 2 the
// separator, 3 PlayPause with two icons, and 4 the speed control. Inserting an item shifts these
// indexes and the pixel sums that some tests use.
constexpr const char* kToolbar = R"({
  "pcmPlayback": {"timeScale": {"min": 25, "max": 200}},
  "mainShortcuts": [{"key": "O", "primary": true, "modifiers": ["ctrl"], "cmd": "Open"},
                    {"key": "space", "primary": true, "cmd": "PlayPause"}],
  "mainToolbar": {"size": 32, "separatorSize": 8, "content": [
    {"type": "cmd", "cmd": "Open", "icon": ["icons/open.svg"], "tooltip": "tip_open"},
    {"type": "cmd", "cmd": "Hide", "icon": ["icons/save.svg"]},
    {"type": "separator"},
    {"type": "cmd", "cmd": "PlayPause", "icon": ["icons/play.svg", "icons/pause.svg"]},
    {"type": "playSpeed", "width": 220, "height": 28}
  ]}})";

// The pointer leaves the widget (with the first button held).
void sendLeave(GtkWidget* widget) {
    GdkEvent* event = gdk_event_new(GDK_LEAVE_NOTIFY);
    // Freeing the event also releases its window, so the event needs a reference of its own.
    event->crossing.window = GDK_WINDOW(g_object_ref(testing::eventWindowOf(widget)));
    event->crossing.send_event = TRUE;
    event->crossing.time = GDK_CURRENT_TIME;
    // Well outside a button, which is 32 pixels wide at 96 DPI.
    event->crossing.x = 500;
    event->crossing.y = 5;
    event->crossing.mode = GDK_CROSSING_NORMAL;
    event->crossing.detail = GDK_NOTIFY_ANCESTOR;
    event->crossing.state = GDK_BUTTON1_MASK;
    // An event made by hand carries no device, and GTK consults the device when it decides where
    // the event goes.
    gdk_event_set_device(event, testing::pointerDevice());
    gtk_main_do_event(event);
    gdk_event_free(event);
}

// Each test starts with a shown 640 pixel wide window and the toolbar above it in a freshly built
// state. The commands, the controller and the toolbar stay reachable as members, so a test can
// change a command's state and look at the resulting button.
class MainToolbarTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SV_REQUIRE_DISPLAY();
        build(kToolbar);
    }
    void build(const std::string& config) {
        assets = std::make_unique<ShellAssets>(config, kTexts);
        open = assets->addCommand("Open");
        hide = assets->addCommand("Hide");
        play = assets->addCommand("PlayPause");
        // The test thread is the UI thread: it owns queue 0, so refreshes on it apply at once.
        assets->context->scheduler.pump(0);
        // The shortcuts must be complete before the toolbar is built, since a button's tooltip
        // includes the primary shortcut of its command.
        shortcuts.build(assets->context);
        main = nimbwin::Window::CreateTopLevelWindow();
        main->move(40, 40, 640, 200);
        // Only the key code is filled in, so this handler serves shortcuts without modifiers:
        // space reaches PlayPause, while ctrl+O could not be triggered through it.
        main->setOnKeyDown([this](int key) -> nimbwin::LRESULT {
            KeyCombo combo;
            combo.key = key;
            shortcuts.execute(combo);
            return 0;
        });
        speed = PlaybackSpeedController::create();
        toolbar = std::make_unique<MainToolbar>();
        toolbar->build(assets->context, main, speed, shortcuts);
        toolbar->relayout(640);
        main->show();
        testing::waitShown(main->handle);
    }
    void TearDown() override {
        // TearDown also runs when SetUp ended before build, for instance without a display;
        // nothing exists then.
        if (!assets) return;
        // Lets the icons arrive while the toolbar still exists. This dereferences the toolbar, so
        // a test that destroys it has to put another one in its place.
        waitForIcons();
        toolbar.reset();
        if (main) main->destroy();
        testing::pumpEvents();
        // Work that is still queued runs here, while the assets and their scheduler are alive.
        assets->context->scheduler.pump(0);
    }

    // An index past the end throws, and an index that belongs to another kind of control, such as
    // 2, gives null.
    std::shared_ptr<ToolbarButton> button(size_t index) {
        return std::dynamic_pointer_cast<ToolbarButton>(toolbar->controls().at(index));
    }
    std::shared_ptr<ToolbarSpeedCtrl> speedCtrl() {
        for (const auto& control : toolbar->controls())
            if (auto found = std::dynamic_pointer_cast<ToolbarSpeedCtrl>(control)) return found;
        return nullptr;
    }
    // Pumps queue 0 until every button shows icons of `side` pixels.
    bool waitForIcons(int side = -1) {
        // The scheduler has to be pumped inside the condition, because finished icons are
        // installed by work on queue 0 and waiting alone would not bring them in.
        return testing::pumpUntil([&] {
            assets->context->scheduler.pump(0);
            for (const auto& control : toolbar->controls()) {
                auto b = std::dynamic_pointer_cast<ToolbarButton>(control);
                if (!b) continue;
                auto icons = b->currentIcons();
                if (icons.empty()) return false;
                // Only the first icon of a button is measured. With the default of -1 any size
                // will do; after a DPI change a test passes the new side, so that icons of the
                // earlier size do not end the wait.
                if (side >= 0 && icons[0]->width() != side) return false;
            }
            return true;
        });
    }
    // A widget's left edge relative to the toolbar's.
    int leftOf(GtkWidget* widget) {
        // Gives GTK time to carry out a pending layout; before that the rectangles would still be
        // the old ones.
        testing::pumpEvents(30);
        return testing::screenRectOf(widget).x - testing::screenRectOf(toolbar->window()->handle).x;
    }

    std::unique_ptr<ShellAssets> assets;
    std::shared_ptr<ScriptedCommand> open, hide, play;
    WinMainShortcuts shortcuts;
    std::shared_ptr<nimbwin::Window> main;
    std::shared_ptr<PlaybackSpeedController> speed;
    std::unique_ptr<MainToolbar> toolbar;
};

TEST_F(MainToolbarTest, SizesFollowTheDpiAndASeparatorScalesOnlyAfterAChange) {
    ASSERT_EQ(toolbar->controls().size(), 5u);
    EXPECT_EQ(toolbar->height(), 32);
    EXPECT_EQ(toolbar->relayout(640), 32);
    ASSERT_TRUE(waitForIcons(16));
    EXPECT_EQ(button(0)->width(), 32);
    EXPECT_EQ(button(0)->currentIcons()[0]->height(), 16);
    EXPECT_EQ(button(3)->currentIcons().size(), 2u);
    // The toolbar knows its sizes at once, but the widget's allocation follows only when GTK lays
    // out the window.
    testing::pumpEvents(30);
    GtkAllocation allocation;
    gtk_widget_get_allocation(button(0)->nativeButton()->handle, &allocation);
    EXPECT_EQ(allocation.width, 32);
    EXPECT_EQ(allocation.height, 32);
    EXPECT_EQ(toolbar->controls()[2]->width(), 8);

    // The factor is 144 / 96 = 1.5: the height goes from 32 to 48, icons from 16 to 24, the
    // separator from 8 to 12 and the speed control from 220 to 330.
    toolbar->onDpiChanged(144);
    EXPECT_EQ(toolbar->height(), 48);
    EXPECT_EQ(button(0)->width(), 48);
    ASSERT_TRUE(waitForIcons(24));
    EXPECT_EQ(button(3)->currentIcons()[1]->height(), 24);
    EXPECT_EQ(toolbar->controls()[2]->width(), 12);
    EXPECT_EQ(speedCtrl()->width(), 330);
    testing::pumpEvents(30);
    gtk_widget_get_allocation(button(0)->nativeButton()->handle, &allocation);
    EXPECT_EQ(allocation.width, 48);
    gtk_widget_get_allocation(toolbar->window()->handle, &allocation);
    EXPECT_EQ(allocation.height, 48);
}

TEST_F(MainToolbarTest, BuiltAt144DpiAndASeparatorKeepsItsConfiguredWidth) {
    waitForIcons();
    // The toolbar built by the fixture goes first, so that the new one is the only toolbar in the
    // main window.
    toolbar.reset();
    GdkScreen* screen = gdk_screen_get_default();
    const double before = gdk_screen_get_resolution(screen);
    // The resolution belongs to the default screen and is seen by the whole process, so it is
    // changed only around the build call and put back before the checks.
    gdk_screen_set_resolution(screen, 144);
    toolbar = std::make_unique<MainToolbar>();
    toolbar->build(assets->context, main, speed, shortcuts);
    gdk_screen_set_resolution(screen, before);
    EXPECT_EQ(toolbar->height(), 48);
    EXPECT_EQ(button(0)->width(), 48);
    // Here the separator differs from the rest: the button size is scaled during the build, 32 to
    // 48, while the separator keeps its 8 pixels. In the test above it became 12 through a DPI
    // change.
    EXPECT_EQ(toolbar->controls()[2]->width(), 8);
    EXPECT_TRUE(waitForIcons(24));
}

TEST_F(MainToolbarTest, FaceIsTheThemesBackground) {
    testing::pumpEvents(50);
    const GdkRectangle strip = testing::screenRectOf(toolbar->window()->handle);
    // Right of the controls (32 + 32 + 8 + 32 + 220 pixels).
    const testing::Screenshot shot = testing::grabScreen(strip.x + 600, strip.y + 16, 1, 1);
    ASSERT_EQ(shot.width, 1);
    const nimbwin::COLORREF face = nimbwin::systemColor(nimbwin::SystemColor::ButtonFace);
    // A COLORREF has red in its lowest byte, the screenshot has blue there, so the outer bytes
    // change places: 0x00F0C8A0 becomes 0xA0C8F0.
    const uint32_t expected = ((face & 0xFF) << 16) | (face & 0xFF00) | ((face >> 16) & 0xFF);
    EXPECT_EQ(shot.at(0, 0), expected);
}

TEST_F(MainToolbarTest, HiddenButtonTakesNoSpace) {
    GtkWidget* playWidget = button(3)->nativeButton()->handle;
    EXPECT_EQ(leftOf(playWidget), 32 + 32 + 8);
    // The fourth value is the visibility; the first one, false further down, is whether the button
    // can be pressed. The state only reaches the button through updateCommands.
    hide->setState({true, false, 0, false, {}});
    toolbar->updateCommands();
    EXPECT_FALSE(button(1)->isVisible());
    // The layout follows at the next pump of queue 0.
    assets->context->scheduler.pump(0);
    // Without the 32 pixels of the second button the play button moves from 72 to 40.
    EXPECT_EQ(leftOf(playWidget), 32 + 8);
    hide->setState({false, false, 0, true, {}});
    toolbar->updateCommands();
    assets->context->scheduler.pump(0);
    EXPECT_EQ(leftOf(playWidget), 32 + 32 + 8);
    EXPECT_FALSE(gtk_widget_get_sensitive(button(1)->nativeButton()->handle));
    // Refreshing asks the commands for their state and must not run them.
    EXPECT_EQ(open->runs() + hide->runs() + play->runs(), 0);
}

TEST_F(MainToolbarTest, StateValuePicksTheIconAndAValueWithoutIconKeepsTheImage) {
    ASSERT_TRUE(waitForIcons(16));
    auto b = button(3);
    const auto icons = b->currentIcons();
    ASSERT_EQ(icons.size(), 2u);
    // If both icons were the same image, the comparisons below would hold whichever one was shown.
    ASSERT_NE(bitmapImage(icons[0]), bitmapImage(icons[1]));
    EXPECT_EQ(testing::toolbarImage(*b), bitmapImage(icons[0]));
    // The third value selects the icon, here the second of two.
    play->setState({true, false, 1, true, {}});
    toolbar->updateCommands();
    EXPECT_EQ(b->iconIndex(), 1);
    EXPECT_EQ(testing::toolbarImage(*b), bitmapImage(icons[1]));
    // With two icons the value 5 has no image, so the one chosen by the value 1 stays.
    play->setState({true, false, 5, true, {}});
    toolbar->updateCommands();
    EXPECT_EQ(testing::toolbarImage(*b), bitmapImage(icons[1]));
    // New icons (a DPI change) come in at the current index.
    toolbar->onDpiChanged(144);
    // The state changes while the new icons are still on their way. Index 0 is therefore the
    // current one when the 24 pixel icons are installed, and the last check expects the first of
    // them.
    play->setState({true, false, 0, true, {}});
    toolbar->updateCommands();
    ASSERT_TRUE(waitForIcons(24));
    EXPECT_EQ(testing::toolbarImage(*b), bitmapImage(b->currentIcons()[0]));
}

TEST_F(MainToolbarTest, TooltipShowsThePrimaryShortcut) {
    // The text for "tip_open" is followed by the shortcut in brackets, written in the modifier
    // order of the key combination's own text form.
    EXPECT_EQ(button(0)->nativeButton()->tooltip, L"Open a song (ctrl+O)");
    // GTK returns a newly allocated string, which the caller has to free.
    gchar* text = gtk_widget_get_tooltip_text(button(0)->nativeButton()->handle);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "Open a song (ctrl+O)");
    g_free(text);
    // No "tooltip": none, even with a shortcut.
    EXPECT_EQ(gtk_widget_get_tooltip_text(button(3)->nativeButton()->handle), nullptr);
}

TEST_F(MainToolbarTest, TrackbarSetsTheSpeedAndFollowsItsChanges) {
    auto control = speedCtrl();
    ASSERT_TRUE(control);
    // No pumping is needed anywhere in this test: changes made on the UI thread reach the
    // trackbar, the read-out and the controller within the call.
    EXPECT_EQ(speed->speedPercent, 100);
    EXPECT_EQ(control->valueText()->getTextW(), L"100%");
    EXPECT_EQ(control->labelText()->getTextW(), L"Speed");
    // What a drag does: the scale's value changes.
    gtk_range_set_value(GTK_RANGE(control->trackbarControl()->handle), 75);
    EXPECT_EQ(speed->speedPercent, 75);
    EXPECT_EQ(control->valueText()->getTextW(), L"75%");
    // "Speed Down 10" elsewhere on the UI thread.
    speed->setSpeed(65);
    EXPECT_EQ(control->trackbarControl()->getPos(), 65);
    EXPECT_EQ(control->valueText()->getTextW(), L"65%");
    // Beyond the range: the trackbar clamps and hands the clamped speed back.
    speed->setSpeed(300);
    // The limit of 200 is the "max" of "pcmPlayback/timeScale" in the configuration. The
    // controller itself accepted 300, and it is brought back to 200 through the trackbar.
    EXPECT_EQ(control->trackbarControl()->getPos(), 200);
    EXPECT_EQ(speed->speedPercent, 200);
}

// Returns what the last layout pass assigned, so events must have been pumped since the change
// under test.
GdkRectangle allocationIn(GtkWidget* widget) {
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    return {allocation.x, allocation.y, allocation.width, allocation.height};
}

// Caption, trackbar and read-out sit side by side in the strip, none covering another, the
// texts as large as their text and the trackbar as large as the theme's scale, at 96 and at
// 144 DPI; a caption too long for the configured width widens the control.
TEST_F(MainToolbarTest, SpeedControlPartsKeepClearOfEachOther) {
    struct Case {
        int dpi;
        std::wstring caption;
    };
    // The cases share one toolbar, so the DPI goes 96, 144, 96, 144 and the control also has to
    // shrink again, the third time with the longer caption.
    const Case cases[] = {{96, L"Speed"},
                          {144, L"Speed"},
                          {96, L"Wiedergabegeschwindigkeit"},
                          {144, L"Wiedergabegeschwindigkeit"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        auto control = speedCtrl();
        // The caption is changed before the DPI call, so that the layout made by that call already
        // has the new text to measure.
        control->labelText()->setTextW(c.caption);
        toolbar->onDpiChanged(c.dpi);
        const int strip = toolbar->height();
        GtkWidget* panel = control->panelWindow()->handle;
        // The new sizes are requested at once but arrive with GTK's layout, so the parts are
        // measured only when the panel has taken on both its width and the strip's height.
        ASSERT_TRUE(testing::pumpUntil([&] {
            const GdkRectangle r = allocationIn(panel);
            return r.width == control->width() && r.height == strip;
        }));
        testing::pumpEvents();
        const GdkRectangle parts[] = {allocationIn(control->labelText()->handle),
                                      allocationIn(control->trackbarControl()->handle),
                                      allocationIn(control->valueText()->handle)};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_GE(parts[i].x, 0) << i;
            EXPECT_GE(parts[i].y, 0) << i;
            EXPECT_LE(parts[i].x + parts[i].width, control->width()) << i;
            EXPECT_LE(parts[i].y + parts[i].height, strip) << i;
            // Comparing each part only with those after it covers the three pairs once. Parts that
            // merely touch do not intersect.
            for (size_t j = i + 1; j < 3; ++j)
                EXPECT_FALSE(gdk_rectangle_intersect(&parts[i], &parts[j], nullptr)) << i << j;
        }
        const auto caption = control->labelText()->textExtent(c.caption);
        EXPECT_GE(parts[0].width, caption.width);
        EXPECT_GE(parts[0].height, caption.height);
        // 200 is the top of the configured speed range, so the read-out must have room for this
        // text even while it shows a smaller value.
        const auto widest = control->valueText()->textExtent(L"200%");
        EXPECT_GE(parts[2].width, widest.width);
        EXPECT_GE(parts[2].height, widest.height);
        GtkRequisition minimum, natural;
        gtk_widget_get_preferred_size(control->trackbarControl()->handle, &minimum, &natural);
        EXPECT_GE(parts[1].height, minimum.height);
        // The trackbar keeps at least 120 pixels at 96 DPI, which is 180 at 144.
        EXPECT_GE(parts[1].width, 120 * c.dpi / 96);
        if (c.caption == L"Speed") {
            // 220 pixels at 96 DPI and 330 at 144. With the long caption the same figure is a
            // lower bound, because the control grows instead of squeezing its parts.
            EXPECT_EQ(control->width(), 220 * c.dpi / 96) << "the configured width";
        } else {
            EXPECT_GT(control->width(), 220 * c.dpi / 96) << "widened for the caption";
        }
    }
}

TEST_F(MainToolbarTest, ThreadSpeedChangedElsewhereReachesTheTrackbarOnTheUiThread) {
    auto control = speedCtrl();
    std::thread renderer([&] { speed->setSpeed(55); });
    // Joining first makes sure that the speed has been set, so the 100 on the next line shows a
    // change waiting in queue 0 and not one that has yet to happen.
    renderer.join();
    EXPECT_EQ(control->trackbarControl()->getPos(), 100);
    assets->context->scheduler.pump(0);
    EXPECT_EQ(control->trackbarControl()->getPos(), 55);
    EXPECT_EQ(control->valueText()->getTextW(), L"55%");
}

TEST_F(MainToolbarTest, AfterAClickASpacePressReachesItsShortcut) {
    GtkWidget* openWidget = button(0)->nativeButton()->handle;
    testing::sendClick(openWidget, 5, 5);
    testing::pumpEvents(20);
    EXPECT_EQ(open->runs(), 1);
    // A focused GTK button is pressed by the space key. Had the click left the focus on the Open
    // button, this key would run Open again instead of PlayPause, so both counters are checked.
    testing::sendKey(main->handle, GDK_KEY_space);
    testing::pumpEvents(20);
    EXPECT_EQ(play->runs(), 1);
    EXPECT_EQ(open->runs(), 1);
    // A press that leaves the button before its release clicks nothing and takes no focus.
    testing::sendButton(openWidget, true, 1, 5, 5);
    sendLeave(openWidget);
    // The state of a release event still includes the button being released, hence the mask.
    testing::sendButton(openWidget, false, 1, 500, 5, GDK_BUTTON1_MASK);
    testing::pumpEvents(20);
    testing::sendKey(main->handle, GDK_KEY_space);
    testing::pumpEvents(20);
    EXPECT_EQ(open->runs(), 1);
    EXPECT_EQ(play->runs(), 2);
    // Releasing the trackbar gives the focus back.
    GtkWidget* scale = speedCtrl()->trackbarControl()->handle;
    // Pressing a scale gives it the focus too, and keys would then go to it. After the release,
    // space must reach the window's shortcut again.
    testing::sendButton(scale, true, 1, 10, 5);
    testing::sendButton(scale, false, 1, 10, 5, GDK_BUTTON1_MASK);
    testing::pumpEvents(20);
    testing::sendKey(main->handle, GDK_KEY_space);
    testing::pumpEvents(20);
    EXPECT_EQ(play->runs(), 3);
}

TEST(MainToolbar, BadItemsAreSkippedAndMissingSizesReadTheirDefaults) {
    SV_REQUIRE_DISPLAY();
    // The window and the controller are shared by the blocks below; each block builds its own
    // toolbar on them and destroys it at the end.
    auto main = nimbwin::Window::CreateTopLevelWindow();
    auto speed = PlaybackSpeedController::create();
    {
        LogCapture log;
        // Both sizes are absent, and items 0 to 6 each have a defect that keeps them out: a wrong
        // type, a missing field or an unknown kind. The button whose icon file does not exist
        // (item 7) and the separator (item 8) are still created.
        ShellAssets assets(R"({"pcmPlayback": {"timeScale": {"min": 25, "max": 200}},
          "mainToolbar": {"content": [
            7,
            {"cmd": "Open"},
            {"type": "cmd"},
            {"type": "cmd", "cmd": "Open", "icon": "icons/open.svg"},
            {"type": "cmd", "cmd": "Open", "icon": [3]},
            {"type": "playSpeed", "width": 220},
            {"type": "spinner"},
            {"type": "cmd", "cmd": "Open", "icon": ["icons/none.svg"]},
            {"type": "separator"}
          ]}})",
                           kTexts);
        WinMainShortcuts shortcuts;
        // Declared after the assets and the shortcuts it is built from, and so destroyed before
        // them.
        MainToolbar toolbar;
        toolbar.build(assets.context, main, speed, shortcuts);
        // Skipped items leave no gap: item 7 becomes control 0 and item 8 becomes control 1.
        ASSERT_EQ(toolbar.controls().size(), 2u);
        EXPECT_EQ(toolbar.height(), 32);
        EXPECT_EQ(toolbar.controls()[0]->width(), 32);
        EXPECT_EQ(toolbar.controls()[1]->width(), 8);
        const auto errors = log.withPrefix("Strumvane E: ");
        ASSERT_EQ(errors.size(), 8u);
        // The sizes are read before the items, so the first two lines are about them and item 0
        // follows at index 2. An item without a readable type appears as "(?)".
        EXPECT_EQ(errors[0], "Strumvane E: MainToolbar::build no number at \"mainToolbar/size\": using 32");
        EXPECT_EQ(errors[1],
                  "Strumvane E: MainToolbar::build no number at \"mainToolbar/separatorSize\": using 8");
        EXPECT_EQ(errors[2], "Strumvane E: MainToolbar::build skipping item 0 (?): not an object");
        EXPECT_EQ(errors[4],
                  "Strumvane E: MainToolbar::build skipping item 2 (cmd): a button needs a string \"cmd\"");
        // A missing icon file gives a blank icon of the icon size.
        auto button = std::dynamic_pointer_cast<ToolbarButton>(toolbar.controls()[0]);
        // Even the blank icon comes through the queue and is not there directly after the build.
        ASSERT_TRUE(testing::pumpUntil([&] {
            assets.context->scheduler.pump(0);
            return !button->currentIcons().empty();
        }));
        EXPECT_EQ(button->currentIcons()[0]->width(), 16);
    }
    // In the first section the toolbar is missing altogether; in the second its "content" is an
    // object where an array is needed. Both give an empty toolbar that still has a window, and
    // refreshing it must work as usual.
    for (const char* section :
         {R"({})", R"({"mainToolbar": {"size": 32, "separatorSize": 8, "content": {}}})"}) {
        LogCapture log;
        ShellAssets assets(section, kTexts);
        WinMainShortcuts shortcuts;
        MainToolbar toolbar;
        toolbar.build(assets.context, main, speed, shortcuts);
        EXPECT_TRUE(toolbar.controls().empty());
        EXPECT_TRUE(toolbar.window());
        EXPECT_TRUE(log.contains("MainToolbar::build no array at \"mainToolbar/content\"")) << section;
        toolbar.updateCommands();
        assets.context->scheduler.pump(0);
    }
    // A speed control without the speed range is skipped.
    {
        LogCapture log;
        // The item has the same type, width and height as the one in kToolbar, so the absent
        // "pcmPlayback" section is what makes the difference.
        ShellAssets assets(R"({"mainToolbar": {"size": 32, "separatorSize": 8, "content": [
            {"type": "playSpeed", "width": 220, "height": 28}]}})",
                           kTexts);
        WinMainShortcuts shortcuts;
        MainToolbar toolbar;
        toolbar.build(assets.context, main, speed, shortcuts);
        EXPECT_TRUE(toolbar.controls().empty());
        EXPECT_EQ(log.withPrefix("Strumvane E: MainToolbar::build skipping item 0 (playSpeed)").size(), 1u);
    }
    main->destroy();
    testing::pumpEvents();
}

// Refreshes start on the thread that executed a command while the UI thread pumps its queue
// and installs icons.
TEST_F(MainToolbarTest, ThreadRefreshesApplyOnTheUiThread) {
    // Written by the test thread and read by the other one, so it has to be atomic.
    std::atomic<bool> stop{false};
    std::thread renderer([&] {
        while (!stop) {
            toolbar->updateCommands();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    for (int i = 0; i < 30; ++i) {
        // Even rounds enable the button with icon 0, odd rounds disable it with icon 1, so
        // successive refreshes have something to change.
        play->setState({i % 2 == 0, false, i % 2, true, {}});
        assets->context->scheduler.pump(0);
        testing::pumpEvents();
    }
    stop = true;
    // After the join no refresh can start on the other thread, so the state set next is the last
    // one.
    renderer.join();
    play->setState({false, false, 1, true, {}});
    toolbar->updateCommands();
    // Refreshes from the thread may still be queued ahead of the last one; repeated pumping works
    // them off before the result is checked.
    for (int i = 0; i < 20; ++i) assets->context->scheduler.pump(0);
    EXPECT_FALSE(gtk_widget_get_sensitive(button(3)->nativeButton()->handle));
    EXPECT_EQ(button(3)->iconIndex(), 1);
    EXPECT_EQ(play->runs(), 0);
}

// The toolbar goes (the program exits) while its icons still render on the workers.
TEST_F(MainToolbarTest, ThreadIconTasksOutliveTheToolbar) {
    // The DPI alternates between 96 and 144, so icons of both sizes are requested in quick
    // succession and none are waited for.
    for (int i = 0; i < 5; ++i) toolbar->onDpiChanged(96 + 48 * (i % 2));
    // The weak pointer shows whether anything besides the toolbar owns the button. It must be
    // expired as soon as the toolbar is gone, so a pending icon task may not keep the button
    // alive.
    std::weak_ptr<ToolbarCtrl> weakButton = toolbar->controls()[0];
    toolbar.reset();
    main->destroy();
    // An empty pointer tells TearDown that the window has already been destroyed.
    main.reset();
    EXPECT_TRUE(weakButton.expired());
    // The late icon tasks find no button window and do nothing.
    for (int i = 0; i < 50; ++i) {
        assets->context->scheduler.pump(0);
        testing::pumpEvents(2);
    }
    // TearDown goes through the toolbar's controls while waiting for icons. An unbuilt toolbar has
    // none, so that wait ends at once.
    toolbar = std::make_unique<MainToolbar>();
}

// The shipped toolbar over the application: it builds without an error line, and the "Speed"
// command moves the trackbar.
TEST(MainToolbarWithApplication, ShippedToolbarFollowsTheSpeedCommand) {
    SV_REQUIRE_DISPLAY();
    testing::TestApplication app;
    WinMainShortcuts shortcuts;
    shortcuts.build(app.context);
    auto main = nimbwin::Window::CreateTopLevelWindow();
    {
        // The block ends the toolbar's life before the main window is destroyed below.
        LogCapture log;
        MainToolbar toolbar;
        toolbar.build(app.context, main, app.speedController, shortcuts);
        EXPECT_EQ(toolbar.relayout(800), 32);
        EXPECT_EQ(log.countWithPrefix("Strumvane E: "), 0u);
        std::shared_ptr<ToolbarSpeedCtrl> speedCtrl;
        for (const auto& control : toolbar.controls())
            if (auto found = std::dynamic_pointer_cast<ToolbarSpeedCtrl>(control)) speedCtrl = found;
        ASSERT_TRUE(speedCtrl);
        app.executeCommand("Speed Down 10");
        // The result is checked after one round of the application's queues: 100 less 10 gives 90
        // on the trackbar, in the read-out and in the controller.
        app.pumpOnce();
        EXPECT_EQ(speedCtrl->trackbarControl()->getPos(), 90);
        EXPECT_EQ(speedCtrl->valueText()->getTextW(), L"90%");
        EXPECT_EQ(app.speedController->speedPercent, 90);
        toolbar.updateCommands();
        // Waits until each button has at least one icon, so the toolbar is not torn down while its
        // first icons are outstanding.
        EXPECT_TRUE(app.pumpUntil([&] {
            for (const auto& control : toolbar.controls()) {
                auto button = std::dynamic_pointer_cast<ToolbarButton>(control);
                if (button && button->currentIcons().empty()) return false;
            }
            return true;
        }));
    }
    main->destroy();
    testing::pumpEvents();
}

}  // namespace
}  // namespace marqo
