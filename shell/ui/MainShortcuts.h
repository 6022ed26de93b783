#pragma once
// The keyboard shortcut table: a key with its modifiers to a command line, read once from the
// configuration "mainShortcuts" when the main window is made. Key presses the current view did
// not use are looked up here; the main menu and the toolbar ask it for the text of a command's
// shortcut. The platform part (`WinMainShortcuts`) supplies only the key names with their codes.
//
// A damaged configuration never stops the program: a missing or mistyped "mainShortcuts" gives
// an empty table and one error line, an item without a string "key" or "cmd" (or not an object)
// is skipped with one error line naming it.
//
// Thread safety: UI thread only (build during window creation, execute from the key handler,
// findPrimary while the menu and the toolbar are built); read-only after build.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "views/KeyCombo.h"

namespace marqo {

struct AppContext;

struct KeyNameEntry {
    int key = 0;
    std::wstring name;
};

class MainShortcuts {
  public:
    virtual ~MainShortcuts() = default;

    // The key names (lower case) with their virtual-key codes, first match wins.
    virtual std::vector<KeyNameEntry> buildKeyTable() const = 0;

    // Fills the table from "mainShortcuts"; keeps the context for execute.
    void build(const std::shared_ptr<AppContext>& appContext);
    // Runs the command line of exactly this key and modifiers; false when there is none.
    bool execute(const KeyCombo& combo) const;
    // The first primary entry in table order whose command line equals `commandLine`.
    std::optional<KeyCombo> findPrimary(const std::string& commandLine) const;

    const std::map<KeyCombo, std::string>& entries() const { return table; }

  private:
    std::shared_ptr<AppContext> appContext;
    std::map<KeyCombo, std::string> table;
};

}  // namespace marqo
