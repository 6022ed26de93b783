/*
 * Builds GTK menus item by item and turns a chosen item into a command. Activating an item reads
 * the id stored on its widget, climbs to the window the menu hangs on and sends WM_COMMAND there;
 * `runCommand` later finds the handler by that id. Each menu keeps its own items and handlers, so
 * lookups by id try the menu itself and then recurse through `subMenus`. Changing a check mark
 * from code makes GTK emit the same signal as a click, so a file-wide flag tells the two apart.
 */
#include "win32/window/Menu.h"

#include "win32/window/TextConversion.h"
#include "win32/window/WindowInternal.h"

namespace nimbwin {

namespace {

// Counts across menus rather than per menu, so a recursive lookup can stop at its first match. Ids
// are not given back when a menu goes.
uint32_t nextCommandId = 1;
bool settingCheck = false;  // set while checkItem changes an item, whose "activate" then is no choice
constexpr const char* kIdKey = "nimbwin-command-id";

// The window a menu item belongs to: up through the submenus' attach items to the menu bar.
HWND windowOfItem(GtkWidget* item) {
    GtkWidget* w = item;
    while (w != nullptr) {
        GtkWidget* up = gtk_widget_get_parent(w);
        // A popup menu is not inside its parent item in the widget tree, so the walk jumps from
        // the menu to the item it is attached to. An entry of a File submenu goes entry, submenu,
        // File item, menu bar, window. A menu attached to nothing gives null, which ends the loop.
        if (up != nullptr && GTK_IS_MENU(up)) {
            w = gtk_menu_get_attach_widget(GTK_MENU(up));
        } else if (up == nullptr) {
            break;
        } else {
            w = up;
        }
    }
    auto owner = ownerOfWidget(w);
    return owner ? owner->handle : nullptr;
}

}  // namespace

struct MenuSignals {
    static void onActivate(GtkMenuItem* item, gpointer) {
        if (settingCheck) return;
        const uint32_t id = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), kIdKey));
        // An item whose menu hangs on no known window sends nothing.
        if (HWND window = windowOfItem(GTK_WIDGET(item)))
            windowProc(window, WM_COMMAND, makeLong(static_cast<int>(id), 0), 0);
    }
};

Menu::Menu(bool bar) {
    handle = bar ? gtk_menu_bar_new() : gtk_menu_new();
    // Turns the floating reference of a new widget into one this object owns, so `handle` stays
    // allocated until the destructor even if the window destroys the widget first.
    g_object_ref_sink(handle);
}

std::shared_ptr<Menu> Menu::Create() {
    return std::shared_ptr<Menu>(new Menu(true));
}

Menu::~Menu() {
    // Gives back the references `appendItem` and `becomeCheckItem` took. A widget still in its
    // menu shell lives on through the shell's own reference.
    for (auto& [id, item] : items_) {
        g_object_unref(item.shortcutLabel);
        g_object_unref(item.label);
        g_object_unref(item.widget);
    }
    if (handle == nullptr) return;
    // A bar set on a window goes with the window, a submenu with its parent menu.
    const bool attached = GTK_IS_MENU(handle) ? gtk_menu_get_attach_widget(GTK_MENU(handle)) != nullptr
                                              : gtk_widget_get_parent(handle) != nullptr;
    // Nothing else would destroy an unattached menu. The constructor's reference goes last because
    // the test and the destroy still use the widget.
    if (!attached) gtk_widget_destroy(handle);
    g_object_unref(handle);
}

// A command item: a plain item until it is first checked (see `checkItem`).
static GtkWidget* newItemWidget(bool check, uint32_t id, GtkWidget* content) {
    // The content comes from the caller so that a check item can take over the label box of the
    // plain item it replaces.
    GtkWidget* widget = check ? gtk_check_menu_item_new() : gtk_menu_item_new();
    gtk_container_add(GTK_CONTAINER(widget), content);
    g_object_set_data(G_OBJECT(widget), kIdKey, GUINT_TO_POINTER(id));
    g_signal_connect(widget, "activate", G_CALLBACK(MenuSignals::onActivate), nullptr);
    return widget;
}

// The widget, the `items_` entry and the handler are all in place before the listeners are told,
// so a listener can already look the new id up.
uint32_t Menu::appendItem(const std::wstring& text, const std::wstring& shortcut,
                          std::function<void()> handler) {
    const uint32_t id = nextCommandId++;
    Item item;
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 24);
    item.label = gtk_label_new(nullptr);
    gtk_label_set_xalign(GTK_LABEL(item.label), 0.0f);
    gtk_widget_set_hexpand(item.label, TRUE);
    item.shortcutLabel = gtk_label_new(nullptr);
    gtk_style_context_add_class(gtk_widget_get_style_context(item.shortcutLabel), "accelerator");
    gtk_box_pack_start(GTK_BOX(box), item.label, TRUE, TRUE, 0);
    gtk_box_pack_end(GTK_BOX(box), item.shortcutLabel, FALSE, FALSE, 0);
    item.widget = newItemWidget(false, id, box);
    gtk_menu_shell_append(GTK_MENU_SHELL(handle), item.widget);
    gtk_widget_show_all(item.widget);
    // The item's widgets are kept: a state refresh queued before the window (and with it the
    // menu bar's items) was destroyed must find them still allocated.
    g_object_ref(item.widget);
    g_object_ref(item.label);
    g_object_ref(item.shortcutLabel);
    // Text and shortcut travel as one string parted by a TAB: "&Open" and "Ctrl+O" become "&Open",
    // TAB, "Ctrl+O".
    showText(item, shortcut.empty() ? text : text + L"\t" + shortcut);
    items_[id] = item;
    commands[id] = std::move(handler);
    notifyListeners();
    return id;
}

uint32_t Menu::appendItem(const std::wstring& text, std::function<void()> handler) {
    return appendItem(text, L"", std::move(handler));
}

void Menu::appendSeparator() {
    GtkWidget* separator = gtk_separator_menu_item_new();
    gtk_menu_shell_append(GTK_MENU_SHELL(handle), separator);
    gtk_widget_show(separator);
    notifyListeners();
}

std::shared_ptr<Menu> Menu::appendSubMenu(const std::wstring& text) {
    std::shared_ptr<Menu> sub(new Menu(false));
    GtkWidget* item = gtk_menu_item_new_with_mnemonic(toGtkMnemonic(text).c_str());
    // This also attaches the submenu to the item, the link that `windowOfItem` and the destructor
    // follow. The item itself gets no id and no "activate" handler, so opening a submenu sends no
    // command.
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), sub->handle);
    gtk_menu_shell_append(GTK_MENU_SHELL(handle), item);
    gtk_widget_show_all(item);
    subMenus.push_back(sub);
    notifyListeners();
    return sub;
}

void Menu::runCommand(uint32_t id) {
    auto found = commands.find(id);
    if (found != commands.end()) {
        // Runs a copy, since the handler may change this menu or close its window while it is
        // still executing.
        std::function<void()> handler = found->second;
        if (handler) handler();
    } else {
        // Every submenu is asked; ids are unique, so at most one runs a handler.
        for (const auto& sub : std::vector<std::shared_ptr<Menu>>(subMenus)) sub->runCommand(id);
    }
}

// The pointer survives later `appendItem` calls, because an unordered_map does not move its
// elements when it grows. It is good only as long as the menu that owns the item.
Menu::Item* Menu::findItem(uint32_t id) {
    auto found = items_.find(id);
    if (found != items_.end()) return &found->second;
    for (const auto& sub : subMenus) {
        if (Item* item = sub->findItem(id)) return item;
    }
    return nullptr;
}

GtkWidget* Menu::itemWidget(uint32_t id) {
    Item* item = findItem(id);
    return item != nullptr ? item->widget : nullptr;
}

void Menu::enableItem(uint32_t id, bool enabled) {
    if (Item* item = findItem(id)) gtk_widget_set_sensitive(item->widget, enabled);
}

bool Menu::isItemEnabled(uint32_t id) {
    Item* item = findItem(id);
    // Reads the item's own flag: an enabled item inside a greyed submenu still counts as enabled.
    return item != nullptr && gtk_widget_get_sensitive(item->widget);
}

void Menu::checkItem(uint32_t id, bool checked) {
    Item* item = findItem(id);
    if (item == nullptr) return;
    if (!GTK_IS_CHECK_MENU_ITEM(item->widget)) {
        // An item shows a check box from its first check on: one that is only ever unchecked
        // (Open, Exit) shows none.
        if (!checked) return;
        becomeCheckItem(*item, id);
        if (!GTK_IS_CHECK_MENU_ITEM(item->widget)) return;  // its menu went with its window
    }
    // GTK calls `onActivate` from inside the next call, so the flag has to be up for that call
    // only.
    settingCheck = true;
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item->widget), checked);
    settingCheck = false;
}

// GTK cannot turn a plain item into a check item, so a new widget takes over the position, label
// box, id and sensitivity. When the menu shell is gone the item is left as it was, which
// `checkItem` detects by testing the widget type again.
void Menu::becomeCheckItem(Item& item, uint32_t id) {
    GtkWidget* old = item.widget;
    GtkWidget* shell = gtk_widget_get_parent(old);
    if (shell == nullptr || !GTK_IS_MENU_SHELL(shell)) return;  // the menu went with its window
    GList* siblings = gtk_container_get_children(GTK_CONTAINER(shell));
    // Counted from 0 with the old item still present, so the replacement lands right before it: a
    // third item has position 2 and stays third once the old one is destroyed.
    const int position = g_list_index(siblings, old);
    g_list_free(siblings);
    GtkWidget* content = gtk_bin_get_child(GTK_BIN(old));
    // Removing the box drops the old item's reference to it; without this one it could be freed
    // before the replacement holds it.
    g_object_ref(content);
    gtk_container_remove(GTK_CONTAINER(old), content);
    GtkWidget* replacement = newItemWidget(true, id, content);
    g_object_unref(content);
    gtk_widget_set_sensitive(replacement, gtk_widget_get_sensitive(old));
    gtk_menu_shell_insert(GTK_MENU_SHELL(shell), replacement, position);
    gtk_widget_show(replacement);
    g_object_ref(replacement);
    gtk_widget_destroy(old);
    g_object_unref(old);
    item.widget = replacement;
}

bool Menu::isItemChecked(uint32_t id) {
    Item* item = findItem(id);
    return item != nullptr && GTK_IS_CHECK_MENU_ITEM(item->widget) &&
           gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item->widget));
}

bool Menu::showsCheckBox(uint32_t id) {
    Item* item = findItem(id);
    return item != nullptr && GTK_IS_CHECK_MENU_ITEM(item->widget);
}

std::wstring Menu::getItemText(uint32_t id) {
    Item* item = findItem(id);
    return item != nullptr ? item->text : std::wstring();
}

std::wstring Menu::getItemShortcut(uint32_t id) {
    const std::wstring text = getItemText(id);
    const size_t tab = text.find(L'\t');
    return tab == std::wstring::npos ? std::wstring() : text.substr(tab + 1);
}

// Reads the present shortcut back first, so changing the text alone keeps it.
void Menu::setItemText(uint32_t id, const std::wstring& text) {
    setItemTextAndShortcut(id, text, getItemShortcut(id));
}

void Menu::setItemTextAndShortcut(uint32_t id, const std::wstring& text, const std::wstring& shortcut) {
    if (Item* item = findItem(id)) showText(*item, shortcut.empty() ? text : text + L"\t" + shortcut);
}

void Menu::showText(Item& item, const std::wstring& label) {
    item.text = label;
    // Only the first TAB splits, so a text that brings its own TAB with an empty shortcut still
    // shows a shortcut.
    const size_t tab = label.find(L'\t');
    const std::wstring before = tab == std::wstring::npos ? label : label.substr(0, tab);
    const std::wstring after = tab == std::wstring::npos ? std::wstring() : label.substr(tab + 1);
    gtk_label_set_text_with_mnemonic(GTK_LABEL(item.label), toGtkMnemonic(before).c_str());
    // Set as plain text, so characters of a shortcut are not taken for mnemonic marks.
    gtk_label_set_text(GTK_LABEL(item.shortcutLabel), wideToUtf8(after).c_str());
}

void Menu::addListener(std::weak_ptr<MenuChangeListener> listener) {
    listeners.push_back(std::move(listener));
}

void Menu::notifyListeners() {
    if (listeners.empty()) return;
    // Requires the menu to be held by a shared_ptr, as `Create` and `appendSubMenu` make it, and
    // keeps it alive while listeners run. The loop walks a copy because a listener may add others;
    // expired ones are skipped.
    auto self = shared_from_this();
    for (const auto& weak : std::vector<std::weak_ptr<MenuChangeListener>>(listeners)) {
        if (auto listener = weak.lock()) listener->onMenuChanged(self);
    }
}

// Passes a change on under this menu's own name, not that of the menu that changed.
void Menu::onMenuChanged(std::shared_ptr<Menu>) {
    notifyListeners();
}

}  // namespace nimbwin
