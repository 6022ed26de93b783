#pragma once
// The application as tests use it: over the repository's asset folder and a user configuration
// file in a temporary folder of its own, the mixer on the null sound device or on fake devices
// the test steps. The test thread is the UI thread: pumpUntil runs queues 0 and 1 until a
// condition holds. Every question the program asks the user is answered from a script the
// test fills (an unscripted question fails the test), and every call to the platform is
// recorded. Probe commands record the lines they are given.
//
// Thread safety: construct, pump, script and read on the test thread. The error boxes, the
// wake-ups and the probe lines are recorded under a mutex (or atomically) and may come from
// any thread; read them with the accessors.

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/core/Application.h"
#include "platform/system/FakeAudioDevice.h"
#include "tests/views/RecordingWindowWrapper.h"
#include "views/Rect.h"

namespace marqo::testing {

// The temporary folder of a test application: made before the application and removed after
// it (it is the first base), so the application's last save still finds it.
struct TestAppFolder {
    explicit TestAppFolder(const std::string& userConfig, bool keep);
    ~TestAppFolder();
    TestAppFolder(const TestAppFolder&) = delete;
    TestAppFolder& operator=(const TestAppFolder&) = delete;

    const std::filesystem::path folder;
    const std::filesystem::path userConfigPath;  // its "config.json"
    const bool keep;
};

class TestApplication : public TestAppFolder, public Application {
  public:
    enum class Audio { Null, Fake };
    enum class UnsavedAnswer { Save, Drop, Cancel };

    struct Options {
        Audio audio = Audio::Null;
        // The user configuration file's content at start; none when empty.
        std::string userConfig;
        // Leaves the temporary folder for the test to look at (and remove).
        bool keepFolder = false;
    };

    struct ErrorBox {
        std::wstring text;
        std::wstring caption;
    };
    struct Dialog {
        std::string name;  // "About", "FFmpegSettings", "FFmpegProgress", "DocInfo", "Upgrade"
        std::vector<std::string> arguments;
    };

    TestApplication();
    explicit TestApplication(Options options);
    // Closes the guard (waiting for work inside) before the application goes.
    ~TestApplication() override;

    // ---- Pumping: the test thread owns queues 0 and 1 ----
    // Pumps queues 0 and 1 until `condition` holds; fails the test after `timeout`.
    bool pumpUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // One pump of each queue.
    void pumpOnce();
    // Imports the Guitar Pro file through the life cycle and pumps until its document is set up;
    // the new document's wrapper, or empty (and a failure of the test) when none came.
    std::shared_ptr<DocumentWrapper> importAndWait(
        const std::filesystem::path& file, std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // ---- Probe commands: a later command wins its name ----
    void addProbe(const std::string& name);
    std::vector<std::string> probeLines();

    // ---- Scripts ----
    std::deque<FilePath> tabFiles, backingTrackFiles, documentFiles, saveAsFiles, coverImageFiles;
    std::deque<std::optional<std::filesystem::path>> libraryFolders;
    std::deque<UnsavedAnswer> unsavedAnswers;
    std::string systemLanguage = "en_us";

    // ---- Records ----
    std::vector<ErrorBox> errorBoxes();
    int wakeUps() const { return wakeUpCount; }
    std::vector<std::string> urls;
    std::vector<Dialog> dialogs;
    std::vector<std::wstring> saveAsProposals;
    // The callback of the last document-information dialog, for the test to press OK.
    std::function<void(const DocInfo&)> docInfoCallback;
    std::vector<std::shared_ptr<AudioConverter>> progressConverters;
    std::vector<std::shared_ptr<ViewGL>> viewsSet;
    std::shared_ptr<ViewGL> currentView;
    // The window's set-view sequence: the view being hidden gets onDeactivate and no wrapper,
    // the new one `windowWrapper`, onActivate and relayoutTo(clientRect); a task on queue 1 then
    // asks it for a frame and lays it out again.
    Rect clientRect{0, 0, 1280, 720};
    std::shared_ptr<RecordingWindowWrapper> windowWrapper = std::make_shared<RecordingWindowWrapper>();
    int unsavedPrompts = 0;
    int invalidations = 0;
    bool fullScreen = false;
    int fullScreenToggles = 0;
    int debugHudToggles = 0;
    int quits = 0;
    int importsToLibrary = 0;

    // The fake devices the mixer opened (Audio::Fake), oldest first.
    std::vector<std::shared_ptr<platform::FakeAudioDevice>> fakeDevices();

    using Application::onPlaybackFinish;
    using Application::setupDocument;

    // ---- The platform's operations ----
    void runAfterDocSaved(std::function<void()> then) override;
    void showErrorMessage(const std::wstring& text, const std::wstring& caption) override;
    void invalidateCurrentView() override { ++invalidations; }
    void setCurrentView(const std::shared_ptr<ViewGL>& view) override;
    std::shared_ptr<ViewGL> getCurrentView() override { return currentView; }
    FilePath askTabFile() override;
    FilePath askBackingTrackFile() override;
    FilePath askDocumentFile() override;
    FilePath askSaveAsFile(const std::wstring& proposedName) override;
    FilePath askCoverImageFile() override;
    void chooseLibraryFolder() override;
    void importToLibrary() override { ++importsToLibrary; }
    void importToLibraryAlt() override { ++importsToLibrary; }
    void showAbout() override;
    void showFFmpegSettings() override;
    void showFFmpegProgress(const std::shared_ptr<AudioConverter>& converter) override;
    void showDocInfo(const DocInfo& info, std::function<void(const DocInfo&)> onEdited) override;
    void showUpgradeDialog(bool found, const std::string& version, const std::string& url) override;
    void openUrl(const std::string& url) override { urls.push_back(url); }
    void toggleFullScreen() override;
    bool isFullScreen() override { return fullScreen; }
    void quit() override { ++quits; }
    void wakeUpUiThread() override { ++wakeUpCount; }
    void toggleDebugHud() override { ++debugHudToggles; }
    std::string getSystemLanguage() override { return systemLanguage; }

  private:
    struct FakeDevices;
    struct ProbeRecord {
        std::mutex mutex;
        std::vector<std::string> lines;
    };

    TestApplication(const Options& options, std::shared_ptr<FakeDevices> devices);
    FilePath answer(std::deque<FilePath>& script, const char* question);

    std::shared_ptr<FakeDevices> devices;
    std::mutex mutex;  // guards boxes
    std::vector<ErrorBox> boxes;
    // Shared with the probe commands, which live in the registry of the context.
    const std::shared_ptr<ProbeRecord> probes = std::make_shared<ProbeRecord>();
    std::atomic<int> wakeUpCount{0};
};

// The state the command registry reports for `line` (its default state for a line it does not know).
CommandState stateOf(TestApplication& app, const std::string& line);

}  // namespace marqo::testing
