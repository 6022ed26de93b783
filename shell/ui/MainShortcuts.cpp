/*
 * Turns the configured shortcut list into a map from key combination to command line and answers
 * lookups in both directions. `build` checks each array element, resolves its key name through the
 * table the derived class supplies, adds the modifiers and stores the command. `execute` goes from
 * key to command and runs it through the context kept by `build`, while `findPrimary` searches the
 * same map from command to key.
 */
#include "shell/ui/MainShortcuts.h"

#include "app/context/AppContext.h"
#include "foundation/base/Log.h"
#include "foundation/base/TextConversion.h"

namespace marqo {
namespace {

constexpr const char* kWhere = "MainShortcuts::build ";

// Changes only A to Z, whatever the locale: "F5" becomes "f5", the form in which the key table
// holds its names.
std::wstring lowerAscii(std::wstring text) {
    for (wchar_t& c : text) {
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return text;
}

bool isString(const nimbjson::json& item, const char* key) {
    return item.type() == nimbjson::Type::Object && item.has(key) &&
           item.at(key).type() == nimbjson::Type::String;
}

}  // namespace

void MainShortcuts::build(const std::shared_ptr<AppContext>& context) {
    appContext = context;
    const nimbjson::json items = context->config.get("mainShortcuts");
    if (items.type() != nimbjson::Type::Array) {
        logError(std::string(kWhere) + "no \"mainShortcuts\" array: no shortcuts");
        return;
    }
    // A virtual call into the derived class, so `build` must not be called from this class's
    // constructor.
    const std::vector<KeyNameEntry> keys = buildKeyTable();
    size_t index = 0;
    for (const nimbjson::json& item : items.asArray()) {
        const size_t position = index++;
        if (!isString(item, "key") || !isString(item, "cmd")) {
            logError(std::string(kWhere) + "skipping item " + std::to_string(position) +
                     ": it needs the strings \"key\" and \"cmd\"");
            continue;
        }
        const std::string keyName = item.at("key").asStringRef();
        KeyCombo combo;
        combo.name = wideFromUtf8(keyName);
        // Lowered for the comparison only; `combo.name` keeps the configured spelling.
        const std::wstring lowered = lowerAscii(combo.name);
        bool known = false;
        for (const KeyNameEntry& entry : keys) {
            if (entry.name == lowered) {
                combo.key = entry.key;
                known = true;
                break;
            }
        }
        // A single character missing from the key table stands for its own code, taken from the
        // name as configured: "A" gives 65, which is also its virtual-key code.
        if (!known && combo.name.size() == 1) {
            combo.key = static_cast<int>(combo.name[0]);
        } else if (!known) {
            logError(std::string(kWhere) + "Unknown key code: " + keyName);
        }
        if (item.has("primary") && item.at("primary").type() == nimbjson::Type::Bool) {
            combo.primary = item.at("primary").asBool();
        } else {
            logError(std::string(kWhere) + "cannot assign primary for " + keyName);
        }
        if (item.has("modifiers") && item.at("modifiers").type() == nimbjson::Type::Array) {
            for (const nimbjson::json& modifier : item.at("modifiers").asArray()) {
                // A value that is not a string ends the list, but the modifiers before it stay:
                // ["ctrl", 5, "shift"] sets ctrl and never reaches shift.
                if (modifier.type() != nimbjson::Type::String) break;
                const std::string& word = modifier.asStringRef();
                if (word == "shift") {
                    combo.shift = true;
                } else if (word == "ctrl") {
                    combo.ctrl = true;
                } else if (word == "alt") {
                    combo.alt = true;
                } else {
                    logError(std::string(kWhere) + "unknown modifier: " + word);
                }
            }
        }
        // An equal key already present keeps its name and primary flag; the command is the later.
        table[combo] = item.at("cmd").asStringRef();
    }
}

bool MainShortcuts::execute(const KeyCombo& combo) const {
    auto found = table.find(combo);
    // Also covers a call before `build`, when the table is empty and there is no context.
    if (found == table.end() || !appContext) return false;
    appContext->commands->execute(found->second);
    return true;
}

std::optional<KeyCombo> MainShortcuts::findPrimary(const std::string& commandLine) const {
    for (const auto& [combo, line] : table) {
        // The whole command line is compared, so one that differs only in an argument or a space
        // is not found.
        if (combo.primary && line == commandLine) return combo;
    }
    return std::nullopt;
}

}  // namespace marqo
