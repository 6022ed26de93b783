/*
 * Checks what the application asks the user and what it remembers from the answers, together with
 * its shell commands and update check. The fixture replaces the file dialog by a provider that
 * records each question and takes the next scripted path, so no dialog is shown. A test sets
 * config values and answers, calls an ask method or runs a command, then reads the recorded
 * questions, the config and the captured log. No main window is made, so messages for the user
 * appear as log lines.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>

#include "foundation/base/TextConversion.h"
#include "shell/core/ShellCommands.h"
#include "shell/core/WinApplication.h"
#include "tests/support/LogCapture.h"
#include "win32/window/FileDialog.h"

namespace marqo::testing {
namespace {

namespace fs = std::filesystem;
using nimbwin::FileDialogAnswer;
using nimbwin::FileDialogMode;
using nimbwin::FileDialogQuestion;

// The windowed application over the repository's assets and a temporary user file, with every
// file question recorded and answered from a script (an empty script cancels).
class PlatformOpsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("sv_platformops_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "tabs");
        // The shipped assets supply the real texts, while the config file lies in the temporary
        // folder, so no user settings are touched.
        app = std::make_unique<WinApplication>(
            std::make_shared<brisel::AssetManager>((fs::path(SV_SOURCE_DIR) / "assets").wstring()),
            folder / "config.json");
        // The provider is shared by the whole process and captures this fixture, so TearDown
        // removes it before anything it uses goes away.
        nimbwin::FileDialog::setAnswerProvider([this](const FileDialogQuestion& question) {
            questions.push_back(question);
            FileDialogAnswer answer;
            // Answers are used up from the front. Once none are left, the answer stays not
            // accepted, which counts as a cancel.
            if (!answers.empty()) {
                answer.accepted = true;
                answer.path = answers.front();
                answers.pop_front();
            }
            return answer;
        });
    }
    void TearDown() override {
        nimbwin::FileDialog::setAnswerProvider({});
        app->guard->close();
        app.reset();
        fs::remove_all(folder);
    }

    using Filters = std::vector<std::pair<std::wstring, std::wstring>>;
    // Looks a text up the way the application does, so the expectations follow the language in
    // use.
    std::wstring text(const wchar_t* key) { return app->context->texts.getText(key); }

    fs::path folder;
    std::unique_ptr<WinApplication> app;
    std::vector<FileDialogQuestion> questions;
    std::deque<std::wstring> answers;
};

TEST_F(PlatformOpsTest, EachQuestionsFiltersExtensionAndFolder) {
    struct Case {
        const char* name;
        // Wraps the ask method, so that methods with different parameters can share one table.
        std::function<Application::FilePath(WinApplication&)> ask;
        FileDialogMode mode;
        Filters filters;
        std::wstring extension;
        const char* folderKey;
        const wchar_t* titleKey;
    };
    // A path that is not empty makes the backing track question offer all files as supported
    // audio. The empty case has its own test.
    app->context->config.setString("ffmpeg/path", "/usr/bin/ffmpeg");
    const Case cases[] = {
        {"tab",
         [](WinApplication& a) { return a.askTabFile(); },
         FileDialogMode::Open,
         {{text(L"guitar_pro_files"), L"*.gp;*.gpx;*.gp3;*.gp4;*.gp5"}, {text(L"all_files"), L"*.*"}},
         L"gp",
         "folders/tab",
         L"d_ask_tab_title"},
        {"backing track",
         [](WinApplication& a) { return a.askBackingTrackFile(); },
         FileDialogMode::Open,
         {{text(L"supported_audio_files"), L"*.*"},
          {text(L"mp3_files"), L"*.mp3"},
          {text(L"all_files"), L"*.*"}},
         L"mp3",
         "folders/backingTrack",
         L"d_ask_backing_track_title"},
        {"document",
         [](WinApplication& a) { return a.askDocumentFile(); },
         FileDialogMode::Open,
         {{text(L"strumvane_documents"), L"*.svd"}, {text(L"all_files"), L"*.*"}},
         L"svd",
         "folders/doc",
         L"d_ask_document_title"},
        {"save as",
         [](WinApplication& a) { return a.askSaveAsFile(L""); },
         FileDialogMode::Save,
         {{text(L"strumvane_documents"), L"*.svd"}},
         L"svd",
         "folders/doc",
         L"d_ask_save_as_title"},
        {"cover",
         [](WinApplication& a) { return a.askCoverImageFile(); },
         FileDialogMode::Open,
         {{text(L"supported_image_files"), L"*.png;*.jpg"}, {text(L"all_files"), L"*.*"}},
         L"png",
         "folders/img",
         L"d_ask_cover_image_title"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The remembered folder is tried empty, absent, naming something other than a folder, and
        // existing. Only the last may become the start folder.
        for (const char* stored : {"", "/no/such/folder", "/etc/hostname", "existing"}) {
            SCOPED_TRACE(stored);
            // The word "existing" stands for the fixture's folder, whose name is known only at run
            // time.
            const std::string folderValue = std::string(stored) == "existing" ? folder.string() : stored;
            app->context->config.setString(c.folderKey, folderValue);
            questions.clear();
            // No answers are scripted, so each question is cancelled and the ask method must
            // return no path.
            EXPECT_FALSE(c.ask(*app)) << "cancelled";
            ASSERT_EQ(questions.size(), 1u);
            const FileDialogQuestion& q = questions[0];
            EXPECT_EQ(q.mode, c.mode);
            EXPECT_EQ(q.title, text(c.titleKey));
            // Both sides of the comparison above come from the same lookup. If a missing text came
            // back as its key, they would still agree, so the key itself is ruled out here.
            EXPECT_NE(q.title, c.titleKey) << "a text of the shipped texts";
            EXPECT_EQ(q.filters, c.filters);
            // The filter index counts from 1, so 1 is the first entry.
            EXPECT_EQ(q.filterIndex, 1) << "the first filter";
            EXPECT_EQ(q.defaultExtension, c.extension);
            if (std::string(stored) == "existing") {
                EXPECT_EQ(q.folder, folder.wstring());
            } else {
                EXPECT_FALSE(q.folder) << "a start folder only when it exists";
            }
            EXPECT_FALSE(q.fileName);
            // The fallback "?" tells a stored empty value from a missing one, which the empty case
            // needs.
            EXPECT_EQ(app->context->config.getString(c.folderKey, "?"), folderValue)
                << "cancel changes nothing";
        }
    }
}

TEST_F(PlatformOpsTest, EmptyFFmpegPathOffersMp3Only) {
    app->context->config.setString("ffmpeg/path", "");
    app->askBackingTrackFile();
    ASSERT_EQ(questions.size(), 1u);
    // Without FFmpeg the first filter keeps its name but narrows to MP3 files.
    EXPECT_EQ(questions[0].filters.at(0),
              std::make_pair(text(L"supported_audio_files"), std::wstring(L"*.mp3")));
}

// Of the two questions asked here, only the tab question remembers where the file was.
TEST_F(PlatformOpsTest, ChosenTabFileStoresItsFolderAndOthersStoreNothing) {
    const fs::path tab = folder / "tabs" / "song.gp5";
    std::ofstream(tab) << "tab";
    std::ofstream(folder / "doc.svd") << "doc";
    answers = {tab.wstring()};
    EXPECT_EQ(app->askTabFile(), tab);
    // What is stored is the parent folder: choosing tabs/song.gp5 stores the path of tabs.
    EXPECT_EQ(app->context->config.getString("folders/tab", ""), (folder / "tabs").string());

    // Set to empty so that a folder stored by the document question would show.
    app->context->config.setString("folders/doc", "");
    answers = {(folder / "doc.svd").wstring()};
    EXPECT_EQ(app->askDocumentFile(), folder / "doc.svd");
    EXPECT_EQ(app->context->config.getString("folders/doc", "?"), "");
}

TEST_F(PlatformOpsTest, SaveAsProposesTheName) {
    answers = {(folder / "Song.svd").wstring()};
    EXPECT_EQ(app->askSaveAsFile(L"Song.svd"), folder / "Song.svd");
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].fileName, std::wstring(L"Song.svd"));
}

TEST_F(PlatformOpsTest, SaveAsOfASavedDocumentStartsInItsFolderWithItsName) {
    fs::create_directories(folder / "songs");
    fs::create_directories(folder / "remembered");
    app->context->config.setString("folders/doc", (folder / "remembered").string());
    struct Case {
        const char* name;
        std::wstring proposal;
        // An empty optional means that the question must carry no value at all, which differs from
        // an empty text.
        std::optional<std::wstring> folder;
        std::optional<std::wstring> fileName;
    };
    // A proposal with an existing folder wins over the remembered one, so songs/Song.svd starts in
    // songs. When its folder is gone, the remembered folder is used but the name is kept. A bare
    // name such as Band-Song has no folder of its own, and an empty proposal gives no name.
    const Case cases[] = {
        {"saved document", (folder / "songs" / "Song.svd").wstring(), (folder / "songs").wstring(),
         L"Song.svd"},
        {"its folder is gone", (folder / "gone" / "Song.svd").wstring(), (folder / "remembered").wstring(),
         L"Song.svd"},
        {"never saved", L"Band-Song", (folder / "remembered").wstring(), L"Band-Song"},
        {"no proposal", L"", (folder / "remembered").wstring(), std::nullopt},
    };
    for (const Case& c : cases) {
        questions.clear();
        // Cancelled each time, so no row changes the remembered folder for the next.
        app->askSaveAsFile(c.proposal);
        ASSERT_EQ(questions.size(), 1u) << c.name;
        EXPECT_EQ(questions[0].folder, c.folder) << c.name;
        EXPECT_EQ(questions[0].fileName, c.fileName) << c.name;
    }
}

TEST_F(PlatformOpsTest, RememberedFolderThatCannotBeCheckedIsNotUsedAndWarns) {
    // A loop of links: the check fails with an error, not with "absent".
    fs::create_symlink(folder / "loop-b", folder / "loop-a");
    // Each link points to the other, so resolving a path through them ends in an error. The form
    // of std::filesystem::exists without an error code would throw on it.
    fs::create_symlink(folder / "loop-a", folder / "loop-b");
    app->context->config.setString("folders/tab", (folder / "loop-a" / "x").string());
    LogCapture log;
    // A failed check must not stop the question: it is still asked, only without a start folder,
    // and the warning names the config key.
    EXPECT_NO_THROW(app->askTabFile());
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_FALSE(questions[0].folder);
    EXPECT_EQ(log.countWithPrefix("Strumvane W: Remembered folder folders/tab "), 1u);
}

TEST_F(PlatformOpsTest, LibraryFolderIsChosenWithoutStartFolder) {
    answers = {(folder / "tabs").wstring()};
    app->chooseLibraryFolder();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].mode, FileDialogMode::PickFolder);
    EXPECT_EQ(questions[0].title, text(L"d_ask_library_folder_title"));
    // No folder is proposed, in contrast to the file questions above.
    EXPECT_FALSE(questions[0].folder);
    EXPECT_EQ(app->context->config.getString("LibraryFolder", ""), (folder / "tabs").string());

    // The script is used up by now, so this call is cancelled and must leave the stored library
    // folder alone.
    app->chooseLibraryFolder();  // cancelled
    EXPECT_EQ(app->context->config.getString("LibraryFolder", ""), (folder / "tabs").string());
}

TEST_F(PlatformOpsTest, ImportToLibraryLogsItsError) {
    LogCapture log;
    app->importToLibrary();
    app->importToLibraryAlt();
    // Two equal lines are expected, one from each of the two import calls, and no other error.
    EXPECT_EQ(log.withPrefix("Strumvane E: "),
              std::vector<std::string>(2, "Strumvane E: Import To Library is not supported on Linux"));
}

TEST_F(PlatformOpsTest, ShellCommandsAreRegisteredAndAlwaysEnabled) {
    // Two spellings of one command show that case does not matter, and the third line carries an
    // argument.
    for (const char* line : {"FullScreen", "fullscreen", "TestUi about"}) {
        // The check on the state sits inside the callback, so without this flag a query that never
        // answers would pass.
        bool answered = false;
        app->context->commands->queryState(line, [&](CommandState state) {
            answered = true;
            EXPECT_TRUE(state.enabled);
        });
        EXPECT_TRUE(answered) << line;
    }
}

TEST_F(PlatformOpsTest, TestUiNamesTable) {
    struct Case {
        const char* word;
        bool accepted;
    };
    // A name may hold letters, digits, dashes and underscores. Dots, slashes and spaces are
    // refused, which keeps a name from leading out of the dialogs' folder.
    const Case cases[] = {
        {"about", true},    {"ffmpeg-settings", true}, {"Doc_Info2", true}, {"../x", false},
        {"..", false},      {"ui/about", false},       {"a.json", false},   {"", false},
        {"abc def", false},
    };
    for (const Case& c : cases) EXPECT_EQ(CmdTestUi::isDialogName(c.word), c.accepted) << c.word;

    LogCapture log;
    app->executeCommand("TestUi ../x");
    const auto errors = log.withPrefix("Strumvane E: TestUi failed: ");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("not a dialog name"), std::string::npos);
    // This name passes the check but has no dialog, so the failure comes later and is logged with
    // the same prefix. The count is 2 because the capture still holds the first error.
    app->executeCommand("TestUi missing-dialog");
    EXPECT_EQ(log.countWithPrefix("Strumvane E: TestUi failed: "), 2u);
    app->executeCommand("TestUi");
    EXPECT_EQ(log.countWithPrefix("Strumvane E: "), 2u) << "without a name nothing happens";
}

TEST_F(PlatformOpsTest, UpdateCheckWithoutServerAnswersOnlyTheUserWhoAsked) {
    // The shipped "update/server" is empty. The main window does not exist here: the box is
    // logged as a line instead.
    LogCapture log;
    int results = 0;
    // The false argument marks a check the user did not ask for, so it leaves one log line and no
    // box.
    app->runUpdateCheck(false, [&](bool, const std::string&, const std::string&) { ++results; });
    EXPECT_EQ(log.withPrefix("Strumvane I: "),
              std::vector<std::string>{"Strumvane I: Check for update: no update server is configured"});
    app->runUpdateCheck(true, [&](bool, const std::string&, const std::string&) { ++results; });
    EXPECT_EQ(log.countWithPrefix("Strumvane I: Information box: "), 1u);
    // With no server there is no result to report, so the callback must not run for either call.
    EXPECT_EQ(results, 0);

    // "CheckUpdate" reaches the check through the application's hook.
    app->executeCommand("CheckUpdate showNoUpdateDlg");
    // The argument makes the command count as asked for by the user, which adds the second box.
    EXPECT_EQ(log.countWithPrefix("Strumvane I: Information box: "), 2u);
    app->executeCommand("CheckUpdate");
    // Each of the four checks logs this line: two direct calls and two commands. Only the two that
    // the user asked for showed a box, so that count stays at 2.
    EXPECT_EQ(log.countWithPrefix("Strumvane I: Check for update: no update server is configured"), 4u);
    EXPECT_EQ(log.countWithPrefix("Strumvane I: Information box: "), 2u);
}

}  // namespace
}  // namespace marqo::testing
