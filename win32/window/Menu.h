#pragma once
// Menus: a menu bar (GtkMenuBar) or a submenu (GtkMenu) built item by item. Every item takes a
// command id from one process-wide counter starting at 1 and keeps its handler in the menu that
// owns it; choosing an item sends WM_COMMAND with its id through the dispatch of the window
// the menu bar is set on, whose default handling runs `runCommand`. Item texts use "&" for
// mnemonics; a shortcut text shows right-aligned after the text. A disabled item is greyed. An
// item shows a check box from the first time it is checked on (it becomes a check item in the
// same place); one that is only ever unchecked shows none. `checkItem` and the text setters
// change what is shown and notify nobody.
//
// Thread safety: UI thread only.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "win32/window/Window.h"

namespace nimbwin {

class Menu : public MenuChangeListener, public std::enable_shared_from_this<Menu> {
  public:
    static std::shared_ptr<Menu> Create();
    ~Menu() override;
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    uint32_t appendItem(const std::wstring& text, const std::wstring& shortcut,
                        std::function<void()> handler);
    uint32_t appendItem(const std::wstring& text, std::function<void()> handler);
    void appendSeparator();
    std::shared_ptr<Menu> appendSubMenu(const std::wstring& text);
    void runCommand(uint32_t id);
    void enableItem(uint32_t id, bool enabled);
    void checkItem(uint32_t id, bool checked);
    std::wstring getItemShortcut(uint32_t id);
    void setItemText(uint32_t id, const std::wstring& text);
    void setItemTextAndShortcut(uint32_t id, const std::wstring& text, const std::wstring& shortcut);
    void addListener(std::weak_ptr<MenuChangeListener> listener);
    void notifyListeners();
    void onMenuChanged(std::shared_ptr<Menu> changed) override;

    // The item's full text (text, TAB, shortcut) as last set; empty for an unknown id.
    std::wstring getItemText(uint32_t id);
    // The native item of an id, searched through the submenus; null when none.
    GtkWidget* itemWidget(uint32_t id);
    bool isItemChecked(uint32_t id);
    // Whether the item shows a check box (checked or not): it was checked at least once.
    bool showsCheckBox(uint32_t id);
    bool isItemEnabled(uint32_t id);

    GtkWidget* handle = nullptr;
    std::vector<std::weak_ptr<MenuChangeListener>> listeners;
    std::unordered_map<uint32_t, std::function<void()>> commands;
    std::vector<std::shared_ptr<Menu>> subMenus;

  private:
    friend struct MenuSignals;
    explicit Menu(bool bar);
    struct Item {
        GtkWidget* widget = nullptr;
        GtkWidget* label = nullptr;
        GtkWidget* shortcutLabel = nullptr;
        std::wstring text;  // text, TAB and shortcut, as the item shows it
    };
    Item* findItem(uint32_t id);
    void becomeCheckItem(Item& item, uint32_t id);
    void showText(Item& item, const std::wstring& label);

    std::unordered_map<uint32_t, Item> items_;
};

}  // namespace nimbwin
