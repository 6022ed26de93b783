/*
 * Tests the file dialogs along two routes. While a ScriptedAnswers object lives, the dialog hands
 * its questions to that object's provider, so path checks, extensions and overwrite questions run
 * from a list of answers. The WindowTest cases set no provider and open the real GTK chooser. Its
 * show call blocks in a modal loop, so a timer has to be started beforehand to fill in and answer
 * the dialog from inside that loop. Folder supplies the files that both routes look up on disk.
 */
#include "win32/window/FileDialog.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/win32/window/WindowTestFixture.h"

namespace nimbwin::testing {
namespace {

namespace fs = std::filesystem;

// Each pair is a label and a list of patterns separated by semicolons. The index passed along with
// them counts from 1: the chooser test below passes 1 and finds Tablature selected.
const std::vector<std::pair<std::wstring, std::wstring>> kTabFilters = {
    {L"Tablature", L"*.gp;*.gpx;*.gp3;*.gp4;*.gp5"},
    {L"All files", L"*.*"},
};

// A fresh folder with some files, removed afterwards.
class Folder {
  public:
    Folder() : dir_("sv_filedialog") {
        fs::create_directories(dir_ / "sub");
        // Each stream is a temporary that closes at the end of its statement, so the files are
        // complete on disk before a test looks at them.
        for (const char* name : {"a.gp", "song.svd", "notes.txt"}) std::ofstream(dir_ / name) << "x";
    }
    std::wstring operator/(const std::string& name) const { return (dir_ / name).wstring(); }
    std::wstring path() const { return dir_.path().wstring(); }

  private:
    marqo::testing::TempDir dir_;
};

// Answers from a script and keeps every question asked.
class ScriptedAnswers {
  public:
    explicit ScriptedAnswers(std::vector<FileDialogAnswer> answers) : answers_(std::move(answers)) {
        // The provider holds a pointer to this object, so the object must stay where it is for as
        // long as the provider is set.
        FileDialog::setAnswerProvider([this](const FileDialogQuestion& q) {
            questions.push_back(q);
            // Past the end of the script a default answer is returned. The question is recorded
            // before that, so an unexpected extra one still shows up in the tests that check the
            // count.
            if (next_ >= answers_.size()) return FileDialogAnswer{};
            return answers_[next_++];
        });
    }
    // The provider is shared by all dialogs. Without this reset a later dialog would call into a
    // destroyed object, and the chooser tests would not reach the real window.
    ~ScriptedAnswers() { FileDialog::setAnswerProvider({}); }
    std::vector<FileDialogQuestion> questions;

  private:
    std::vector<FileDialogAnswer> answers_;
    size_t next_ = 0;
};

using Kind = FileDialogQuestion::Kind;

TEST(FileDialogAnswers, OpenSeesEveryOptionAndKeepsTheChoice) {
    Folder folder;
    ScriptedAnswers answers({{true, folder / "a.gp"}});
    FileDialog dialog;
    dialog.setFilters(kTabFilters, 1, L"gp");
    dialog.setFolder(folder.path());
    dialog.setFileName(L"a.gp");
    // Succeeds because Folder created a.gp: an accepted answer is still checked against the disk,
    // as the refusal cases below show.
    ASSERT_TRUE(dialog.showOpen());
    EXPECT_EQ(dialog.result, folder / "a.gp");
    ASSERT_EQ(answers.questions.size(), 1u);
    const FileDialogQuestion& q = answers.questions[0];
    EXPECT_EQ(q.kind, Kind::Choose);
    EXPECT_EQ(q.mode, FileDialogMode::Open);
    EXPECT_EQ(q.filters, kTabFilters);
    EXPECT_EQ(q.filterIndex, 1);
    EXPECT_EQ(q.defaultExtension, L"gp");
    EXPECT_EQ(q.folder, folder.path());
    EXPECT_EQ(q.fileName, L"a.gp");
}

TEST(FileDialogAnswers, NewDialogHasOneFilterForEveryFile) {
    FileDialog dialog;
    EXPECT_EQ(dialog.filters, (std::vector<std::pair<std::wstring, std::wstring>>{{L"", L"*.*"}}));
    EXPECT_EQ(dialog.filterIndex, 0);
    EXPECT_TRUE(dialog.result.empty());
}

TEST(FileDialogAnswers, RefusalsKeepTheEarlierResult) {
    Folder folder;
    struct Case {
        const char* what;
        std::function<bool(FileDialog&)> show;
        FileDialogAnswer answer;
    };
    // The first three answers decline. The other four accept, but with a path that does not fit: a
    // missing file, a folder where a file is wanted, a file where a folder is wanted, or a path
    // that is not absolute. All must return false and leave result untouched.
    const Case cases[] = {
        {"cancelled open", [](FileDialog& d) { return d.showOpen(); }, {false, L""}},
        {"cancelled save", [](FileDialog& d) { return d.showSave(); }, {false, L""}},
        {"cancelled folder", [](FileDialog& d) { return d.showPickFolder(); }, {false, L""}},
        {"open of a missing file", [](FileDialog& d) { return d.showOpen(); }, {true, folder / "missing.gp"}},
        {"open of a folder", [](FileDialog& d) { return d.showOpen(); }, {true, folder / "sub"}},
        {"folder that is a file", [](FileDialog& d) { return d.showPickFolder(); }, {true, folder / "a.gp"}},
        {"relative path", [](FileDialog& d) { return d.showOpen(); }, {true, L"a.gp"}},
    };
    for (const Case& c : cases) {
        // A new script and dialog for each case, so no answer or result carries over to the next.
        ScriptedAnswers answers({c.answer});
        FileDialog dialog;
        dialog.result = L"earlier";
        EXPECT_FALSE(c.show(dialog)) << c.what;
        EXPECT_EQ(dialog.result, L"earlier") << c.what;
    }
}

TEST(FileDialogAnswers, MissingStartFolderFailsWithoutAsking) {
    Folder folder;
    // This answer would be accepted if it were asked for, so the failures below can only come from
    // the start folder, which is checked before any question.
    ScriptedAnswers answers({{true, folder / "a.gp"}});
    FileDialog dialog;
    dialog.setFolder(folder / "nowhere");
    EXPECT_FALSE(dialog.showOpen());
    EXPECT_FALSE(dialog.showSave());
    EXPECT_FALSE(dialog.showPickFolder());
    EXPECT_TRUE(answers.questions.empty());
}

TEST(FileDialogAnswers, SaveAppendsTheExtensionAndAsksBeforeReplacingThatName) {
    Folder folder;
    // "song" means song.svd, which exists: No goes back to the chooser, then a new name is free.
    ScriptedAnswers answers({{true, folder / "song"}, {false, L""}, {true, folder / "fresh"}});
    FileDialog dialog;
    dialog.setFilters({{L"Documents", L"*.svd"}}, 1, L"svd");
    ASSERT_TRUE(dialog.showSave());
    EXPECT_EQ(dialog.result, folder / "fresh.svd");
    // The count also shows that fresh.svd, which does not exist, was taken without a second
    // overwrite question.
    ASSERT_EQ(answers.questions.size(), 3u);
    EXPECT_EQ(answers.questions[1].kind, Kind::ConfirmOverwrite);
    EXPECT_EQ(answers.questions[1].path, folder / "song.svd");
    EXPECT_EQ(answers.questions[2].kind, Kind::Choose);
    // The chooser reopens with the completed name, not the "song" that was typed, and in the
    // folder of the refused path, although this dialog was never given a start folder.
    EXPECT_EQ(answers.questions[2].fileName, L"song.svd");
    EXPECT_EQ(answers.questions[2].folder, folder.path());
}

TEST(FileDialogAnswers, SaveReplacesAfterYesAndKeepsAGivenExtension) {
    Folder folder;
    {
        // The yes to the overwrite question carries an empty path: only its first field counts,
        // and the result keeps the path from the chooser's answer.
        ScriptedAnswers answers({{true, folder / "song"}, {true, L""}});
        FileDialog dialog;
        dialog.setFilters({{L"Documents", L"*.svd"}}, 1, L"svd");
        ASSERT_TRUE(dialog.showSave());
        EXPECT_EQ(dialog.result, folder / "song.svd");
    }
    {
        // The name already has an extension, so .svd is not added even though .txt matches none of
        // the filters.
        ScriptedAnswers answers({{true, folder / "new.txt"}});
        FileDialog dialog;
        dialog.setFilters({{L"Documents", L"*.svd"}}, 1, L"svd");
        ASSERT_TRUE(dialog.showSave());
        EXPECT_EQ(dialog.result, folder / "new.txt");
        EXPECT_EQ(answers.questions.size(), 1u);  // a new file needs no question
    }
}

TEST(FileDialogAnswers, FolderModeIgnoresFiltersExtensionAndName) {
    Folder folder;
    ScriptedAnswers answers({{true, folder / "sub"}});
    FileDialog dialog;
    dialog.setFilters(kTabFilters, 2, L"gp");
    dialog.setFileName(L"a.gp");
    ASSERT_TRUE(dialog.showPickFolder());
    EXPECT_EQ(dialog.result, folder / "sub");
    ASSERT_EQ(answers.questions.size(), 1u);
    EXPECT_EQ(answers.questions[0].mode, FileDialogMode::PickFolder);
    // The dialog object still holds the filters, extension and name set above; they are left out
    // when the question is built for folder mode.
    EXPECT_TRUE(answers.questions[0].filters.empty());
    EXPECT_TRUE(answers.questions[0].defaultExtension.empty());
    EXPECT_FALSE(answers.questions[0].fileName.has_value());
}

TEST(FileDialogAnswers, PatternsMatchWithoutRegardToCase) {
    struct Case {
        const wchar_t* patterns;
        const wchar_t* name;
        bool matches;
    };
    // A pattern must match the whole name, so *.mp3 rejects track.mp3.txt and *.gp rejects
    // song.gp5. A blank after a semicolon does not count as part of the next pattern.
    const Case cases[] = {
        {L"*.gp;*.gpx;*.gp3;*.gp4;*.gp5", L"SONG.GPX", true},
        {L"*.gp;*.gpx", L"song.gp5", false},
        {L"*.gp;*.gpx", L"a.Gp", true},
        {L"*.*", L"noextension.", true},
        {L"*.png; *.jpg", L"cover.JPG", true},
        {L"*.mp3", L"track.mp3.txt", false},
    };
    for (const Case& c : cases) EXPECT_EQ(matchesFilePattern(c.patterns, c.name), c.matches) << c.name;
}

// The real chooser, answered from a timer that runs inside its modal loop.

// Runs `step` every 20 ms until it says it is done.
void answerFromTimer(std::function<bool()> step) {
    // GLib carries only a plain pointer, so the function moves to the heap and the destroy
    // callback below deletes it when the source is removed. Whatever the step captures by
    // reference must live until then; the tests ensure this by blocking in the show call until the
    // step has answered.
    auto* held = new std::function<bool()>(std::move(step));
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, 20,
        [](gpointer data) -> gboolean {
            // True means the step is done and ends the timer; false runs it again, so a step can
            // simply return false while the chooser is not ready.
            return (*static_cast<std::function<bool()>*>(data))() ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
        },
        held, [](gpointer data) { delete static_cast<std::function<bool()>*>(data); });
}

GtkFileChooser* openChooser() {
    GtkWidget* dialog = marqo::testing::findToplevelOfType(GTK_TYPE_FILE_CHOOSER_DIALOG);
    // A dialog that exists but is not yet mapped counts as not open, so that a step does not
    // answer it too early.
    return dialog != nullptr && gtk_widget_get_mapped(dialog) ? GTK_FILE_CHOOSER(dialog) : nullptr;
}

std::string chosenFile(GtkFileChooser* chooser) {
    // GTK returns a newly allocated string, or null when nothing is chosen; the string is copied
    // and freed, and null becomes an empty string.
    gchar* name = gtk_file_chooser_get_filename(chooser);
    std::string out = name != nullptr ? name : "";
    g_free(name);
    return out;
}

std::string folderShown(GtkFileChooser* chooser) {
    gchar* folder = gtk_file_chooser_get_current_folder(chooser);
    std::string out = folder != nullptr ? folder : "";
    g_free(folder);
    return out;
}

std::string utf8(const std::wstring& text) {
    // Converts through fs::path, so that wide paths from Folder can be compared with the narrow
    // names GTK returns.
    return fs::path(text).string();
}

// Selects `path` until the chooser names it as its choice over three turns of its loop, counted in
// `turns`. A selection made while the chooser (re)loads its folder is dropped when the load
// lands, perhaps after the answer, which then names no file or the folder itself. Call it once
// the chooser shows the folder that holds `path`.
bool selectionHolds(GtkFileChooser* chooser, const std::string& path, int& turns) {
    if (chosenFile(chooser) != path) {
        gtk_file_chooser_select_filename(chooser, path.c_str());
        // Starts the count over: if the choice is lost after two good turns, three more are
        // needed. With no loss, the first call selects, the next three find the path still chosen,
        // and the last of these returns true.
        turns = 0;
        return false;
    }
    return ++turns >= 3;
}

TEST_F(WindowTest, ChooserShowsFiltersIndexAndFolderAndOpensTheChosenFile) {
    Folder folder;
    std::vector<std::string> filterNames;
    std::string selectedFilter, currentFolder;
    bool caseBlind = false;
    int turnsSelected = 0;
    answerFromTimer([&] {
        GtkFileChooser* chooser = openChooser();
        if (chooser == nullptr) return false;
        // Runs until the filter names have been read, then is skipped on later turns, which only
        // wait for the selection to hold.
        if (filterNames.empty()) {
            currentFolder = folderShown(chooser);
            // Leaves before filterNames is filled, so the whole block is tried again on the next
            // turn.
            if (currentFolder.empty()) return false;  // the folder still loads
            GSList* list = gtk_file_chooser_list_filters(chooser);
            for (GSList* it = list; it != nullptr; it = it->next) {
                filterNames.push_back(gtk_file_filter_get_name(GTK_FILE_FILTER(it->data)));
            }
            // The list nodes belong to the caller, the filters in it to the chooser.
            g_slist_free(list);
            GtkFileFilter* selected = gtk_file_chooser_get_filter(chooser);
            selectedFilter = selected != nullptr ? gtk_file_filter_get_name(selected) : "";
            GtkFileFilterInfo info{};
            // The filter is asked about a display name alone. An upper-case name against the
            // lower-case pattern *.gpx shows whether the real chooser ignores case as
            // matchesFilePattern does.
            info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
            info.display_name = "LOUD.GPX";
            caseBlind = selected != nullptr && gtk_file_filter_filter(selected, &info);
        }
        if (!selectionHolds(chooser, utf8(folder / "a.gp"), turnsSelected)) return false;
        // Ends the chooser's modal loop, after which showOpen can return to the test.
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
        return true;
    });
    FileDialog dialog;
    dialog.setFilters(kTabFilters, 1, L"gp");
    dialog.setFolder(folder.path());
    ASSERT_TRUE(dialog.showOpen());
    EXPECT_EQ(dialog.result, folder / "a.gp");
    EXPECT_EQ(filterNames, (std::vector<std::string>{"Tablature", "All files"}));
    EXPECT_EQ(selectedFilter, "Tablature");
    EXPECT_TRUE(caseBlind);
    EXPECT_EQ(currentFolder, utf8(folder.path()));
}

TEST_F(WindowTest, ChooserCancelKeepsTheResult) {
    answerFromTimer([] {
        GtkFileChooser* chooser = openChooser();
        if (chooser == nullptr) return false;
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
        return true;
    });
    FileDialog dialog;
    dialog.result = L"earlier";
    EXPECT_FALSE(dialog.showOpen());
    EXPECT_EQ(dialog.result, L"earlier");
}

TEST_F(WindowTest, ChooserSaveAsksBeforeReplacingTheNameWithItsExtension) {
    Folder folder;
    // Steps: 0 types "song" and accepts, 1 answers No in the message box, 2 types "fresh" in the
    // chooser that comes back. A turn that finds its window not ready returns false and leaves the
    // step as it is.
    int step = 0;
    std::string question;
    answerFromTimer([&] {
        if (step == 0 || step == 2) {
            GtkFileChooser* chooser = openChooser();
            if (chooser == nullptr) return false;
            const char* name = step == 0 ? "song" : "fresh";
            // Set again on each turn until the check below passes, as a name set while the folder
            // loads may not last.
            gtk_file_chooser_set_current_name(chooser, name);
            // The chooser takes the answer once its folder has loaded and the name is in place.
            if (chosenFile(chooser) != utf8(folder / name)) return false;
            gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
        } else {
            GtkWidget* box = marqo::testing::findToplevelOfType(GTK_TYPE_MESSAGE_DIALOG);
            if (box == nullptr) return false;
            gchar* text = nullptr;
            // Reading a string property this way yields a copy, which has to be freed.
            g_object_get(box, "text", &text, nullptr);
            question = text != nullptr ? text : "";
            g_free(text);
            // The box is answered with the Win32 button id, not a GTK response code, so the dialog
            // code has to compare with IDNO or its counterpart.
            gtk_dialog_response(GTK_DIALOG(box), IDNO);
        }
        return ++step == 3;
    });
    FileDialog dialog;
    dialog.setFilters({{L"Documents", L"*.svd"}}, 1, L"svd");
    dialog.setFolder(folder.path());
    ASSERT_TRUE(dialog.showSave());
    EXPECT_EQ(dialog.result, folder / "fresh.svd");
    // The question must name the file that would be replaced, with its added extension, not the
    // bare "song" that was typed.
    EXPECT_NE(question.find("\"song.svd\""), std::string::npos) << question;
}

TEST_F(WindowTest, ChooserPicksAFolder) {
    Folder folder;
    bool isFolderMode = false;
    int turnsSelected = 0;
    answerFromTimer([&] {
        GtkFileChooser* chooser = openChooser();
        if (chooser == nullptr) return false;
        isFolderMode = gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
        // selectionHolds needs the chooser to show the parent of "sub" first; a selection made
        // during the load would be lost.
        if (folderShown(chooser) != utf8(folder.path())) return false;  // the folder still loads
        if (!selectionHolds(chooser, utf8(folder / "sub"), turnsSelected)) return false;
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
        return true;
    });
    FileDialog dialog;
    dialog.setFolder(folder.path());
    ASSERT_TRUE(dialog.showPickFolder());
    EXPECT_TRUE(isFolderMode);
    EXPECT_EQ(dialog.result, folder / "sub");
}

// "Exit" while a chooser waits: the quit answers it as cancelled, so its nested loop returns and
// the main loop ends.
TEST_F(WindowTest, ChooserOpenWhenTheProgramQuitsIsCancelled) {
    // The step gives the chooser no response of its own, so showOpen can return only if the quit
    // closes the dialog.
    answerFromTimer([] {
        if (openChooser() == nullptr) return false;
        postQuit();
        return true;
    });
    FileDialog dialog;
    dialog.result = L"earlier";
    EXPECT_FALSE(dialog.showOpen());
    EXPECT_EQ(dialog.result, L"earlier");
    // The chooser must be gone from the screen too, not merely answered.
    EXPECT_EQ(openChooser(), nullptr);
    runMessageLoop();  // ends at once: the quit came already
}

TEST_F(WindowTest, ChooserShowsItsTitleAndStartsInTheHomeFolderWithoutAStartFolder) {
    for (FileDialogMode mode : {FileDialogMode::Open, FileDialogMode::Save, FileDialogMode::PickFolder}) {
        std::string title, currentFolder;
        // The step writes to variables of this loop pass. The show call below blocks until the
        // step has answered, so they are still alive whenever it runs.
        answerFromTimer([&] {
            GtkFileChooser* chooser = openChooser();
            if (chooser == nullptr) return false;
            gchar* current = gtk_file_chooser_get_current_folder(chooser);
            if (current == nullptr) return false;  // the folder still loads
            currentFolder = current;
            g_free(current);
            const gchar* shown = gtk_window_get_title(GTK_WINDOW(chooser));
            // The title string belongs to the window, so it is copied before the response closes
            // the chooser.
            title = shown != nullptr ? shown : "";
            gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
            return true;
        });
        FileDialog dialog;
        dialog.setTitle(L"Save document as");
        if (mode == FileDialogMode::Save) dialog.setFileName(L"song");
        // The step cancels in all three modes, so each show call must return false; the title and
        // folder were read before that.
        EXPECT_FALSE(mode == FileDialogMode::Open   ? dialog.showOpen()
                     : mode == FileDialogMode::Save ? dialog.showSave()
                                                    : dialog.showPickFolder());
        EXPECT_EQ(title, "Save document as") << static_cast<int>(mode);
        // Not the working folder (the program's installation).
        EXPECT_EQ(currentFolder, g_get_home_dir()) << static_cast<int>(mode);
    }
}

}  // namespace
}  // namespace nimbwin::testing
