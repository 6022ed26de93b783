#pragma once
// The platform-neutral heart of the program: it builds the shared context, owns the open
// documents, the audio mixer and the playback-speed controller, registers the command set and
// runs the document life cycle. Everything that needs the operating system (dialogs, message
// boxes, the window and its current view, waking the UI thread, the system language) is a
// virtual operation the platform's application implements. One exists per process; commands
// receive a pointer to it, other code reaches it through the global application pointer, and
// work that may end after it is gone reaches it through `guard`.
//
// Shut-down: the owner closes `guard` before destroying the application (the destructor closes
// it too, but by then the platform half is gone). The destructor clears the global pointer
// first, saves a still-dirty user configuration, then releases the mixer, the speed
// controller, the library view and the documents; the context goes with its last holder.
//
// Thread safety: built and destroyed on the UI thread. getDocument, hasDocument,
// isRunUpEnabled, getRunUpTimeMs, showErrorMessage and wakeUpUiThread may be called from any
// thread; everything else runs on the UI thread (commands) unless its comment says otherwise.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/context/ApplicationBase.h"
#include "app/core/ApplicationGuard.h"
#include "app/core/DocumentList.h"
#include "audio/AudioMixerWin.h"
#include "document/model/DocInfo.h"

namespace marqo {

class AudioMixer;
class Document;
class LibraryView;
class PlaybackSpeedController;
class ViewGL;

class Application : public ApplicationBase {
  public:
    using FilePath = std::optional<std::filesystem::path>;

    // Builds the context, the mixer (on the sound device, or on the devices `deviceFactory`
    // opens when one is given) and the speed controller, and registers the commands.
    Application(std::shared_ptr<brisel::AssetManager> assets, const std::filesystem::path& userConfigPath,
                AudioMixerWin::DeviceFactory deviceFactory = {});
    ~Application() override;

    // ---- Operations of the platform, in their fixed order ----

    // Offers to save a modified document first; `then` runs unless the user cancels.
    virtual void runAfterDocSaved(std::function<void()> then) = 0;
    // runAfterDocSaved, then closes the open document (its values are forgotten when it never
    // had a file; "Library" is shown) and runs `then`.
    virtual void runAfterDocClosed(std::function<void()> then);
    // The close of runAfterDocClosed without its save prompt, for a chain that has just offered
    // to save (so a dropped change is not offered twice): closes the open document on the UI
    // queue and runs `then`; with no document, runs `then` at once.
    void closeDocument(std::function<void()> then);
    // An error box; any thread (the box is shown by the UI thread).
    virtual void showErrorMessage(const std::wstring& text, const std::wstring& caption) = 0;
    virtual void invalidateCurrentView() = 0;
    virtual void setCurrentView(const std::shared_ptr<ViewGL>& view) = 0;
    // Empty before the first view was set.
    virtual std::shared_ptr<ViewGL> getCurrentView() = 0;
    // The file questions: empty when the user cancelled.
    virtual FilePath askTabFile() = 0;
    virtual FilePath askBackingTrackFile() = 0;
    virtual FilePath askDocumentFile() = 0;
    virtual FilePath askSaveAsFile(const std::wstring& proposedName) = 0;
    virtual FilePath askCoverImageFile() = 0;
    // Lets the user choose a library folder and, when chosen, calls setLibraryFolder.
    virtual void chooseLibraryFolder() = 0;
    virtual void importToLibrary() = 0;
    virtual void importToLibraryAlt() = 0;
    virtual void showAbout() = 0;
    virtual void showFFmpegSettings() = 0;
    void showFFmpegProgress(const std::shared_ptr<AudioConverter>& converter) override = 0;
    // The document-information dialog; `onEdited` gets the edited information after OK.
    virtual void showDocInfo(const DocInfo& info, std::function<void(const DocInfo&)> onEdited) = 0;
    virtual void showUpgradeDialog(bool found, const std::string& version, const std::string& url) = 0;
    virtual void openUrl(const std::string& url) = 0;
    virtual void toggleFullScreen() = 0;
    virtual bool isFullScreen() = 0;
    virtual void quit() = 0;
    void wakeUpUiThread() override = 0;
    virtual void toggleDebugHud() = 0;
    // The system's locale name, lower case, "_" between its parts ("en_us").
    virtual std::string getSystemLanguage() = 0;
    // Drops the library view (made again with the new texts) and shows "Library".
    virtual void onLanguageChange();

    // ---- The application's own operations ----

    // The current (last added) document; NoDocumentException when none is open.
    std::shared_ptr<DocumentWrapper> getDocument();
    bool hasDocument();
    void executeCommand(const std::string& line);
    // Selects the configured "language", else the system's.
    void initLanguage();
    // The library screen, kept once made.
    std::shared_ptr<LibraryView> getLibraryView();
    // Stores the folder as "LibraryFolder"; a library screen on show is activated again, so it
    // lists the new folder at once (the screen is made when it did not exist yet).
    void setLibraryFolder(const std::filesystem::path& folder);
    // The open document's run-up flag, else "playback/RunUpEnabled". Any thread.
    bool isRunUpEnabled();
    // How much earlier than the start marker playback starts: 0 with run-up off, else the
    // document's "RunUpTimeMs", else "playback/RunUpTimeMs" (0 when that is no number).
    int getRunUpTimeMs();
    // Sets the speed within "pcmPlayback/timeScale/min" and ".../max" and notifies the command
    // listener (also when the speed stays).
    void setSpeed(int percent);
    // Moves the speed by `delta`, or first onto the grid of `step` when it is off the grid.
    // A step of 0 keeps the speed and logs an error line.
    void changeSpeed(int delta, int step);

    // ---- The document life cycle (app/core/DocumentLifeCycle.cpp) ----

    // Closes the open document (with the save prompt), shows the in-progress view and loads the
    // ".svd" file on a worker; a failure shows an error box and "Library".
    void openDocument(const std::filesystem::path& file);
    // Closes the open document (with the save prompt) and imports the Guitar Pro file on a worker
    // as a new document shown in the overview; a failure logs an error line.
    void openDocumentFromTab(const std::filesystem::path& file);
    // openDocument of the path stored as the document's "file"; an error line without one.
    void openDocumentByUuid(const std::string& uuid);
    // Imports `file` again into the open document (shown in the in-progress view, then in the
    // overview); nothing without a document.
    void reimport(const std::filesystem::path& file);

    // The answer of an update check: the flag the check was started with, the newest version
    // and its download address.
    using UpdateCheckResult =
        std::function<void(bool showNoUpdateDlg, const std::string& version, const std::string& url)>;
    // Starts the network check for a newer version on the worker pool; when the server answered
    // with a version it calls the result on that worker (a failed check calls nothing). Filled by
    // the platform shell; empty, "CheckUpdate" only logs that no check is available.
    std::function<void(bool showNoUpdateDlg, UpdateCheckResult result)> startUpdateCheck;

    DocumentList documents;
    std::shared_ptr<LibraryView> libraryView;
    std::shared_ptr<PlaybackSpeedController> speedController;
    std::shared_ptr<AudioMixer> mixer;
    // Work that may outlive the application reaches it through this.
    const std::shared_ptr<ApplicationGuard> guard;

  protected:
    // The configuration's change callback: a worker task (priority 2) that saves the user file
    // 200 ms later when it is still dirty. The task holds the context, not the application.
    static void scheduleConfigSave(nimbtask::Scheduler& scheduler,
                                   const std::shared_ptr<ApplicationGuard>& guard);
    // The mixer's finish callback (a worker thread): on the UI thread, notifies the command
    // listener and, with the repeat mode on, plays again.
    void onPlaybackFinish();

    // Any thread: on the UI thread, adds the loaded document (dropping the wrapper of the
    // document it replaces, for a reimport), restores its selected track, shows its stored view
    // and starts the post-processing. Failures there log an error line.
    void setupDocument(std::shared_ptr<Document> document, std::shared_ptr<Document> replaced = {});
    // The post-processing passes, each a worker task (priority 2) that notifies the document's
    // change controller when done; the chord names once per track.
    void postprocessCalculatePositionsAsync(const std::shared_ptr<DocumentWrapper>& wrapper);
    void postprocessCalculateChordNamesAsync(const std::shared_ptr<DocumentWrapper>& wrapper);
    void postprocessCalculateStrokeRepeatsAsync(const std::shared_ptr<DocumentWrapper>& wrapper);

  private:
    void registerCommands();
};

}  // namespace marqo
