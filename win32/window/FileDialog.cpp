/*
 * Puts open, save and pick-folder questions to the user and checks the answer before accepting it.
 * The setters and public fields gather the options; showDialog packs them into a
 * FileDialogQuestion and passes it to ask, which turns to the answer provider if one is set and
 * otherwise to GTK's chooser or a message box. Whoever answered, the path then goes through the
 * same checks. A refused overwrite puts the save question again. Only a true return writes
 * `result`; a cancelled or rejected question leaves the earlier value there.
 */
#include "win32/window/FileDialog.h"

#include <fnmatch.h>

#include <filesystem>

#include "win32/window/TextConversion.h"
#include "win32/window/WindowInternal.h"

namespace nimbwin {

namespace {

namespace fs = std::filesystem;

// The provider is built on the first call and starts empty, which ask takes as "show the real
// dialogs". It is returned by reference so that setAnswerProvider can assign to it.
FileDialogAnswerProvider& answerProvider() {
    static FileDialogAnswerProvider provider;
    return provider;
}

// Going through u8string makes the path library read the bytes as UTF-8; a plain std::string would
// be taken in the native narrow encoding. textOf is the way back.
fs::path pathOf(const std::wstring& text) {
    const std::string utf8 = wideToUtf8(text);
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::wstring textOf(const fs::path& path) {
    const std::u8string utf8 = path.u8string();
    return utf8ToWide(std::string(utf8.begin(), utf8.end()));
}

// GTK calls this for each file it considers listing. `patterns` is the pointer given to
// gtk_file_filter_add_custom, one filter's whole ";"-separated list.
gboolean filterMatches(const GtkFileFilterInfo* info, gpointer patterns) {
    if (info->display_name == nullptr) return FALSE;
    return matchesFilePattern(*static_cast<const std::wstring*>(patterns), utf8ToWide(info->display_name));
}

// GTK's chooser, run modally in a nested loop.
FileDialogAnswer runChooser(const FileDialogQuestion& question) {
    const bool save = question.mode == FileDialogMode::Save;
    const bool folderMode = question.mode == FileDialogMode::PickFolder;
    const GtkFileChooserAction action = save         ? GTK_FILE_CHOOSER_ACTION_SAVE
                                        : folderMode ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                     : GTK_FILE_CHOOSER_ACTION_OPEN;
    const std::string title = wideToUtf8(question.title);
    GtkWidget* dialog =
        gtk_file_chooser_dialog_new(title.c_str(), nullptr, action, "_Cancel", GTK_RESPONSE_CANCEL,
                                    save         ? "_Save"
                                    : folderMode ? "_Select"
                                                 : "_Open",
                                    GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, FALSE);  // asked for the final name instead
    if (!folderMode) {
        // The patterns live as long as the question, which outlives the dialog.
        std::vector<GtkFileFilter*> made;
        // The binding must stay a reference: the address of `patterns` is handed to GTK below, and
        // a copy would be gone by the time the dialog runs.
        for (const auto& [name, patterns] : question.filters) {
            GtkFileFilter* filter = gtk_file_filter_new();
            gtk_file_filter_set_name(filter, wideToUtf8(name).c_str());
            gtk_file_filter_add_custom(filter, GTK_FILE_FILTER_DISPLAY_NAME, filterMatches,
                                       const_cast<std::wstring*>(&patterns), nullptr);
            // The chooser takes over the new filter's floating reference, so `made` only borrows
            // the pointers and nothing here releases them.
            gtk_file_chooser_add_filter(chooser, filter);
            made.push_back(filter);
        }
        // Turns the 1-based index into a position in `made`: 2 gives made[1], while 0 and 1 both
        // give made[0]. An index past the last filter selects none here.
        const int index = question.filterIndex > 0 ? question.filterIndex - 1 : 0;
        if (index < static_cast<int>(made.size())) gtk_file_chooser_set_filter(chooser, made[index]);
    }
    if (question.folder) {
        gtk_file_chooser_set_current_folder(chooser, wideToUtf8(*question.folder).c_str());
    } else if (const gchar* home = g_get_home_dir();
               home != nullptr && g_file_test(home, G_FILE_TEST_IS_DIR)) {
        // Without a folder GTK would start in the working folder, the program's installation.
        gtk_file_chooser_set_current_folder(chooser, home);
    }
    if (question.fileName && !folderMode) {
        if (save) {
            gtk_file_chooser_set_current_name(chooser, wideToUtf8(*question.fileName).c_str());
        } else if (question.folder) {
            // GTK wants a full path to preselect an existing file, so for opening, a file name
            // without a folder is not used. Saving needs only the bare name, as the file may not
            // exist yet.
            gtk_file_chooser_set_filename(
                chooser, wideToUtf8(textOf(pathOf(*question.folder) / pathOf(*question.fileName))).c_str());
        }
    }
    FileDialogAnswer answer;
    beginQuestion(dialog);
    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    endQuestion(dialog);
    if (response == GTK_RESPONSE_ACCEPT) {
        // The chooser belongs to the dialog, so the path has to be read before the dialog is
        // destroyed. A null name leaves the answer as not accepted, just like Cancel or closing
        // the window.
        if (gchar* chosen = gtk_file_chooser_get_filename(chooser)) {
            answer.accepted = true;
            answer.path = utf8ToWide(chosen);
            g_free(chosen);
        }
    }
    gtk_widget_destroy(dialog);
    return answer;
}

FileDialogAnswer ask(const FileDialogQuestion& question) {
    // The provider comes first for both kinds of question, so with one set neither the chooser nor
    // the message box appears.
    if (answerProvider()) return answerProvider()(question);
    if (question.kind == FileDialogQuestion::Kind::ConfirmOverwrite) {
        const std::wstring name = textOf(pathOf(question.path).filename());
        const int answer =
            runMessageBox(nullptr, L"\"" + name + L"\" already exists.\nDo you want to replace it?",
                          L"Confirm Save As", MB_YESNO | MB_ICONWARNING);
        return {answer == IDYES, question.path};
    }
    return runChooser(question);
}

// Guards against an answer provider that never settles.
constexpr int kMaxQuestions = 64;

}  // namespace

// Splits at each ";" and drops leading spaces, so "*.gp; *.gpx" tests "*.gp" and then "*.gpx". The
// last piece ends at the end of the text, which moves start one past it and stops the loop. Empty
// pieces are skipped, so an empty list matches nothing.
bool matchesFilePattern(const std::wstring& patterns, const std::wstring& fileName) {
    const std::string name = wideToUtf8(fileName);
    size_t start = 0;
    while (start <= patterns.size()) {
        size_t end = patterns.find(L';', start);
        if (end == std::wstring::npos) end = patterns.size();
        std::string pattern = wideToUtf8(patterns.substr(start, end - start));
        while (!pattern.empty() && pattern.front() == ' ') pattern.erase(pattern.begin());
        if (!pattern.empty() && fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
        start = end + 1;
    }
    return false;
}

FileDialog::FileDialog() : filters{{L"", L"*.*"}} {}

// `defaultIndex` counts from 1, and `extension` comes without its dot, which showDialog adds.
void FileDialog::setFilters(const std::vector<std::pair<std::wstring, std::wstring>>& newFilters,
                            int defaultIndex, const std::wstring& extension) {
    filters = newFilters;
    filterIndex = defaultIndex;
    defaultExtension = extension;
}

void FileDialog::setFolder(const std::wstring& path) {
    folder = path;
}

void FileDialog::setFileName(const std::wstring& name) {
    fileName = name;
}

void FileDialog::setTitle(const std::wstring& text) {
    title = text;
}

bool FileDialog::showOpen() {
    return showDialog(FileDialogMode::Open);
}

bool FileDialog::showSave() {
    return showDialog(FileDialogMode::Save);
}

bool FileDialog::showPickFolder() {
    return showDialog(FileDialogMode::PickFolder);
}

void FileDialog::setAnswerProvider(FileDialogAnswerProvider provider) {
    answerProvider() = std::move(provider);
}

bool FileDialog::showDialog(FileDialogMode mode) {
    // Passing an error_code makes the file checks below return false for a path that cannot be
    // examined, where the other overloads would throw.
    std::error_code error;
    if (folder && !fs::is_directory(pathOf(*folder), error)) return false;
    FileDialogQuestion question;
    question.mode = mode;
    question.title = title;
    question.folder = folder;
    if (mode != FileDialogMode::PickFolder) {
        question.filters = filters;
        question.filterIndex = filterIndex;
        question.defaultExtension = defaultExtension;
        question.fileName = fileName;
    }
    for (int asked = 0; asked < kMaxQuestions; ++asked) {
        FileDialogAnswer answer = ask(question);
        if (!answer.accepted || answer.path.empty()) return false;
        fs::path chosen = pathOf(answer.path);
        if (!chosen.is_absolute()) return false;  // local files only
        switch (mode) {
            case FileDialogMode::Open:
                if (!fs::is_regular_file(chosen, error)) return false;
                break;
            case FileDialogMode::PickFolder:
                if (!fs::is_directory(chosen, error)) return false;
                break;
            case FileDialogMode::Save: {
                // Any extension counts, not just the default one: with "svd" as default, "song"
                // becomes "song.svd" but "song.v2" stays as it is.
                if (!chosen.has_extension() && !defaultExtension.empty()) {
                    chosen += pathOf(L"." + defaultExtension);
                }
                if (fs::exists(chosen, error)) {
                    // Works on a copy so that `question` keeps its Choose kind for another round.
                    FileDialogQuestion overwrite = question;
                    overwrite.kind = FileDialogQuestion::Kind::ConfirmOverwrite;
                    overwrite.path = textOf(chosen);
                    if (!ask(overwrite).accepted) {
                        // No: back to the chooser, in the folder and with the name just chosen.
                        question.folder = textOf(chosen.parent_path());
                        question.fileName = textOf(chosen.filename());
                        // Goes on with the for loop. A break here would only leave the switch, and
                        // the refused file would be accepted below.
                        continue;
                    }
                }
                break;
            }
        }
        result = textOf(chosen);
        return true;
    }
    // Reached only when every one of the kMaxQuestions rounds ended with a refused overwrite.
    return false;
}

}  // namespace nimbwin
