/*
 * Checks how Texts loads the JSON files of the i18n folder and turns keys into texts. A test first
 * writes its files with asset() and then constructs Texts, because the constructor does the
 * loading; files added later would not be seen by these checks. Results are judged by the returned
 * text and by the captured log lines, since several failures are only logged while others throw.
 */
#include "foundation/config/Texts.h"

#include "ConfigFixture.h"

namespace marqo::testing {
namespace {

using TextsFixture = ConfigFixture;

TEST_F(TextsFixture, LanguagesFallBackToTheShortCodeAndThenTheDefault) {
    asset("i18n/a.json", R"({"default": "en", "strings": {"ok": {"en": "OK"}, "only_de": {"de": "Nur"}}})");
    // Both files define "ok" in different languages, so the Polish and the English text are both
    // found only if the entries are merged per language.
    asset("i18n/b.json", R"({"strings": {"ok": {"pl": "Dobrze"}}})");
    Texts texts(assets());
    EXPECT_EQ(texts.getLanguage(), "en");
    texts.setLanguage("pl_pl");
    EXPECT_EQ(texts.getLanguage(), "pl_pl");
    // There is no "pl_pl" entry, so the part before the underscore, "pl", supplies the text.
    EXPECT_EQ(texts.getText(L"ok"), L"Dobrze");
    texts.setLanguage("de");
    EXPECT_EQ(texts.getText(L"ok"), L"OK");
    texts.setLanguage("fr");
    // Drops the lines logged by loading, so the check below sees those of the lookup alone.
    capture.lines.clear();
    // No entry in the selected, short or default language: the key, without a warning.
    EXPECT_EQ(texts.getText(L"only_de"), L"only_de");
    EXPECT_TRUE(capture.lines.empty());
}

TEST_F(TextsFixture, OnlyFilesEndingInLowerCaseJsonLoad) {
    asset("i18n/a.json", R"({"default": "en", "strings": {"k": {"en": "a"}}})");
    asset("i18n/b.JSON", R"({"strings": {"k": {"en": "capitals"}}})");
    asset("i18n/c.txt", R"({"strings": {"k": {"en": "txt"}}})");
    Texts texts(assets());
    EXPECT_EQ(texts.getText(L"k"), L"a");
    EXPECT_EQ(linesStartingWith("Strumvane I: Loading i18n texts: "),
              std::vector<std::string>{"Strumvane I: Loading i18n texts: \"i18n/a.json\""});
}

TEST_F(TextsFixture, ABrokenFileIsLoggedAndTheOthersKeepTheirTexts) {
    asset("i18n/a.json", R"({"default": "en", "strings": {"k": {"en": "a"}}})");
    // The text stops after a colon, which makes the parser throw; the error stays confined to this
    // file.
    asset("i18n/b.json", R"({"strings": {"k": )");
    Texts texts(assets());
    EXPECT_TRUE(logged("Strumvane E: Error loading i18n texts: \"i18n/b.json\""));
    EXPECT_EQ(texts.getText(L"k"), L"a");
}

TEST_F(TextsFixture, AMissingDefaultIsLoggedAndLookupsUseTheSelectedLanguage) {
    asset("i18n/a.json", R"({"strings": {"k": {"pl": "tak"}}})");
    Texts texts(assets());
    EXPECT_TRUE(logged("Strumvane E: Failed setting default locale."));
    // No default and no selected language leaves nothing to look up, so the key itself is
    // returned.
    EXPECT_EQ(texts.getText(L"k"), L"k");
    texts.setLanguage("pl");
    EXPECT_EQ(texts.getText(L"k"), L"tak");
}

TEST_F(TextsFixture, AMissingFolderFailsTheConstruction) {
    // Unlike a broken file, a missing folder is not turned into a log line: the exception leaves
    // the constructor.
    EXPECT_THROW(Texts texts(assets()), fs::filesystem_error);
}

TEST_F(TextsFixture, AMissingKeyGivesTheKeyAndAWarningEachTime) {
    asset("i18n/a.json", R"({"default": "en", "strings": {}})");
    Texts texts(assets());
    EXPECT_EQ(texts.getText(L"no_such_key"), L"no_such_key");
    EXPECT_EQ(texts.getText(L"no_such_key"), L"no_such_key");
    EXPECT_EQ(linesStartingWith("Strumvane W: Texts::get no_such_key not found.").size(), 2u);
    EXPECT_EQ(texts.getText(L""), L"");
    // get() shows the absence as a Null value, where getText() returns the key.
    EXPECT_EQ(texts.get(L"no_such_key").type(), nimbjson::Type::Null);
}

TEST_F(TextsFixture, PlaceholdersAreFilledOnceEach) {
    asset("i18n/a.json", R"({"default": "en", "strings": {
        "between": {"en": "Speed %{0} percent"},
        "twice": {"en": "%{0}%{0}"},
        "two": {"en": "%{1} of %{0}, %{2}"}
    }})");
    // Arguments are filled in index order. For "two" with "%{1}" and "B", filling %{0} gives "%{1}
    // of %{1}, %{2}", then filling %{1} gives "B of B, %{2}"; %{2} has no argument and stays.
    Texts texts(assets());
    struct Case {
        const wchar_t* key;
        std::vector<std::wstring> args;
        std::wstring expected;
    } cases[] = {
        {L"between", {L"90"}, L"Speed 90 percent"},
        {L"twice", {L"7"}, L"77"},
        // An argument holding its own placeholder is inserted unchanged.
        {L"twice", {L"%{0}"}, L"%{0}%{0}"},
        // A later placeholder brought in by an earlier argument is filled by that later one.
        {L"two", {L"%{1}", L"B"}, L"B of B, %{2}"},
        {L"between", {}, L"Speed %{0} percent"},
    };
    for (const Case& c : cases) EXPECT_EQ(texts.getText(c.key, c.args), c.expected);
}

TEST_F(TextsFixture, TextsAreUtf8DecodedToWideText) {
    // The letter after \x82 is no hex digit, so the escape ends there.
    std::string text =
        "{\"default\": \"pl\", \"strings\": {\"t\": {\"pl\": \"\xC5\xBC\xC3\xB3\xC5\x82w %{0}\"}}}";
    asset("i18n/a.json", text);
    Texts texts(assets());
    EXPECT_EQ(texts.getText(L"t", {L"\U0001F3B8"}), L"\u017C\u00F3\u0142w \U0001F3B8");
}

TEST_F(TextsFixture, ANonStringEntryThrows) {
    asset("i18n/a.json", R"({"default": "en", "strings": {"n": {"en": 5}}})");
    Texts texts(assets());
    // The number is accepted while loading; the wrong kind shows only when the text is read.
    EXPECT_THROW(texts.getText(L"n"), nimbjson::InvalidType);
}

}  // namespace
}  // namespace marqo::testing
