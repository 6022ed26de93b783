/*
 * Builds the main menu from JSON with scripted commands behind its items and reads the result back
 * from the native GTK menus. The fixture registers the commands and builds the shortcuts first,
 * since the menu takes both from there. A test then sets a command's state, calls updateCommands()
 * and compares text, enabled state and check mark. Refreshes query commands but must not run them,
 * which the run counters verify. A refresh made on the UI thread applies at once, while one from
 * another thread waits in the scheduler's queue until it is pumped.
 */
#include "shell/ui/MainMenu.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "shell/ui/WinMainShortcuts.h"
#include "tests/shell/ui/ShellUiFixture.h"
#include "tests/support/DisplayTest.h"
#include "tests/support/LogCapture.h"
#include "win32/window/Menu.h"
#include "win32/window/Window.h"

namespace marqo {
namespace {

using testing::LogCapture;
using testing::ScriptedCommand;
using testing::ShellAssets;

constexpr const char* kTexts = R"({"default": "en", "strings": {
    "menu_root": {"en": "Menu"}, "menu_empty": {"en": "Empty"}, "menu_file": {"en": "File"}, "menu_open": {"en": "Open"}, "menu_label": {"en": "Sections"},
    "menu_nested": {"en": "Nested"}, "menu_deep": {"en": "Deep"}, "menu_play": {"en": "Play"}}})";

// The tests address items by their position under "menu_file": 0 Open, 1 the label, 2 the
// separator, 3 Play, 4 Nested, 5 Empty. The separator takes an index too, so inserting or moving
// an entry shifts the numbers used below.
constexpr const char* kMenu = R"({
  "mainShortcuts": [{"key": "O", "primary": true, "modifiers": ["ctrl"], "cmd": "Open"},
                    {"key": "P", "primary": false, "cmd": "Play"}],
  "mainMenu": {"type": "submenu", "name": "menu_root", "content": [
    {"type": "submenu", "name": "menu_file", "content": [
      {"type": "cmd", "name": "menu_open", "cmd": "Open"},
      {"type": "text", "name": "menu_label"},
      {"type": "separator"},
      {"type": "cmd", "name": "menu_play", "cmd": "Play"},
      {"type": "submenu", "name": "menu_nested", "content": [
        {"type": "cmd", "name": "menu_deep", "cmd": "Deep"}]},
      {"type": "submenu", "name": "menu_empty", "content": []}
    ]}]}})";

class MainMenuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SV_REQUIRE_DISPLAY();
        assets = std::make_unique<ShellAssets>(kMenu, kTexts);
        open = assets->addCommand("Open");
        play = assets->addCommand("Play");
        deep = assets->addCommand("Deep");
        shortcuts.build(assets->context);
        // The test thread is the UI thread: it owns queue 0, so refreshes on it apply at once.
        assets->context->scheduler.pump(0);
        menu.build(assets->context, shortcuts);
    }
    // GoogleTest calls this even when SetUp skipped for want of a display, and assets is still
    // null then. The last pump runs refreshes still queued while the menu exists.
    void TearDown() override {
        testing::pumpEvents();
        if (assets) assets->context->scheduler.pump(0);
    }

    // Looks the submenu up anew on each call, because a rebuild replaces the tree and an item kept
    // from before would belong to the old one.
    std::shared_ptr<MainMenu::MenuItem> file() { return menu.getRoot()->children.at(0); }

    // Declared first and so destroyed last: the shortcuts and the menu are built from its context
    // and go before it.
    std::unique_ptr<ShellAssets> assets;
    std::shared_ptr<ScriptedCommand> open, play, deep;
    WinMainShortcuts shortcuts;
    MainMenu menu;
};

TEST_F(MainMenuTest, BuildsItemsWithTheirPrimaryShortcutAfterATab) {
    auto f = file();
    EXPECT_EQ(f->text, L"File");
    ASSERT_EQ(f->children.size(), 6u);
    EXPECT_EQ(f->menu->getItemText(f->children[0]->id), L"Open\tctrl+O");
    EXPECT_EQ(f->menu->getItemText(f->children[1]->id), L"Sections");
    // "Play" has a shortcut, but none marked primary.
    EXPECT_EQ(f->menu->getItemText(f->children[3]->id), L"Play");
    EXPECT_TRUE(f->children[5]->children.empty());
    // A submenu without entries still gets a native menu of its own.
    ASSERT_TRUE(f->children[5]->menu);
    f->menu->runCommand(f->children[0]->id);
    EXPECT_EQ(open->runs(), 1);
}

TEST_F(MainMenuTest, RefreshFollowsTheStateAndNeverRunsACommand) {
    auto f = file();
    const uint32_t openId = f->children[0]->id;
    const uint32_t labelId = f->children[1]->id;
    // The first value is the enabled state, the second the check mark, and the last a text that
    // replaces the configured one. The shortcut is appended to that text as well; with no text
    // given, "Open" comes back.
    open->setState({false, true, 0, true, std::string("Öffnen")});
    menu.updateCommands();
    EXPECT_FALSE(f->menu->isItemEnabled(openId));
    EXPECT_TRUE(f->menu->isItemChecked(openId));
    EXPECT_EQ(f->menu->getItemText(openId), L"Öffnen\tctrl+O");
    open->setState({true, false, 0, true, std::nullopt});
    menu.updateCommands();
    EXPECT_TRUE(f->menu->isItemEnabled(openId));
    EXPECT_FALSE(f->menu->isItemChecked(openId));
    EXPECT_EQ(f->menu->getItemText(openId), L"Open\tctrl+O");
    // The text label is disabled at build and left alone by refreshes.
    EXPECT_FALSE(f->menu->isItemEnabled(labelId));
    EXPECT_EQ(f->menu->getItemText(labelId), L"Sections");
    EXPECT_EQ(open->runs() + play->runs() + deep->runs(), 0);
}

// Open and Exit never report a check: they show no empty box. An item shows its box from its
// first check on, in the same place, and still runs its command when chosen.
TEST_F(MainMenuTest, OnlyItemsThatWereEverCheckedShowACheckBox) {
    auto window = nimbwin::Window::CreateTopLevelWindow();
    window->setMenu(menu.menuBar());
    auto f = file();
    const uint32_t openId = f->children[0]->id;
    const uint32_t playId = f->children[3]->id;
    menu.updateCommands();
    EXPECT_FALSE(f->menu->showsCheckBox(openId));
    EXPECT_FALSE(f->menu->showsCheckBox(playId));

    struct Step {
        bool playChecked;
        bool playShowsBox;
    };
    // The middle step is the one that matters: Play is no longer checked, yet keeps its box. Open,
    // never checked, stays without one throughout.
    for (const Step step : {Step{true, true}, Step{false, true}, Step{true, true}}) {
        play->setState({true, step.playChecked, 0, true, {}});
        menu.updateCommands();
        EXPECT_FALSE(f->menu->showsCheckBox(openId));
        EXPECT_EQ(f->menu->showsCheckBox(playId), step.playShowsBox);
        EXPECT_EQ(f->menu->isItemChecked(playId), step.playChecked);
    }
    // Fetched only after the refreshes: a plain GTK menu item cannot turn into a check item, so
    // the widget under this id is no longer the one made at build.
    GtkWidget* playItem = f->menu->itemWidget(playId);
    ASSERT_TRUE(GTK_IS_CHECK_MENU_ITEM(playItem));
    GList* items = gtk_container_get_children(GTK_CONTAINER(f->menu->handle));
    EXPECT_EQ(g_list_index(items, playItem), 3);
    // Frees the list alone; the widgets in it belong to the menu.
    g_list_free(items);
    EXPECT_EQ(f->menu->getItemText(playId), L"Play");
    gtk_menu_item_activate(GTK_MENU_ITEM(playItem));
    // Exactly one run, from the activation above. GTK also emits "activate" when code changes a
    // check item's state, so the refreshes would add to this count if they were taken for clicks.
    EXPECT_EQ(play->runs(), 1);
    EXPECT_EQ(open->runs(), 0);
    window->destroy();
}

TEST_F(MainMenuTest, NestedSubMenusRefreshInTheirOwnMenu) {
    auto nested = file()->children[4];
    deep->setState({false, true, 0, true, std::string("Deeper")});
    menu.updateCommands();
    // The id is looked up in the nested item's own menu, not in the File menu that contains it.
    const uint32_t id = nested->children[0]->id;
    EXPECT_EQ(nested->menu->getItemText(id), L"Deeper");
    EXPECT_FALSE(nested->menu->isItemEnabled(id));
    EXPECT_TRUE(nested->menu->isItemChecked(id));
    EXPECT_GT(deep->queries(), 0);
    EXPECT_EQ(deep->runs(), 0);
}

TEST(MainMenu, BadItemsAreSkippedAndAMissingMenuGivesAnEmptyBar) {
    SV_REQUIRE_DISPLAY();
    {
        LogCapture log;
        ShellAssets assets(R"({"mainMenu": {"type": "submenu", "name": "root", "content": [
            {"type": "submenu", "name": "menu_file", "content": [
              {"type": "cmd", "name": "menu_open"},
              {"name": "menu_x"},
              {"type": "submenu", "name": "menu_y"},
              {"type": "cmd", "name": "menu_play", "cmd": "Play"},
              7
            ]}]}})",
                           kTexts);
        WinMainShortcuts shortcuts;
        shortcuts.build(assets.context);
        MainMenu menu;
        menu.build(assets.context, shortcuts);
        auto f = menu.getRoot()->children.at(0);
        // Of the five entries only Play is complete. The others lack a command, a type or their
        // content, or are not an object at all, and each of these four is logged once without
        // stopping the build.
        ASSERT_EQ(f->children.size(), 1u);
        EXPECT_EQ(f->children[0]->cmd, "Play");
        const auto errors = log.withPrefix("Strumvane E: MainMenu::build ");
        ASSERT_EQ(errors.size(), 4u);
        EXPECT_EQ(errors[0],
                  "Strumvane E: MainMenu::build skipping item 0 (menu_open) of \"menu_file\": a command item "
                  "needs the strings \"name\" and \"cmd\"");
    }
    // A missing menu, one that is an array, and one whose root is a command instead of a submenu:
    // each gives one error and an empty bar that can still be refreshed.
    for (const char* section :
         {R"({})", R"({"mainMenu": []})", R"({"mainMenu": {"type": "cmd", "name": "x", "cmd": "y"}})"}) {
        LogCapture log;
        ShellAssets assets(section, kTexts);
        WinMainShortcuts shortcuts;
        MainMenu menu;
        menu.build(assets.context, shortcuts);
        ASSERT_TRUE(menu.menuBar()) << section;
        EXPECT_TRUE(menu.getRoot()->children.empty());
        EXPECT_EQ(log.withPrefix("Strumvane E: ").size(), 1u) << section;
        menu.updateCommands();
        // The refresh hands its tree to the UI queue: run it before the context goes.
        assets.context->scheduler.pump(0);
    }
    testing::pumpEvents();
}

// Refreshes start on the thread that executed a command while the UI thread rebuilds the menu
// after a language change: every refresh works on the tree it started with.
TEST_F(MainMenuTest, ThreadRefreshesDuringRebuilds) {
    std::atomic<bool> stop{false};
    // Until the join below nothing may leave the test early, as an ASSERT would: destroying a
    // std::thread that is still joinable ends the program.
    std::thread renderer([&] {
        while (!stop) {
            menu.updateCommands();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    for (int i = 0; i < 30; ++i) {
        // The state changes with every rebuild. The last round, i = 29, leaves the item disabled,
        // unchecked and with the text "x", which is where the expected "x\tctrl+O" comes from.
        open->setState(
            {i % 2 == 0, i % 3 == 0, 0, true, i % 2 ? std::optional<std::string>("x") : std::nullopt});
        menu.build(assets->context, shortcuts);
        assets->context->scheduler.pump(0);
        testing::pumpEvents();
    }
    stop = true;
    renderer.join();
    // Works off refreshes the other thread left in the queue. The call after it runs on the UI
    // thread and so brings the current tree to the final state.
    for (int i = 0; i < 20; ++i) assets->context->scheduler.pump(0);
    menu.updateCommands();
    auto f = file();
    EXPECT_EQ(f->menu->getItemText(f->children[0]->id), L"x\tctrl+O");
    EXPECT_EQ(open->runs(), 0);
}

}  // namespace
}  // namespace marqo
