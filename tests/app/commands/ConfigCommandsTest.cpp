// The language and configuration commands on the test application: the language shown and
// switched, its check mark, and a reload that sees a hand edit of the user file.
#include "app/commands/ConfigCommands.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/LogCapture.h"
#include "tests/support/app/TestApplication.h"

namespace marqo {
namespace {

using testing::LogCapture;
using testing::stateOf;
using testing::TestApplication;

TEST(ConfigCommands, LanguageAloneLogsTheCurrentCodeAndChangesNothing) {
    TestApplication app;
    app.context->texts.setLanguage("fr");
    // A language switch runs Library, so an empty probe shows that no switch took place.
    app.addProbe("Library");
    LogCapture log;
    app.executeCommand("Language");
    // The short prefix matches lines of every level, so an additional warning or error would fail
    // the test too.
    EXPECT_EQ(log.withPrefix("Strumvane "), std::vector<std::string>{"Strumvane I: Current language: fr"});
    EXPECT_EQ(app.context->texts.getLanguage(), "fr");
    EXPECT_TRUE(app.probeLines().empty());
    const CommandState state = stateOf(app, "Language");
    EXPECT_TRUE(state.enabled);
    EXPECT_TRUE(state.visible);
    EXPECT_FALSE(state.checked);
}

TEST(ConfigCommands, LanguageSwitchesTheTextsStoresTheChoiceAndShowsTheLibrary) {
    TestApplication app;
    app.addProbe("Library");
    // Only the first word is the code; "extra" is ignored.
    app.executeCommand("Language de extra");
    EXPECT_EQ(app.context->texts.getLanguage(), "de");
    // The choice goes into the configuration as well as the texts, under the key "language".
    EXPECT_EQ(app.context->config.getString("language", ""), "de");
    EXPECT_EQ(app.probeLines(), std::vector<std::string>{"Library"});
}

TEST(ConfigCommands, LanguageStateIsCheckedOnlyForTheExactCode) {
    TestApplication app;
    struct Row {
        const char* selected;
        const char* line;
        bool checked;
    };
    // The whole first word must equal the current code: a shared beginning (de and de_de) or other
    // case is not enough, no word is never checked, and later words are ignored.
    const Row rows[] = {{"de", "Language de", true},
                        {"de_de", "Language de", false},
                        {"de", "Language DE", false},
                        {"de", "Language", false},
                        {"de", "Language de more", true}};
    for (const Row& row : rows) {
        app.context->texts.setLanguage(row.selected);
        const CommandState state = stateOf(app, row.line);
        EXPECT_EQ(state.checked, row.checked) << row.selected << " / " << row.line;
        EXPECT_TRUE(state.enabled);
        EXPECT_EQ(state.value, 0);
    }
}

TEST(ConfigCommands, ReloadConfigSeesAHandEditOfTheUserFile) {
    TestApplication app{TestApplication::Options{.userConfig = R"({"handEdited": "before"})"}};
    EXPECT_EQ(app.context->config.getString("handEdited", ""), "before");
    {
        // The inner block closes the file, so the new content is written out before the reload
        // reads it.
        std::ofstream file(app.userConfigPath, std::ios::trunc);
        file << R"({"handEdited": "after"})";
    }
    // The edit alone changes nothing, which proves that the later value comes from the command.
    EXPECT_EQ(app.context->config.getString("handEdited", ""), "before");
    app.executeCommand("ReloadConfig");
    EXPECT_EQ(app.context->config.getString("handEdited", ""), "after");
    EXPECT_TRUE(stateOf(app, "ReloadConfig").enabled);
}

}  // namespace
}  // namespace marqo
