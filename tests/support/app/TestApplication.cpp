/*
 * Runs the application inside a test, with the user's part played by scripts and records.
 * Questions such as which file to open take the next answer from a queue the test filled
 * beforehand, and an unexpected question fails the test. Dialogs, error boxes and view changes are
 * noted down for the test to inspect, and audio goes to fake or null devices. Posted tasks run
 * when the test pumps the scheduler, so a test starts an action, pumps until its effect shows,
 * then reads the records. Error boxes, probe lines and opened devices sit behind mutexes; the
 * scripts and the other records have no lock here.
 */
#include "tests/support/app/TestApplication.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "app/commands/CommandBases.h"
#include "app/commands/FileCommands.h"
#include "document/model/Document.h"
#include "foundation/base/TextConversion.h"
#include "views/ViewGL.h"

namespace marqo::testing {

namespace fs = std::filesystem;

namespace {

// Together with the process id this keeps folder names apart: process 4711 gets sv_testapp_4711_0,
// then sv_testapp_4711_1.
std::atomic<int> folderCounter{0};

// A command that records every line it runs.
class ProbeCommand final : public ApplicationCommand {
  public:
    using Record = std::function<void(const std::string&)>;
    ProbeCommand(std::string name, Record record) : names_{std::move(name)}, record(std::move(record)) {}
    const std::vector<std::string>& names() const override { return names_; }
    const std::string& help() const override {
        static const std::string help = "- A test's probe.";
        return help;
    }
    void execute(Application*, const std::vector<std::string>& words) const override {
        std::string line;
        // One space goes between words and none in front, so {"a", "b"} is recorded as "a b".
        for (size_t i = 0; i < words.size(); ++i) line += (i ? " " : "") + words[i];
        record(line);
    }

  private:
    std::vector<std::string> names_;
    Record record;
};

}  // namespace

// Opens fakes that the test may step, kept alive after the mixer closed them.
struct TestApplication::FakeDevices {
    std::mutex mutex;
    std::vector<std::shared_ptr<platform::FakeAudioDevice>> opened;
};

// This base has to be built ahead of Application, whose constructor is handed userConfigPath.
TestAppFolder::TestAppFolder(const std::string& userConfig, bool keepFolder)
    : folder(fs::temp_directory_path() /
             ("sv_testapp_" + std::to_string(::getpid()) + "_" + std::to_string(folderCounter++))),
      userConfigPath(folder / "config.json"),
      keep(keepFolder) {
    // A kept folder from an earlier process with the same id could still be here, and its files
    // would leak into this test.
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The temporary stream closes at the end of the statement, so the text is written before
    // Application starts. An empty config creates no file at all.
    if (!userConfig.empty()) std::ofstream(userConfigPath) << userConfig;
}

TestAppFolder::~TestAppFolder() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    if (!keep) fs::remove_all(folder, ignored);
}

TestApplication::TestApplication() : TestApplication(Options{}) {}

// The list of fakes is made here so that the device factory and `devices` can share it; null
// selects the null audio device.
TestApplication::TestApplication(Options options)
    : TestApplication(options, options.audio == Audio::Fake ? std::make_shared<FakeDevices>() : nullptr) {}

// The factory lambda copies `fakes` while the bases are built; `devices` is a member and is
// initialised after them, so moving from `fakes` there is harmless to the lambda.
TestApplication::TestApplication(const Options& options, std::shared_ptr<FakeDevices> fakes)
    : TestAppFolder(options.userConfig, options.keepFolder),
      Application(
          std::make_shared<brisel::AssetManager>(wideFromUtf8(SV_SOURCE_DIR "/assets")), userConfigPath,
          [fakes](const platform::AudioFormat& format,
                  platform::AudioDevice::DoneCallback done) -> std::unique_ptr<platform::AudioDevice> {
              if (!fakes) return platform::openNullAudioDevice(format, std::move(done));
              auto fake = std::make_shared<platform::FakeAudioDevice>(std::move(done));
              std::lock_guard lock(fakes->mutex);
              fakes->opened.push_back(fake);
              return std::make_unique<platform::SharedFakeAudioDevice>(fake);
          }),
      devices(std::move(fakes)) {}

TestApplication::~TestApplication() {
    guard->close();
}

// Pumps before the first check and checks before looking at the clock, so even a zero timeout
// gives one pump and one check.
bool TestApplication::pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        pumpOnce();
        if (condition()) return true;
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the condition did not hold within " << timeout.count() << " ms";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void TestApplication::pumpOnce() {
    context->scheduler.pump(0);
    context->scheduler.pump(1);
}

std::shared_ptr<DocumentWrapper> TestApplication::importAndWait(const fs::path& file,
                                                                std::chrono::milliseconds timeout) {
    // Holding the old wrapper keeps its address from being reused, so a different pointer surely
    // means a new document.
    const std::shared_ptr<DocumentWrapper> previous = hasDocument() ? getDocument() : nullptr;
    openDocumentFromTab(file);
    // On a timeout pumpUntil has already recorded the test failure; the null result only lets the
    // caller stop.
    if (!pumpUntil([&] { return hasDocument() && getDocument() != previous; }, timeout)) return nullptr;
    return getDocument();
}

void TestApplication::addProbe(const std::string& name) {
    // Probes added under different names write to one shared list, which therefore shows the order
    // in which they ran relative to each other.
    context->commands->add(std::make_shared<ProbeCommand>(name, [probes = probes](const std::string& line) {
        std::lock_guard lock(probes->mutex);
        probes->lines.push_back(line);
    }));
}

std::vector<std::string> TestApplication::probeLines() {
    std::lock_guard lock(probes->mutex);
    return probes->lines;
}

std::vector<TestApplication::ErrorBox> TestApplication::errorBoxes() {
    std::lock_guard lock(mutex);
    return boxes;
}

std::vector<std::shared_ptr<platform::FakeAudioDevice>> TestApplication::fakeDevices() {
    if (!devices) return {};
    std::lock_guard lock(devices->mutex);
    return devices->opened;
}

// As the unsaved-changes prompt: save (only a save that leaves the document unmodified goes
// on), drop, or cancel.
void TestApplication::runAfterDocSaved(std::function<void()> then) {
    if (!hasDocument()) return then();
    const std::shared_ptr<Document> document = getDocument()->document;
    // With version 7 and savedVersion 5 the prompt is due; with both at 7 `then` runs at once and
    // no scripted answer is used up.
    if (document->version == document->savedVersion) return then();
    ++unsavedPrompts;
    if (unsavedAnswers.empty()) {
        ADD_FAILURE() << "unscripted unsaved-changes prompt";
        // Behaves like Cancel: `then` is not run.
        return;
    }
    const UnsavedAnswer answer = unsavedAnswers.front();
    // Taken off before acting on it, because the save or `then` may lead to another prompt, which
    // must see the next answer.
    unsavedAnswers.pop_front();
    switch (answer) {
        case UnsavedAnswer::Save:
            CmdSave::run(this);
            if (document->version == document->savedVersion) then();
            break;
        case UnsavedAnswer::Drop:
            then();
            break;
        case UnsavedAnswer::Cancel:
            break;
    }
}

void TestApplication::showErrorMessage(const std::wstring& text, const std::wstring& caption) {
    std::lock_guard lock(mutex);
    boxes.push_back({text, caption});
}

void TestApplication::setCurrentView(const std::shared_ptr<ViewGL>& view) {
    viewsSet.push_back(view);
    // Setting the same view again skips the deactivation but still activates and lays it out again
    // below. A null view deactivates the old one and posts nothing.
    if (currentView && currentView != view) {
        currentView->onDeactivate();
        currentView->setWindowWrapper({});
    }
    currentView = view;
    if (!view) return;
    view->setWindowWrapper(windowWrapper);
    view->onActivate();
    view->relayoutTo(clientRect);
    // Held weakly, as every task reaching a view: a task still queued when the test ends must not
    // keep the view, and with it the context that owns the queue.
    context->scheduler.postTo(
        1,
        [weak = std::weak_ptr<ViewGL>(view), rect = clientRect] {
            // The rectangle was copied when the task was posted, so a later change of clientRect
            // does not reach this layout.
            if (const std::shared_ptr<ViewGL> shown = weak.lock()) {
                shown->needsRedraw = true;
                shown->relayoutTo(rect);
            }
        },
        1);
}

// A scripted nullopt plays a user who cancels and passes quietly; an empty script also gives
// nullopt but fails the test, naming the question.
TestApplication::FilePath TestApplication::answer(std::deque<FilePath>& script, const char* question) {
    if (script.empty()) {
        ADD_FAILURE() << "unscripted question " << question;
        return std::nullopt;
    }
    FilePath path = script.front();
    script.pop_front();
    return path;
}

TestApplication::FilePath TestApplication::askTabFile() {
    return answer(tabFiles, "askTabFile");
}

TestApplication::FilePath TestApplication::askBackingTrackFile() {
    return answer(backingTrackFiles, "askBackingTrackFile");
}

TestApplication::FilePath TestApplication::askDocumentFile() {
    return answer(documentFiles, "askDocumentFile");
}

TestApplication::FilePath TestApplication::askSaveAsFile(const std::wstring& proposedName) {
    // Recorded before answering, so the proposed name is kept even when the question was not
    // scripted.
    saveAsProposals.push_back(proposedName);
    return answer(saveAsFiles, "askSaveAsFile");
}

TestApplication::FilePath TestApplication::askCoverImageFile() {
    return answer(coverImageFiles, "askCoverImageFile");
}

void TestApplication::chooseLibraryFolder() {
    // A cancelled choice leaves the library folder as it was.
    if (FilePath chosen = answer(libraryFolders, "chooseLibraryFolder")) setLibraryFolder(*chosen);
}

void TestApplication::showAbout() {
    dialogs.push_back({"About", {}});
}

void TestApplication::showFFmpegSettings() {
    dialogs.push_back({"FFmpegSettings", {}});
}

void TestApplication::showFFmpegProgress(const std::shared_ptr<AudioConverter>& converter) {
    dialogs.push_back({"FFmpegProgress", {}});
    progressConverters.push_back(converter);
}

void TestApplication::showDocInfo(const DocInfo& info, std::function<void(const DocInfo&)> onEdited) {
    dialogs.push_back({"DocInfo", {info.title, info.artist}});
    // Kept rather than called: the test invokes it to play the user's edit. A second call replaces
    // the first callback.
    docInfoCallback = std::move(onEdited);
}

void TestApplication::showUpgradeDialog(bool found, const std::string& version, const std::string& url) {
    dialogs.push_back({"Upgrade", {found ? "found" : "not found", version, url}});
}

void TestApplication::toggleFullScreen() {
    ++fullScreenToggles;
    fullScreen = !fullScreen;
}

CommandState stateOf(TestApplication& app, const std::string& line) {
    CommandState result;
    // The callback writes to a local by reference, so this relies on queryState answering before
    // it returns; without an answer the default state is returned.
    app.context->commands->queryState(line, [&](CommandState s) { result = s; });
    return result;
}

}  // namespace marqo::testing
