/*
 * Exercises menus from building to use: ids are handed out across all menus, texts and shortcuts
 * are edited by id, and commands are found from any menu above the item. A chosen item goes as
 * WM_COMMAND through the window that holds the bar, and from there to the item's callback. The
 * last test keeps menu objects beyond their window, so their state must not depend on live
 * widgets.
 */
#include "win32/window/Menu.h"

#include <vector>

#include "tests/win32/window/WindowTestFixture.h"

namespace nimbwin::testing {
namespace {

TEST_F(WindowTest, MenuIdsComeFromOneCounterSeparatorsAndSubmenusTakeNone) {
    auto bar = Menu::Create();
    uint32_t first = bar->appendItem(L"&Open", [] {});
    bar->appendSeparator();
    auto sub = bar->appendSubMenu(L"&View");
    auto other = Menu::Create();
    // Items go to three different menus in turn, yet the ids run on: with first = 7, this one gets
    // 8 and the next 9, although a separator and a submenu came between.
    uint32_t second = other->appendItem(L"x", [] {});
    uint32_t third = sub->appendItem(L"y", [] {});
    EXPECT_GE(first, 1u);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(third, first + 2);
}

TEST_F(WindowTest, ShortcutTextsSurviveNewItemTexts) {
    auto bar = Menu::Create();
    auto file = bar->appendSubMenu(L"&File");
    uint32_t open = file->appendItem(L"&Open", L"Ctrl+O", [] {});
    uint32_t plain = file->appendItem(L"Plain", [] {});
    EXPECT_EQ(file->getItemText(open), L"&Open\tCtrl+O");
    EXPECT_EQ(bar->getItemShortcut(open), L"Ctrl+O");
    // The new text replaces just the part before the tab, so the shortcut stays. An item without a
    // shortcut gets no tab at all, as the plain item shows.
    file->setItemText(open, L"Open &again");
    EXPECT_EQ(file->getItemText(open), L"Open &again\tCtrl+O");
    EXPECT_EQ(file->getItemShortcut(plain), L"");
    file->setItemText(plain, L"Other");
    EXPECT_EQ(file->getItemText(plain), L"Other");
    file->setItemTextAndShortcut(plain, L"Other", L"F5");
    EXPECT_EQ(file->getItemShortcut(plain), L"F5");
}

TEST_F(WindowTest, DeepRunCommandRunsOnce) {
    auto bar = Menu::Create();
    auto a = bar->appendSubMenu(L"a");
    auto b = a->appendSubMenu(L"b");
    auto c = b->appendSubMenu(L"c");
    int runs = 0;
    uint32_t id = c->appendItem(L"deep", [&] { ++runs; });
    // The search starts at the bar and goes down three levels of submenus to the item.
    bar->runCommand(id);
    EXPECT_EQ(runs, 1);
    // An id that no item has is ignored without an error.
    bar->runCommand(id + 1000);
    EXPECT_EQ(runs, 1);
}

TEST_F(WindowTest, ChoosingAnItemGoesThroughTheWindowAndCheckingFiresNothing) {
    auto top = shownTopLevel();
    auto bar = Menu::Create();
    auto view = bar->appendSubMenu(L"&View");
    auto deeper = view->appendSubMenu(L"&More");
    int runs = 0;
    uint32_t id = deeper->appendItem(L"&Repeat", L"R", [&] { ++runs; });
    top->setMenu(bar);
    std::vector<WPARAM> commands;
    // The window's own handler is copied out before it is replaced, so the test can record each
    // command and still pass it on; without that call the callback would not run.
    auto previous = top->handlers[WM_COMMAND];
    top->setMessageHandler(WM_COMMAND, [&](UINT m, WPARAM w, LPARAM l) {
        commands.push_back(w);
        return previous(m, w, l);
    });

    // Setting the check mark from code must not count as a choice by the user, so neither the
    // callback nor WM_COMMAND may fire.
    deeper->checkItem(id, true);
    deeper->checkItem(id, false);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(commands.empty());

    gtk_menu_item_activate(GTK_MENU_ITEM(bar->itemWidget(id)));
    EXPECT_EQ(runs, 1);
    // The whole word equals the id, so its high half is 0, which marks a menu choice.
    EXPECT_EQ(commands, std::vector<WPARAM>{id});

    // An accelerator's command (high word 1) runs nothing.
    windowProc(top->handle, WM_COMMAND, makeLong(static_cast<int>(id), 1), 0);
    EXPECT_EQ(runs, 1);
}

TEST_F(WindowTest, DisabledItemsAreGreyAndChecksShow) {
    auto bar = Menu::Create();
    uint32_t id = bar->appendItem(L"x", [] {});
    bar->enableItem(id, false);
    EXPECT_FALSE(bar->isItemEnabled(id));
    bar->checkItem(id, true);
    EXPECT_TRUE(bar->isItemChecked(id));
    bar->enableItem(id, true);
    EXPECT_TRUE(bar->isItemEnabled(id));
}

TEST_F(WindowTest, MenuBarSitsAboveTheClientArea) {
    auto top = shownTopLevel();
    auto bar = Menu::Create();
    bar->appendSubMenu(L"&File")->appendItem(L"&Quit", [] {});
    top->setMenu(bar);
    marqo::testing::waitShown(bar->handle);
    int x = 0, y = 0;
    // Gives the client area's origin in the window's coordinates; a positive y means that the bar
    // takes up space above it.
    gtk_widget_translate_coordinates(top->client(), top->handle, 0, 0, &x, &y);
    EXPECT_GT(y, 0);
    EXPECT_TRUE(gtk_widget_is_ancestor(bar->handle, top->handle));
}

// Counts GTK's critical messages while it lives (a widget used after it was freed reports one).
class CriticalCounter {
  public:
    // Both handlers get the address of count_, so the object must stay where it is until its
    // destructor has removed them.
    CriticalCounter() {
        id_ = g_log_set_handler("Gtk", G_LOG_LEVEL_CRITICAL, count, &count_);
        objectId_ = g_log_set_handler(
            "GLib-GObject", GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING), count, &count_);
    }
    ~CriticalCounter() {
        g_log_remove_handler("Gtk", id_);
        g_log_remove_handler("GLib-GObject", objectId_);
    }
    int count() const { return count_; }

  private:
    // Runs in place of GLib's default output, so the counted messages are not printed.
    static void count(const gchar*, GLogLevelFlags, const gchar*, gpointer data) {
        ++*static_cast<int*>(data);
    }
    int count_ = 0;
    guint id_ = 0, objectId_ = 0;
};

TEST_F(WindowTest, ItemsChangedAfterTheirWindowWasDestroyedAreStillValid) {
    auto top = shownTopLevel();
    auto bar = Menu::Create();
    auto file = bar->appendSubMenu(L"&File");
    const uint32_t id = file->appendItem(L"&Quit", L"ctrl+q", [] {});
    top->setMenu(bar);
    marqo::testing::waitShown(bar->handle);
    // The test's own pointers keep the menu objects alive, while the GTK widgets go with the
    // window.
    top->destroy();
    // A state refresh queued before the window went arrives now.
    CriticalCounter criticals;
    file->enableItem(id, false);
    file->checkItem(id, true);
    file->setItemTextAndShortcut(id, L"&Beenden", L"ctrl+q");
    EXPECT_EQ(criticals.count(), 0);
    EXPECT_EQ(file->getItemText(id), L"&Beenden\tctrl+q");
}

}  // namespace
}  // namespace nimbwin::testing
