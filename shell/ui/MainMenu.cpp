/*
 * Builds a tree of menu items from a JSON description and later refreshes the command items in it.
 * `MainMenu::build` makes a root item, which checks its elements with `problemOf`, appends the
 * good ones to its native menu and recurses into sub-menus; the finished tree is then swapped in.
 * `updateCommands` takes a shared copy of the root and walks down to the items that hold a
 * command, each of which queries its own state. The shortcuts must be built before the menu, since
 * their text is looked up once, while an item is appended.
 */
#include "shell/ui/MainMenu.h"

#include <utility>

#include "app/context/AppContext.h"
#include "foundation/base/Log.h"
#include "foundation/base/TextConversion.h"
#include "shell/ui/MainShortcuts.h"
#include "win32/window/Menu.h"

namespace marqo {
namespace {

bool isString(const nimbjson::json& item, const char* key) {
    return item.has(key) && item.at(key).type() == nimbjson::Type::String;
}

// Why an item cannot be built, empty when it can.
std::string problemOf(const nimbjson::json& item) {
    if (item.type() != nimbjson::Type::Object) return "not an object";
    if (!isString(item, "type")) return "no string \"type\"";
    const std::string& type = item.at("type").asStringRef();
    if (type == "submenu") {
        if (!isString(item, "name")) return "a sub-menu needs a string \"name\"";
        if (!item.has("content") || item.at("content").type() != nimbjson::Type::Array)
            return "a sub-menu needs an array \"content\"";
    } else if (type == "cmd") {
        if (!isString(item, "name") || !isString(item, "cmd"))
            return "a command item needs the strings \"name\" and \"cmd\"";
    } else if (type == "text") {
        if (!isString(item, "name")) return "a text item needs a string \"name\"";
    }
    // Types not tested above pass as well, and `MenuItem::build` gives such an item a separator.
    return {};
}

// Used on items that `problemOf` rejected, hence the object test before a key is looked up.
std::string nameOf(const nimbjson::json& item) {
    return item.type() == nimbjson::Type::Object && isString(item, "name") ? item.at("name").asStringRef()
                                                                           : std::string("(unnamed)");
}

}  // namespace

bool MainMenu::MenuItem::build(const std::shared_ptr<AppContext>& context,
                               std::shared_ptr<nimbwin::Menu> parentMenu, const nimbjson::json& item,
                               const MainShortcuts& shortcuts) {
    appContext = context;
    if (!problemOf(item).empty()) return false;
    const std::string& type = item.at("type").asStringRef();
    if (type == "submenu") {
        text = context->texts.getText(item.at("name").asWString());
        // Only the root comes without a parent and creates the bar; a nested sub-menu is attached
        // to its parent at once, and its children are then appended to `menu`.
        menu = parentMenu ? parentMenu->appendSubMenu(text) : nimbwin::Menu::Create();
        size_t index = 0;
        for (const nimbjson::json& element : item.at("content").asArray()) {
            // Skipped elements count too, so the logged position is the index in the configured
            // array: when elements 0 and 2 are bad, the log says 0 and 2.
            const size_t position = index++;
            auto child = std::make_shared<MenuItem>();
            const std::string problem = problemOf(element);
            if (!problem.empty()) {
                logError("MainMenu::build skipping item " + std::to_string(position) + " (" +
                         nameOf(element) + ") of \"" + item.at("name").asStringRef() + "\": " + problem);
                continue;
            }
            // The result needs no test, because the element has just passed the same check that
            // could make this return false.
            child->build(context, menu, element, shortcuts);
            children.push_back(std::move(child));
        }
    } else if (type == "cmd") {
        cmd = item.at("cmd").asStringRef();
        text = context->texts.getText(item.at("name").asWString());
        const auto primary = shortcuts.findPrimary(cmd);
        const std::wstring shortcutText = primary ? primary->toString() : std::wstring();
        // The handler holds the context weakly and the command line by value, so it does not need
        // this item and does nothing once the context is gone.
        std::weak_ptr<AppContext> weakContext = context;
        const std::string line = cmd;
        id = parentMenu->appendItem(text, shortcutText, [weakContext, line] {
            if (auto owner = weakContext.lock()) owner->commands->execute(line);
        });
    } else if (type == "text") {
        text = context->texts.getText(item.at("name").asWString());
        id = parentMenu->appendItem(text, std::wstring(), [] {});
        // `cmd` stays empty for a label, so no later refresh enables it again.
        parentMenu->enableItem(id, false);
    } else if (parentMenu) {
        parentMenu->appendSeparator();
    }
    return true;
}

void MainMenu::MenuItem::updateCommands(std::shared_ptr<nimbwin::Menu> parentMenu) {
    // An empty `cmd` marks everything that is not a command item. Labels and separators have no
    // children, so for them the loop does nothing.
    if (cmd.empty()) {
        for (const auto& child : children) child->updateCommands(menu);
        return;
    }
    if (!parentMenu) return;
    // The state is read where it is applied, on the UI thread, so a refresh queued from another
    // thread never shows a state older than the one a later command left.
    auto self = shared_from_this();
    appContext->scheduler.runOrPost(0, [self, parentMenu] {
        // The callback borrows `self` and `parentMenu` from the enclosing task, so `queryState`
        // has to call it before returning.
        self->appContext->commands->queryState(self->cmd, [&self, &parentMenu](CommandState state) {
            parentMenu->enableItem(self->id, state.enabled);
            parentMenu->checkItem(self->id, state.checked);
            parentMenu->setItemText(self->id, state.caption ? wideFromUtf8(*state.caption) : self->text);
        });
    });
}

MainMenu::~MainMenu() = default;

void MainMenu::build(const std::shared_ptr<AppContext>& context, const MainShortcuts& shortcuts) {
    appContext = context;
    auto tree = std::make_shared<MenuItem>();
    const nimbjson::json description = context->config.get("mainMenu");
    const std::string problem = problemOf(description);
    // `problem` is tested first, so "type" is read only from an object known to hold it as a
    // string.
    if (!problem.empty() || description.at("type").asStringRef() != "submenu") {
        logError("MainMenu::build no sub-menu at \"mainMenu\"" + (problem.empty() ? "" : ": " + problem) +
                 ": the menu bar stays empty");
        // The empty tree needs its context as well, because `MainMenu::updateCommands` reaches the
        // scheduler through it.
        tree->appContext = context;
        tree->menu = nimbwin::Menu::Create();
    } else {
        tree->build(context, nullptr, description, shortcuts);
    }
    // Declared outside the locked block, so a replaced tree and its menus are torn down after the
    // mutex is free.
    std::shared_ptr<MenuItem> old;
    {
        std::lock_guard lock(rootMutex);
        old = std::exchange(root, tree);
    }
    // `old` is released here, on the UI thread, unless a refresh still holds it.
}

void MainMenu::updateCommands() {
    std::shared_ptr<MenuItem> tree = getRoot();
    if (!tree) return;
    tree->updateCommands(nullptr);
    // The last reference to a replaced tree must go on the UI thread, where its menus live.
    tree->appContext->scheduler.runOrPost(0, [keep = std::move(tree)]() mutable { keep.reset(); });
}

std::shared_ptr<MainMenu::MenuItem> MainMenu::getRoot() const {
    std::lock_guard lock(rootMutex);
    return root;
}

std::shared_ptr<nimbwin::Menu> MainMenu::menuBar() const {
    auto tree = getRoot();
    return tree ? tree->menu : nullptr;
}

}  // namespace marqo
