#pragma once
// The application of the windowed program: the platform half of `Application`. It owns the
// dialogs, the main window, the full-screen window and the rendering thread, and fulfils the
// operations the application core leaves to the platform (the save prompt, error boxes, file
// and folder questions, the current view, waking the UI thread, the system language, web
// pages, the dialogs). Its command listener refreshes the menu and toolbar states and hands
// the title update to UI queue 0.
//
// The operations are split over three files: WinApplication.cpp holds the life cycle (build,
// run, shut-down), the current view, the title and the UI-thread operations;
// WinApplicationPlatformOps.cpp holds the dialogs, the file questions, the full-screen mode,
// the web page and the Windows-only commands (the `platform...` hooks below are its part).
//
// Life cycle: constructed on the UI thread before any window exists; `run` makes the rendering
// thread and the main window, shows "Library", runs the message loop, then stops rendering and
// pumps queue 0 once more. The owner closes `guard` before destroying it. Destruction runs in
// reverse order of the members: saved display mode, rendering thread, full-screen window, main
// window, dialogs, then the application core.
//
// Thread safety: UI thread, except showErrorMessage and wakeUpUiThread (any thread),
// getCurrentView and isFullScreen (any thread: the HUD asks them on the rendering thread),
// toggleDebugHud (any thread: an atomic flag), and scheduleAppTitleUpdate (the thread that ran
// a command, under the command registry's mutex).

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/core/Application.h"
#include "shell/core/MainWindow.h"

namespace marqo {

class AboutDlg;
class DocInfoDlg;
class FFmpegSettingsDlg;
class FFmpegProgressDlg;
class UnsavedDlg;
class UpgradeDlg;
class FullScreenWindow;
class RenderingGLThread;
class ScreenResolution;

class WinApplication : public Application {
  public:
    // Over the asset folder "assets" of the working directory and "config.json" in the user's
    // "Strumvane" data folder.
    WinApplication();
    // Over another asset manager and user file (tests), the mixer on the devices
    // `deviceFactory` opens when one is given.
    WinApplication(std::shared_ptr<brisel::AssetManager> assets, const std::filesystem::path& userConfigPath,
                   AudioMixerWin::DeviceFactory deviceFactory = {});
    ~WinApplication() override;

    // The user configuration file: "config.json" in the user's "Strumvane" data folder (made
    // when missing); empty when there is no such folder.
    static std::filesystem::path defaultUserConfigPath();

    // Start-up, the message loop until the main window closes, then rendering stopped and
    // queue 0 pumped once more. The command line is not read. Returns 0.
    int run(const std::string& commandLine = {});
    // Creates the main window once (menu, toolbar, shortcuts, GL area, placement), attaches
    // the rendering thread; later calls only refresh the command states and the title.
    void createMainWindow();

    // ---- The platform's operations, in the order of `Application` ----
    void runAfterDocSaved(std::function<void()> then) override;
    void showErrorMessage(const std::wstring& text, const std::wstring& caption) override;
    void invalidateCurrentView() override;
    void setCurrentView(const std::shared_ptr<ViewGL>& view) override;
    std::shared_ptr<ViewGL> getCurrentView() override;
    FilePath askTabFile() override;
    FilePath askBackingTrackFile() override;
    FilePath askDocumentFile() override;
    FilePath askSaveAsFile(const std::wstring& proposedName) override;
    FilePath askCoverImageFile() override;
    void chooseLibraryFolder() override;
    void importToLibrary() override;
    void importToLibraryAlt() override;
    void showAbout() override;
    void showFFmpegSettings() override;
    void showFFmpegProgress(const std::shared_ptr<AudioConverter>& converter) override;
    void showDocInfo(const DocInfo& info, std::function<void(const DocInfo&)> onEdited) override;
    void showUpgradeDialog(bool found, const std::string& version, const std::string& url) override;
    void openUrl(const std::string& url) override;
    void toggleFullScreen() override;
    bool isFullScreen() override;
    void quit() override;
    void wakeUpUiThread() override;
    void toggleDebugHud() override;
    std::string getSystemLanguage() override;
    void onLanguageChange() override;

    // The system language from a locale name as the environment gives it ("de_DE.UTF-8@euro"
    // gives "de_de"): codeset and modifier dropped, lower case, '-' turned into '_'.
    static std::string languageFromLocale(const std::string& locale);
    // The document name of the title: the last component of the path ('/' separates), empty
    // for a path ending in a separator.
    static std::wstring documentNameOf(const std::filesystem::path& path);

    // Starts the update check ("CheckUpdate" reaches it through the application's hook): the
    // result function runs on the check's worker inside the guard. With no update server
    // configured nothing is asked; a user who asked (`showNoUpdateDlg`) gets an information box
    // saying so. UI thread.
    void runUpdateCheck(bool showNoUpdateDlg,
                        std::function<void(bool, const std::string&, const std::string&)> result);

    MainWindow& getMainWindow() { return mainWindow; }
    std::shared_ptr<RenderingGLThread> getRenderThread() const { return renderThread; }

  protected:
    // The command registry's listener: the menu and toolbar states at once, the title on UI
    // queue 0.
    void scheduleAppTitleUpdate();
    // Sets the main window's title from the open document (UI thread).
    void updateTitle();

    // ---- The platform part (WinApplicationPlatformOps.cpp) ----
    // Makes the dialogs and the full-screen window object and registers the Windows-only
    // commands; called once by the constructors.
    void platformConstruct();
    // Builds the (hidden) full-screen window; called by run after the main window exists.
    void platformBuildFullScreenWindow();
    // The full-screen window's view; any thread (the HUD asks on the rendering thread).
    std::shared_ptr<ViewGL> platformFullScreenView();
    // Hands the view to the full-screen window (UI thread, full-screen flag set).
    void platformSetFullScreenView(const std::shared_ptr<ViewGL>& view);
    // Shows the unsaved-changes dialog owned by the main window: `save` first then `then`,
    // `then` alone, or neither, as the user chooses.
    void platformShowUnsavedDialog(std::function<bool()> save, std::function<void()> then);

    // Members in the order they are made; destroyed in reverse.
    std::shared_ptr<AboutDlg> aboutDlg;
    std::shared_ptr<DocInfoDlg> docInfoDlg;
    std::shared_ptr<FFmpegSettingsDlg> ffmpegSettingsDlg;
    std::shared_ptr<FFmpegProgressDlg> ffmpegProgressDlg;
    std::shared_ptr<UnsavedDlg> unsavedDlg;
    std::shared_ptr<UpgradeDlg> upgradeDlg;
    MainWindow mainWindow;
    std::shared_ptr<FullScreenWindow> fullScreenWindow;
    std::shared_ptr<RenderingGLThread> renderThread;
    std::shared_ptr<ScreenResolution> savedDisplayMode;
    // True while the full-screen window shows the current view; read from any thread.
    std::atomic<bool> fullScreen{false};

  private:
    void construct();
};

}  // namespace marqo
