#pragma once
// The main window's menu bar, described by the configuration "mainMenu" as a tree of sub-menus,
// command items, text labels and separators. Each command item shows its command's primary
// shortcut after a tab, runs its command line when chosen, and follows its command's state:
// enabled, checked and caption (a state without caption brings the configured text back).
//
// A damaged configuration never stops the program: a missing or mistyped "mainMenu" (or a root
// that is no sub-menu) gives an empty menu bar and one error line; a bad item is skipped with one
// error line naming it, its siblings stay.
//
// Thread safety: `build` (and every native menu change) runs on the UI thread. `updateCommands`
// may run on any thread (the thread that executed a command): each item hands its refresh to UI
// queue 0, where its command's state is read and applied, so a refresh that waited in the queue
// still shows the state as it is when it runs. The root is held by shared pointer and swapped by `build`
// under a mutex; a refresh and the UI tasks it posts keep the tree they started with, and the tree is only
// ever released on the UI thread (a refresh on another thread hands its reference there), so a language
// change rebuilding the menu never frees a tree under a running refresh.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/json/Json.h"

namespace nimbwin {
class Menu;
}  // namespace nimbwin

namespace marqo {

struct AppContext;
class MainShortcuts;

class MainMenu {
  public:
    class MenuItem : public std::enable_shared_from_this<MenuItem> {
      public:
        // Builds the item and, for a sub-menu, its children; without a parent menu a sub-menu
        // makes the menu bar. Returns false (nothing appended) for an item that is not valid.
        bool build(const std::shared_ptr<AppContext>& appContext, std::shared_ptr<nimbwin::Menu> parentMenu,
                   const nimbjson::json& item, const MainShortcuts& shortcuts);
        // Refreshes this item from its command's state or, without a command, its children
        // with this item's own menu as their parent.
        void updateCommands(std::shared_ptr<nimbwin::Menu> parentMenu);

        std::shared_ptr<AppContext> appContext;
        std::string cmd;
        std::wstring text;
        uint32_t id = 0;
        std::vector<std::shared_ptr<MenuItem>> children;
        std::shared_ptr<nimbwin::Menu> menu;
    };

    MainMenu() = default;
    MainMenu(const MainMenu&) = delete;
    MainMenu& operator=(const MainMenu&) = delete;
    ~MainMenu();

    // Builds a new tree from "mainMenu" and makes it the root (UI thread).
    void build(const std::shared_ptr<AppContext>& appContext, const MainShortcuts& shortcuts);
    // Refreshes the current tree from the command states (any thread).
    void updateCommands();

    // The current tree and its menu bar (null before build).
    std::shared_ptr<MenuItem> getRoot() const;
    std::shared_ptr<nimbwin::Menu> menuBar() const;

  private:
    std::shared_ptr<AppContext> appContext;
    mutable std::mutex rootMutex;
    std::shared_ptr<MenuItem> root;
};

}  // namespace marqo
