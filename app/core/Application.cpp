/*
 * Ties the shared context to playback, the open documents and the library view, and registers the
 * commands that drive them. Work that can outlast the object, such as delayed saves, the mixer's
 * finish callback and tasks on queue 0, holds the guard and reaches the application through
 * guard->run. Closing a document and reacting to the end of playback are carried out on the UI
 * thread. Run-up settings come from the current document first and from the configuration
 * otherwise, while speed changes are clamped to the configured range and then reported to the
 * command listener.
 */
#include "app/core/Application.h"

#include <cctype>
#include <chrono>
#include <cstdint>
#include <thread>

#include "app/commands/CmdMove.h"
#include "app/commands/ConfigCommands.h"
#include "app/commands/DialogCommands.h"
#include "app/commands/EditCommands.h"
#include "app/commands/FileCommands.h"
#include "app/commands/PlaybackCommands.h"
#include "app/commands/ViewCommands.h"
#include "app/context/GlobalApplication.h"
#include "app/context/NoDocumentException.h"
#include "audio/PlaybackSpeedController.h"
#include "document/model/Document.h"
#include "foundation/base/Log.h"
#include "foundation/base/TextConversion.h"
#include "library/LibraryView.h"

namespace marqo {

Application::Application(std::shared_ptr<brisel::AssetManager> assets,
                         const std::filesystem::path& userConfigPath,
                         AudioMixerWin::DeviceFactory deviceFactory)
    : ApplicationBase(std::move(assets), userConfigPath), guard(std::make_shared<ApplicationGuard>(this)) {
    // The base has already built the context by now, so code run during that construction saw a
    // null global application.
    setGlobalApplication(this, this);
    // The callback lives in the configuration, inside the context: it keeps the context only
    // weakly, and never the application, so it stays harmless when a late load changes the
    // configuration after the application is gone.
    context->config.onChange = [weakContext = std::weak_ptr<AppContext>(context), guard = guard] {
        // The strong reference lasts only for this call; once the context is gone, a change
        // schedules nothing.
        if (auto strong = weakContext.lock()) scheduleConfigSave(strong->scheduler, guard);
    };
    mixer = deviceFactory ? AudioMixerWin::create(context, std::move(deviceFactory))
                          : AudioMixerWin::create(context);
    speedController = PlaybackSpeedController::create();
    mixer->setSpeedController(speedController);
    // The mixer keeps the guard and not the application, so a finish reported after the guard is
    // closed does nothing.
    mixer->setFinishCallback(
        [guard = guard] { guard->run([](Application& app) { app.onPlaybackFinish(); }); });
    registerCommands();
}

Application::~Application() {
    // Closed first, so that late callbacks and queued tasks no longer reach an application whose
    // members are being released.
    guard->close();
    setGlobalApplication(nullptr, nullptr);
    // A delayed save still queued may never run once the context goes.
    context->config.saveUserData();
    // The mixer was handed the speed controller, so it is released before it.
    mixer.reset();
    speedController.reset();
    libraryView.reset();
}

// The registry sorts its listing by primary name, so the order here matters only where two
// commands share a name: the later one then wins the lookup.
void Application::registerCommands() {
    CommandsExecutor& commands = *context->commands;
    commands.add(std::make_shared<CmdPlayPause>());
    commands.add(std::make_shared<CmdRestart>());
    commands.add(std::make_shared<CmdStop>());
    commands.add(std::make_shared<CmdRewindToBegin>());
    commands.add(std::make_shared<CmdMove>());
    commands.add(std::make_shared<CmdRepeatModeToggle>());
    commands.add(std::make_shared<CmdRunUpToggle>());
    commands.add(std::make_shared<CmdUndo>());
    commands.add(std::make_shared<CmdRedo>());
    commands.add(std::make_shared<CmdOverview>());
    commands.add(std::make_shared<CmdMarqo2d>());
    commands.add(std::make_shared<CmdMarqo25d>());
    commands.add(std::make_shared<CmdMarqo3d>());
    commands.add(std::make_shared<CmdLibrary>());
    commands.add(std::make_shared<CmdAddBackingTrack>());
    commands.add(std::make_shared<CmdAddCoverImage>());
    commands.add(std::make_shared<CmdRemoveBackingTrack>());
    commands.add(std::make_shared<CmdRemoveCoverImage>());
    commands.add(std::make_shared<CmdReloadConfig>());
    commands.add(std::make_shared<CmdLanguage>());
    commands.add(std::make_shared<CmdSpeed>());
    commands.add(std::make_shared<CmdOpen>());
    commands.add(std::make_shared<CmdOpenDocUuid>());
    commands.add(std::make_shared<CmdSave>());
    commands.add(std::make_shared<CmdSaveAs>());
    commands.add(std::make_shared<CmdImportTab>());
    commands.add(std::make_shared<CmdReimport>());
    commands.add(std::make_shared<CmdReimportFrom>());
    commands.add(std::make_shared<CmdCamPos>());
    commands.add(std::make_shared<CmdTrack>());
    commands.add(std::make_shared<CmdCloseDocument>());
    commands.add(std::make_shared<CmdPrintSections>());
    commands.add(std::make_shared<CmdSetSection>());
    commands.add(std::make_shared<CmdAddLibrary>());
    commands.add(std::make_shared<CmdImportToLibrary>());
    commands.add(std::make_shared<CmdExit>());
    commands.add(std::make_shared<CmdAbout>());
    commands.add(std::make_shared<CmdToggleDebugHud>());
    commands.add(std::make_shared<CmdCheckUpdate>());
    commands.add(std::make_shared<CmdOpenInBrowser>());
    commands.add(std::make_shared<CmdFFmpegSettings>());
    commands.add(std::make_shared<CmdDocInfo>());
    commands.add(std::make_shared<CmdSelectLyricLine>());
}

// The continuation is handed on to closeDocument, which is itself the continuation of the save
// step, so the order is save, close, then `then`.
void Application::runAfterDocClosed(std::function<void()> then) {
    runAfterDocSaved([this, then = std::move(then)] { closeDocument(then); });
}

// Without a document `then` runs at once on the calling thread; otherwise it runs on the UI thread
// after the close, and not at all if the guard has been closed by then.
void Application::closeDocument(std::function<void()> then) {
    if (!hasDocument()) {
        if (then) then();
        return;
    }
    // getDocument is evaluated here and not inside the task, so the document closed is the one
    // that was current at the call, even if another becomes current before the task runs.
    context->scheduler.runOrPost(0, [guard = guard, wrapper = getDocument(), then = std::move(then)] {
        guard->run([&](Application& app) {
            const std::shared_ptr<Document>& document = wrapper->document;
            // A document with no path has its configuration entry removed by uuid; one with a path
            // keeps its settings for the next time it is opened.
            if (document->path.empty()) app.context->config.removeDocument(document->getUuid());
            app.documents.remove(document);
            // Runs before `then`, so a continuation that switches to another screen has the last
            // word.
            CmdLibrary::run(&app);
            if (then) then();
        });
    });
}

void Application::onLanguageChange() {
    // Must precede the command: getLibraryView returns a cached view as long as there is one, and
    // the old view was made under the previous language.
    libraryView.reset();
    CmdLibrary::run(this);
}

// Throws NoDocumentException when nothing is open, so callers ask hasDocument first or catch it.
std::shared_ptr<DocumentWrapper> Application::getDocument() {
    return documents.current();
}

bool Application::hasDocument() {
    return !documents.isEmpty();
}

void Application::executeCommand(const std::string& line) {
    context->commands->execute(line);
}

void Application::initLanguage() {
    std::string fallback = getSystemLanguage();
    // "C" and "POSIX" name no language: the texts' default language is the one in use.
    std::string lower = fallback;
    // The cast to unsigned char is required, since std::tolower is undefined for negative values
    // other than EOF.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "c" || lower == "posix") fallback.clear();
    // A language stored in the configuration wins; the system's is only the default. With nothing
    // stored, "POSIX" becomes "posix", clears the fallback and passes an empty string on.
    context->texts.setLanguage(context->config.getString("language", fallback));
}

// Created on first use and kept until a language change or the destructor drops it.
std::shared_ptr<LibraryView> Application::getLibraryView() {
    if (!libraryView) libraryView = LibraryView::create(context);
    return libraryView;
}

void Application::setLibraryFolder(const std::filesystem::path& folder) {
    // Stored before onActivate below, which has to read the library from the new folder.
    context->config.setText("LibraryFolder", fromU8String(folder.u8string()));
    // The library on show lists the new folder at once: activating it again clears the search
    // and reads the library anew.
    const std::shared_ptr<LibraryView> library = getLibraryView();
    // The cast gives both pointers the same type, so this tests whether the library is the very
    // view on show. A view just created by getLibraryView is not, and is left alone.
    if (library && std::static_pointer_cast<ViewGL>(library) == getCurrentView()) library->onActivate();
}

bool Application::isRunUpEnabled() {
    if (!documents.isEmpty()) {
        try {
            // The document's answer is final, also when it is false; the global setting counts
            // only without a document.
            return documents.current()->isRunUpEnabled(context->config);
        } catch (const NoDocumentException&) {
            // Closed by the UI thread since the check.
        }
    }
    return context->config.getBool("playback/RunUpEnabled", false);
}

int Application::getRunUpTimeMs() {
    // Switched off means a time of 0, whatever durations are configured.
    if (!isRunUpEnabled()) return 0;
    const nimbjson::json value = context->config.get("playback/RunUpTimeMs");
    const bool isNumber = value.type() == nimbjson::Type::Integer || value.type() == nimbjson::Type::Double;
    // The type is checked before asInt, so a missing or non-numeric setting counts as 0.
    const int global = isNumber ? value.asInt() : 0;
    if (documents.isEmpty()) return global;
    try {
        // The global time serves as the default: with 2000 globally and 3000 stored for the
        // document the result is 3000, and 2000 when the document stores none.
        return context->config.getDocumentInt(documents.current()->document->getUuid(), "RunUpTimeMs",
                                              global);
    } catch (const NoDocumentException&) {
        return global;
    }
}

namespace {

// The speed within the configured range.
int clampSpeed(Config& config, int64_t percent) {
    const int64_t min = config.getCachedInt(Config::IntKey::PcmPlaybackTimeScaleMin);
    const int64_t max = config.getCachedInt(Config::IntKey::PcmPlaybackTimeScaleMax);
    // Narrowed to int only after the limits are applied, so a 64-bit target is cut to the range
    // first. With a range of 25 to 200, 250 gives 200 and 10 gives 25.
    return static_cast<int>(percent > max ? max : percent < min ? min : percent);
}

}  // namespace

void Application::setSpeed(int percent) {
    speedController->setSpeed(clampSpeed(context->config, percent));
    context->commands->notifyListener();
}

// Moves by `delta` when the speed is a multiple of `step`, otherwise to the neighbouring multiple,
// where only the sign of `delta` counts. With step 10 and delta 10, 100 becomes 110 but 95 becomes
// 100.
void Application::changeSpeed(int delta, int step) {
    // A zero step would divide by zero in the remainder below; the speed stays as it is and no
    // listener is called.
    if (step == 0) {
        logError("Invalid speed params, expedted: Speed [Up|Down] value | Speed value");
        return;
    }
    // In 64 bits: a delta or step near the int limits must not overflow.
    const int64_t current = speedController->speedPercent;
    const int64_t remainder = current % step;
    int64_t target;
    if (remainder == 0) {
        target = current + delta;
    } else {
        // For 95 and step 10 the remainder is 5: upwards gives 95 - 5 + 10 = 100, downwards 95 - 5
        // = 90.
        target = delta > 0 ? current - remainder + step : current - remainder;
    }
    speedController->setSpeed(clampSpeed(context->config, target));
    context->commands->notifyListener();
}

void Application::scheduleConfigSave(nimbtask::Scheduler& scheduler,
                                     const std::shared_ptr<ApplicationGuard>& guard) {
    // The task holds the guard, never the context: a worker left holding the context's last
    // reference would destroy the scheduler it runs on, and could outlive the program's exit.
    // Once the guard is closed the destructor has saved, so a late task saves nothing.
    scheduler.post(
        [guard] {
            // Waits before reading the configuration, so further changes made within these 200 ms
            // are part of the same save. Each change still posts its own task.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            guard->run([](Application& app) { app.context->config.saveUserData(); });
        },
        2);
}

void Application::onPlaybackFinish() {
    // The task takes its own copy of the guard, because the application may be closed between
    // posting and running.
    context->scheduler.runOrPost(0, [guard = guard] {
        guard->run([](Application& app) {
            app.context->commands->notifyListener();
            // The listener has been told of the end before a repeat starts playback again.
            // hasDocument comes first because getDocument throws when none is open.
            if (app.hasDocument() && app.getDocument()->isRepeatEnabled()) CmdPlayPause::run(&app);
        });
    });
}

}  // namespace marqo
