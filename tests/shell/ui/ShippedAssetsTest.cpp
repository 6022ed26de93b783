// The shipped "mainMenu", "mainToolbar/content" and "mainShortcuts": every command line names a
// command of the program, every text key has a text in every language of the texts, every
// toolbar icon renders with visible pixels at 16 px.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "app/context/AppContext.h"
#include "app/context/CommandsExecutor.h"
#include "foundation/base/TextConversion.h"
#include "foundation/json/Parser.h"
#include "tests/support/CommandNames.h"
#include "win32/dialogs/BitmapLoaders.h"
#include "win32/window/Bitmap.h"

namespace marqo {
namespace {

namespace fs = std::filesystem;

// Reads the shipped assets by two routes: an AppContext for the configuration, and the i18n files
// directly, to see which languages each text key really has. `languages` becomes the union over
// all files and `texts` the set for each key, so one key with an extra language makes every key
// without it incomplete.
struct Shipped {
    Shipped() {
        auto assets = std::make_shared<brisel::AssetManager>(wideFromUtf8(SV_SOURCE_DIR "/assets"));
        context = std::make_shared<AppContext>(assets, fs::path());
        for (const auto& entry : fs::directory_iterator(fs::path(SV_SOURCE_DIR) / "assets/i18n")) {
            std::ifstream in(entry.path());
            nimbjson::json file;
            in >> file;
            for (const auto& [key, value] : file.at("strings").asObject()) {
                for (const auto& [language, text] : value.asObject()) {
                    languages.insert(language);
                    // A key found in two files gets the languages of both. A key with no language
                    // at all never reaches this line, so expectText reports it as having no text.
                    texts[key].insert(language);
                }
            }
        }
    }
    void expectText(const std::string& key, const std::string& where) const {
        auto found = texts.find(key);
        // The fatal check leaves only this helper, before the end iterator is dereferenced; the
        // calling test goes on to its next item.
        ASSERT_NE(found, texts.end()) << where << ": no text " << key;
        EXPECT_EQ(found->second, languages) << where << ": " << key << " lacks a language";
    }
    void expectCommand(const std::string& line, const std::string& where) const {
        EXPECT_TRUE(testing::namesProgramCommand(line)) << where << ": unknown command line " << line;
    }

    std::shared_ptr<AppContext> context;
    std::set<std::string> languages;
    std::map<std::string, std::set<std::string>> texts;
};

// Goes down the menu depth first and adds each "cmd" item to the caller's count. Items of a type
// not named here are passed over without a check.
void walkMenu(const Shipped& shipped, const nimbjson::json& item, int& commands) {
    const std::string type = item.at("type").asString();
    if (type == "submenu" || type == "cmd" || type == "text")
        shipped.expectText(item.at("name").asString(), "mainMenu");
    if (type == "cmd") {
        shipped.expectCommand(item.at("cmd").asString(), "mainMenu");
        ++commands;
    }
    if (type == "submenu") {
        for (const auto& child : item.at("content").asArray()) walkMenu(shipped, child, commands);
    }
}

TEST(ShippedShellAssets, ShortcutsAndMenuNameKnownCommandsAndTexts) {
    Shipped shipped;
    // English and the languages shipped beside it, each with every key (checked by the walk).
    EXPECT_EQ(shipped.languages, (std::set<std::string>{"de", "en", "es", "fr"}));
    const nimbjson::json shortcuts = shipped.context->config.get("mainShortcuts");
    ASSERT_EQ(shortcuts.type(), nimbjson::Type::Array);
    // An empty list would let the loop below pass with nothing checked.
    ASSERT_GT(shortcuts.size(), 0u);
    for (const auto& item : shortcuts.asArray()) {
        shipped.expectCommand(item.at("cmd").asString(), "mainShortcuts");
        // Only the type matters here: true and false both pass, a string or number does not.
        EXPECT_EQ(item.at("primary").type(), nimbjson::Type::Bool) << item.at("key").asString();
    }
    int commands = 0;
    walkMenu(shipped, shipped.context->config.get("mainMenu"), commands);
    // A lower bound, so that a menu cut short or a walk that misses submenus fails: 41 commands
    // pass, 40 do not.
    EXPECT_GT(commands, 40);
    // One language item per language of the texts.
    for (const std::string& language : shipped.languages) {
        bool found = false;
        std::function<void(const nimbjson::json&)> look = [&](const nimbjson::json& item) {
            // The whole line is compared, case included, for example "Language de". expectCommand
            // looks at the first word alone and would accept any language after it.
            if (item.has("cmd") && item.at("cmd").asString() == "Language " + language) found = true;
            if (item.has("content"))
                for (const auto& child : item.at("content").asArray()) look(child);
        };
        look(shipped.context->config.get("mainMenu"));
        EXPECT_TRUE(found) << language;
    }
}

// A key added for one place (a dialog, a file question) must not stay English in the others.
TEST(ShippedShellAssets, EveryTextHasEveryLanguage) {
    Shipped shipped;
    // Also covers keys that neither menu nor toolbar names. With de, en, es and fr in the union, a
    // key that has only en fails here.
    for (const auto& [key, languages] : shipped.texts)
        EXPECT_EQ(languages, shipped.languages) << key << " lacks a language";
}

TEST(ShippedShellAssets, ToolbarNamesKnownCommandsTextsAndIconsThatRender) {
    Shipped shipped;
    const nimbjson::json content = shipped.context->config.get("mainToolbar/content");
    ASSERT_EQ(content.type(), nimbjson::Type::Array);
    int buttons = 0;
    for (const auto& item : content.asArray()) {
        if (item.at("type").asString() != "cmd") continue;
        ++buttons;
        const std::string line = item.at("cmd").asString();
        shipped.expectCommand(line, "mainToolbar");
        shipped.expectText(item.at("tooltip").asString(), "mainToolbar " + line);
        ASSERT_GT(item.at("icon").size(), 0u) << line;
        for (const auto& name : item.at("icon").asArray()) {
            const fs::path file = fs::path(SV_SOURCE_DIR) / "assets" / name.asString();
            ASSERT_TRUE(fs::is_regular_file(file)) << file;
            auto bitmap = nimbui::loadSvgBitmap(file, 16);
            ASSERT_EQ(bitmap->width(), 16);
            const std::vector<uint8_t> pixels = bitmap->getPixels();
            int opaque = 0;
            // Looks at every fourth byte from index 3, one per four-byte pixel, and counts those
            // above zero; faint pixels count as much as solid ones. More than 16 are needed, so a
            // few stray dots do not pass as an icon.
            for (size_t i = 3; i < pixels.size(); i += 4) opaque += pixels[i] > 0;
            EXPECT_GT(opaque, 16) << file << " renders blank";
        }
    }
    EXPECT_EQ(buttons, 14);
    // The loop takes its keys from the tooltips of "cmd" items only, so this one is named
    // directly.
    shipped.expectText("playback_speed", "mainToolbar playSpeed");
    EXPECT_EQ(shipped.context->config.get("mainToolbar/size").asInt(), 32);
    EXPECT_EQ(shipped.context->config.get("mainToolbar/separatorSize").asInt(), 8);
}

}  // namespace
}  // namespace marqo
