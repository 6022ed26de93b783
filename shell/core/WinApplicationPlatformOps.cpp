// The platform operations of the windowed application: the dialogs, the file and folder
// questions, error boxes, web pages, full-screen mode and the shell's own commands.
#include <system_error>
#include <utility>
#include <vector>

#include "app/context/AppContext.h"
#include "foundation/base/Log.h"
#include "foundation/base/TextConversion.h"
#include "shell/core/FullScreenWindow.h"
#include "shell/core/OpenUrl.h"
#include "shell/core/ScreenResolution.h"
#include "shell/core/ShellCommands.h"
#include "shell/core/TestSeams.h"
#include "shell/core/WinApplication.h"
#include "shell/dialogs/AboutDlg.h"
#include "shell/dialogs/DocInfoDlg.h"
#include "shell/dialogs/FFmpegProgressDlg.h"
#include "shell/dialogs/FFmpegSettingsDlg.h"
#include "shell/dialogs/UnsavedDlg.h"
#include "shell/dialogs/UpgradeDlg.h"
#include "shell/update/CheckForUpdate.h"
#include "win32/window/FileDialog.h"
#include "win32/window/Window.h"

namespace marqo {

namespace {

// One filter of a file question: the text key of its name and its patterns.
struct Filter {
    const wchar_t* textKey;
    std::wstring patterns;
};

// The remembered folder of `key` when it names a folder that exists (a question given a start
// folder that is not one would fail without asking). A folder whose check fails
// for another reason than its absence (no permission, a loop of links) is not used either:
// the question opens wherever the system chooses, with a warning line, rather than failing.
std::optional<std::wstring> rememberedFolder(Config& config, const char* key) {
    const std::string folder = config.getString(key, "");
    if (folder.empty()) return std::nullopt;
    std::error_code error;
    const bool exists = std::filesystem::is_directory(std::filesystem::path(folder), error);
    if (error) {
        logWarning(std::string("Remembered folder ") + key + " " + quotePathForLog(folder) +
                   " cannot be checked (" + error.message() + "); not used");
        return std::nullopt;
    }
    if (!exists) return std::nullopt;
    return wideFromUtf8(folder);
}

}  // namespace

void WinApplication::platformConstruct() {
    aboutDlg = std::make_shared<AboutDlg>(context);
    docInfoDlg = std::make_shared<DocInfoDlg>(context);
    ffmpegSettingsDlg = std::make_shared<FFmpegSettingsDlg>(context);
    ffmpegProgressDlg = std::make_shared<FFmpegProgressDlg>(context);
    unsavedDlg = std::make_shared<UnsavedDlg>(context);
    upgradeDlg = std::make_shared<UpgradeDlg>(context);
    fullScreenWindow = std::make_shared<FullScreenWindow>(context);
    context->commands->add(std::make_shared<CmdFullScreen>());
    context->commands->add(std::make_shared<CmdOpenConsole>());
    context->commands->add(std::make_shared<CmdTestUi>());
    // "CheckUpdate" starts the network check through this hook, so the application core needs
    // no HTTP client.
    startUpdateCheck = [this](bool showNoUpdateDlg, UpdateCheckResult result) {
        runUpdateCheck(showNoUpdateDlg, std::move(result));
    };
}

void WinApplication::platformBuildFullScreenWindow() {
    if (fullScreenWindow->glWindow.getWindow()) return;
    fullScreenWindow->build();
    // Closing the program in full-screen mode: the thread lets go of the full-screen window
    // before the windows go (the main window's own close does that for its area).
    mainWindow.closeListeners.push_front([guard = guard] {
        guard->run([](Application& app) {
            static_cast<WinApplication&>(app).fullScreenWindow->releaseRenderThread();
        });
    });
}

std::shared_ptr<ViewGL> WinApplication::platformFullScreenView() {
    return fullScreenWindow ? fullScreenWindow->getView() : nullptr;
}

void WinApplication::platformSetFullScreenView(const std::shared_ptr<ViewGL>& view) {
    fullScreenWindow->setView(view);
}

void WinApplication::platformShowUnsavedDialog(std::function<bool()> save, std::function<void()> then) {
    unsavedDlg->show(mainWindow.window, std::move(save), std::move(then));
}

void WinApplication::showErrorMessage(const std::wstring& text, const std::wstring& caption) {
    // The box is shown by the UI thread; the task reaches the application through its guard.
    context->scheduler.runOrPost(0, [guard = guard, text, caption] {
        guard->run([&](Application& app) {
            if (testFileAnswersInstalled()) {
                logError("Error box: " + utf8FromWide(caption) + ": " + utf8FromWide(text));
                return;
            }
            auto& windowed = static_cast<WinApplication&>(app);
            if (windowed.mainWindow.window) {
                windowed.mainWindow.window->messageBox(text, caption, nimbwin::MB_ICONERROR | nimbwin::MB_OK);
            } else {
                logError("Error box: " + utf8FromWide(caption) + ": " + utf8FromWide(text));
            }
        });
    });
}

// One open question: its title, its filters (the first selected), default extension and, when
// the remembered folder exists, that folder to start in (else the chooser starts in the home
// folder).
static Application::FilePath askFile(WinApplication& app, const wchar_t* titleKey,
                                     const std::vector<Filter>& filters, const wchar_t* extension,
                                     const char* folderKey) {
    nimbwin::FileDialog dialog;
    dialog.setTitle(app.context->texts.getText(titleKey));
    std::vector<std::pair<std::wstring, std::wstring>> named;
    for (const Filter& filter : filters)
        named.emplace_back(app.context->texts.getText(filter.textKey), filter.patterns);
    dialog.setFilters(named, 1, extension);
    if (auto folder = rememberedFolder(app.context->config, folderKey)) dialog.setFolder(*folder);
    if (!dialog.showOpen()) return std::nullopt;
    return std::filesystem::path(utf8FromWide(dialog.result));
}

Application::FilePath WinApplication::askTabFile() {
    FilePath chosen =
        askFile(*this, L"d_ask_tab_title",
                {{L"guitar_pro_files", L"*.gp;*.gpx;*.gp3;*.gp4;*.gp5"}, {L"all_files", L"*.*"}}, L"gp",
                "folders/tab");
    if (chosen) context->config.setString("folders/tab", chosen->parent_path().string());
    return chosen;
}

Application::FilePath WinApplication::askBackingTrackFile() {
    const bool converts = !context->config.getString("ffmpeg/path", "").empty();
    return askFile(*this, L"d_ask_backing_track_title",
                   {{L"supported_audio_files", converts ? L"*.*" : L"*.mp3"},
                    {L"mp3_files", L"*.mp3"},
                    {L"all_files", L"*.*"}},
                   L"mp3", "folders/backingTrack");
}

Application::FilePath WinApplication::askDocumentFile() {
    return askFile(*this, L"d_ask_document_title",
                   {{L"strumvane_documents", L"*.svd"}, {L"all_files", L"*.*"}}, L"svd", "folders/doc");
}

Application::FilePath WinApplication::askSaveAsFile(const std::wstring& proposedName) {
    nimbwin::FileDialog dialog;
    dialog.setTitle(context->texts.getText(L"d_ask_save_as_title"));
    dialog.setFilters({{context->texts.getText(L"strumvane_documents"), L"*.svd"}}, 1, L"svd");
    if (auto folder = rememberedFolder(context->config, "folders/doc")) dialog.setFolder(*folder);
    // A saved document proposes its own path: the chooser starts in its folder (when that still
    // exists) with its file name, not with the whole path as the name.
    const std::filesystem::path proposal(utf8FromWide(proposedName));
    if (proposal.is_absolute() && proposal.has_filename()) {
        std::error_code error;
        if (std::filesystem::is_directory(proposal.parent_path(), error))
            dialog.setFolder(wideFromUtf8(proposal.parent_path().string()));
        dialog.setFileName(wideFromUtf8(proposal.filename().string()));
    } else if (!proposedName.empty()) {
        dialog.setFileName(proposedName);
    }
    if (!dialog.showSave()) return std::nullopt;
    return std::filesystem::path(utf8FromWide(dialog.result));
}

Application::FilePath WinApplication::askCoverImageFile() {
    return askFile(*this, L"d_ask_cover_image_title",
                   {{L"supported_image_files", L"*.png;*.jpg"}, {L"all_files", L"*.*"}}, L"png",
                   "folders/img");
}

void WinApplication::chooseLibraryFolder() {
    nimbwin::FileDialog dialog;
    dialog.setTitle(context->texts.getText(L"d_ask_library_folder_title"));
    if (dialog.showPickFolder()) setLibraryFolder(std::filesystem::path(utf8FromWide(dialog.result)));
}

void WinApplication::importToLibrary() {
    logError("Import To Library is not supported on Linux");
}

void WinApplication::importToLibraryAlt() {
    importToLibrary();
}

void WinApplication::showAbout() {
    aboutDlg->show(mainWindow.window);
}

void WinApplication::showFFmpegSettings() {
    ffmpegSettingsDlg->show(mainWindow.window);
}

void WinApplication::showFFmpegProgress(const std::shared_ptr<AudioConverter>& converter) {
    ffmpegProgressDlg->show(mainWindow.window, converter);
}

void WinApplication::showDocInfo(const DocInfo& info, std::function<void(const DocInfo&)> onEdited) {
    docInfoDlg->show(mainWindow.window, info, std::move(onEdited));
}

void WinApplication::showUpgradeDialog(bool found, const std::string& version, const std::string& url) {
    upgradeDlg->show(mainWindow.window, found, version, url);
}

void WinApplication::openUrl(const std::string& url) {
    marqo::openUrl(url);
}

void WinApplication::runUpdateCheck(
    bool showNoUpdateDlg, std::function<void(bool, const std::string&, const std::string&)> result) {
    if (CheckForUpdate::PerformChecking(context, guard, showNoUpdateDlg, std::move(result))) return;
    if (!showNoUpdateDlg) return;
    // Asked by the user: the question gets an answer even without a server to ask.
    const std::wstring text = context->texts.getText(L"d_no_update_server_message");
    if (testFileAnswersInstalled() || !mainWindow.window) {
        logInfo("Information box: " + utf8FromWide(text));
        return;
    }
    mainWindow.window->messageBox(text, context->texts.getText(L"d_upgrade_title"),
                                  nimbwin::MB_ICONINFORMATION | nimbwin::MB_OK);
}

void WinApplication::toggleFullScreen() {
    if (!renderThread || !mainWindow.window) {
        logWarning("Full screen needs the main window and its rendering thread");
        return;
    }
    platformBuildFullScreenWindow();
    const std::shared_ptr<ViewGL> view = getCurrentView();
    if (!fullScreen) {
        fullScreen = true;
        savedDisplayMode = ScreenResolution::capture();
        const int height = context->config.getInt("fullScreen/height", 1080);
        const int width = context->config.getInt("fullScreen/width", 1920);
        ScreenResolution::setNearest(width, height);
        // The window that gives up the thread lets its view go (deactivated, without its
        // wrapper), so the view is activated anew with the wrapper of the window it comes to.
        mainWindow.setView(nullptr);
        mainWindow.setRenderThread(nullptr);
        fullScreenWindow->setRenderThread(renderThread);
        fullScreenWindow->setView(view);
        fullScreenWindow->show();
    } else {
        fullScreen = false;
        if (savedDisplayMode) {
            savedDisplayMode->restore();
            savedDisplayMode.reset();
        }
        fullScreenWindow->setView(nullptr);
        fullScreenWindow->releaseRenderThread();
        mainWindow.setRenderThread(renderThread);
        mainWindow.setView(view);
        fullScreenWindow->hide();
    }
}

}  // namespace marqo
