/*
 * Checks the application object in two groups. The first needs no main window: locale names and
 * variables turned into a language key, document names cut from paths, and the save prompt and
 * full screen state without a document. The second creates the main window from a user
 * configuration with a fixed position, then drives it through the command listener, a repeated
 * creation and quit. Work posted to the UI queue takes effect when the test pumps, so the title is
 * waited for and not read at once.
 */
#include "shell/core/WinApplication.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/shell/core/ShellAppFixture.h"

namespace marqo::testing {
namespace {

TEST(WinApplicationLanguage, LocaleNamesBecomeLanguageKeys) {
    // The encoding after a dot and the modifier after an at sign are cut off, hyphens become
    // underscores and letters become lower case: "pt_BR.utf8@euro" gives "pt_br".
    const std::pair<std::string, std::string> cases[] = {
        {"de_DE.UTF-8", "de_de"},     {"en-US", "en_us"},           {"sr_RS@latin", "sr_rs"},
        {"zh-Hant-TW", "zh_hant_tw"}, {"pt_BR.utf8@euro", "pt_br"}, {"", ""},
    };
    for (const auto& [locale, language] : cases) {
        EXPECT_EQ(WinApplication::languageFromLocale(locale), language) << locale;
    }
}

// Sets the three locale variables for one test and puts them back.
class LocaleEnvironment {
  public:
    // Null unsets a variable, while "" sets it to an empty value. All three old values are copied
    // into strings before the first change, because a pointer from getenv may not survive setenv.
    LocaleEnvironment(const char* all, const char* messages, const char* lang) {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* old = std::getenv(name);
            saved.push_back(old ? std::optional<std::string>(old) : std::nullopt);
        }
        set("LC_ALL", all);
        set("LC_MESSAGES", messages);
        set("LANG", lang);
    }
    ~LocaleEnvironment() {
        const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
        // Index i pairs a name with its saved value, so this list must keep the order of the
        // constructor's. A variable that was unset before is unset again, not left empty.
        for (size_t i = 0; i < saved.size(); ++i) set(names[i], saved[i] ? saved[i]->c_str() : nullptr);
    }

  private:
    static void set(const char* name, const char* value) {
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    std::vector<std::optional<std::string>> saved;
};

TEST(WinApplicationLanguage, FirstSetLocaleVariableWins) {
    // One application serves all three blocks, so the language has to follow the environment at
    // the time of each call.
    ShellApp app;
    {
        LocaleEnvironment env("fr_FR.UTF-8", "de_DE", "en_US");
        EXPECT_EQ(app.getSystemLanguage(), "fr_fr");
    }
    {
        // An empty LC_ALL counts as not set, and LC_MESSAGES decides.
        LocaleEnvironment env("", "de_DE", "en_US");
        EXPECT_EQ(app.getSystemLanguage(), "de_de");
    }
    {
        LocaleEnvironment env(nullptr, nullptr, "en_GB.UTF-8");
        EXPECT_EQ(app.getSystemLanguage(), "en_gb");
    }
}

TEST(WinApplicationTitle, DocumentNameIsTheLastPathComponent) {
    // A path ending in a separator has no last component, so a folder gives an empty name and not
    // its own.
    const std::pair<std::string, std::wstring> cases[] = {
        {"/home/u/songs/a.svd", L"a.svd"},
        {"a.svd", L"a.svd"},
        {"/home/u/songs/", L""},
        {"/", L""},
        {"", L""},
        {"/home/u/Lieder/Über.svd", L"Über.svd"},
    };
    for (const auto& [path, name] : cases) {
        EXPECT_EQ(WinApplication::documentNameOf(std::filesystem::path(path)), name) << path;
    }
}

TEST(WinApplicationSavePrompt, WithoutDocumentTheActionRunsAtOnce) {
    ShellApp app;
    int ran = 0;
    app.runAfterDocSaved([&] { ++ran; });
    EXPECT_EQ(ran, 1);
}

TEST(WinApplicationDebugHud, FullScreenFlagStartsOff) {
    ShellApp app;
    EXPECT_FALSE(app.isFullScreen());
    EXPECT_EQ(app.getCurrentView(), nullptr);
}

class WinApplicationWindowTest : public ::testing::Test {
  protected:
    void SetUp() override { SV_REQUIRE_DISPLAY(); }
};

TEST_F(WinApplicationWindowTest, CommandListenerSetsTheTitleOnTheUiQueue) {
    ShellApp app(R"({"mainWindow": {"pos": {"x": 10, "y": 10, "w": 600, "h": 400}}})");
    app.createMainWindow();
    MainWindow& window = app.getMainWindow();
    ASSERT_TRUE(waitShown(window.window->handle));
    // A different title is set first, so the wait below can only succeed if the listener writes it
    // again.
    window.window->setTextW(L"something else");
    app.context->commands->notifyListener();
    EXPECT_TRUE(app.pumpUntil([&] { return window.window->getTextW() == L"Strumvane"; }));
}

TEST_F(WinApplicationWindowTest, CreatingTheMainWindowTwiceKeepsIt) {
    ShellApp app(R"({"mainWindow": {"pos": {"x": 10, "y": 10, "w": 600, "h": 400}}})");
    app.createMainWindow();
    // Holding this pointer keeps the first window object alive, so a second window could not reuse
    // its address and pass the comparison.
    const std::shared_ptr<nimbwin::Window> first = app.getMainWindow().window;
    app.createMainWindow();
    EXPECT_EQ(app.getMainWindow().window, first);
}

TEST_F(WinApplicationWindowTest, QuitClosesThroughTheCloseProcedure) {
    ShellApp app(R"({"mainWindow": {"pos": {"x": 10, "y": 10, "w": 600, "h": 400}}})");
    app.createMainWindow();
    MainWindow& window = app.getMainWindow();
    ASSERT_TRUE(waitShown(window.window->handle));
    app.quit();
    // Without a document the close runs at once: the window goes and the loop is told to end.
    EXPECT_EQ(window.window->handle, nullptr);
}

}  // namespace
}  // namespace marqo::testing
