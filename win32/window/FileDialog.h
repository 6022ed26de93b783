#pragma once
// The file questions: open a file, save to a file name, pick a folder. Each runs GTK's file
// chooser modally (local files only) with the options set here and keeps the chosen path in
// `result`. Patterns ("*.gp;*.gpx") match without regard to case. A start folder that does not
// exist makes the question fail without showing anything; without a start folder the chooser
// opens in the user's home folder (never the working folder). The chooser's window shows the
// question's title. Saving appends the default extension
// to a name without one and asks before replacing an existing file under that final name, so
// "song" never silently replaces "song.svd"; answering No shows the chooser again.
//
// A question open when the program is told to quit (postQuit) is answered as cancelled, so
// "Exit" ends the program even while a chooser waits.
//
// Test seam: a process-wide answer provider, when set, is asked instead of showing anything;
// it sees every option of each question (and each overwrite question) and answers as the user.
//
// Thread safety: UI thread only; the answer provider is set and used there.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nimbwin {

enum class FileDialogMode { Open, Save, PickFolder };

// One question put to the user (or to the answer provider).
struct FileDialogQuestion {
    enum class Kind { Choose, ConfirmOverwrite };
    Kind kind = Kind::Choose;
    FileDialogMode mode = FileDialogMode::Open;
    std::wstring title;                                          // the chooser window's title
    std::vector<std::pair<std::wstring, std::wstring>> filters;  // display name, patterns
    int filterIndex = 0;                                         // 1-based; 0 is the first
    std::wstring defaultExtension;
    std::optional<std::wstring> folder;
    std::optional<std::wstring> fileName;
    std::wstring path;  // the file an overwrite question is about
};

// The user's answer: accepted with a chosen path (Choose) or Yes (ConfirmOverwrite); else
// Cancel or No.
struct FileDialogAnswer {
    bool accepted = false;
    std::wstring path;
};

using FileDialogAnswerProvider = std::function<FileDialogAnswer(const FileDialogQuestion&)>;

class FileDialog {
  public:
    FileDialog();

    void setFilters(const std::vector<std::pair<std::wstring, std::wstring>>& newFilters, int defaultIndex,
                    const std::wstring& extension);
    void setFolder(const std::wstring& path);
    void setFileName(const std::wstring& name);
    void setTitle(const std::wstring& text);

    bool showOpen();
    bool showSave();
    bool showPickFolder();

    // Replaces the process-wide answer provider; an empty one shows the real chooser again.
    static void setAnswerProvider(FileDialogAnswerProvider provider);

    std::vector<std::pair<std::wstring, std::wstring>> filters;
    int filterIndex = 0;
    std::wstring defaultExtension;
    std::optional<std::wstring> folder;
    std::optional<std::wstring> fileName;
    std::wstring title;
    std::wstring result;

  private:
    bool showDialog(FileDialogMode mode);
};

// Whether a file name matches one of the ";"-separated patterns, without regard to case.
bool matchesFilePattern(const std::wstring& patterns, const std::wstring& fileName);

}  // namespace nimbwin
