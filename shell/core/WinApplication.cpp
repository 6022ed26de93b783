#include "shell/core/WinApplication.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "app/commands/DialogCommands.h"
#include "app/commands/FileCommands.h"
#include "app/commands/ViewCommands.h"
#include "audio/AudioMixer.h"
#include "document/model/Document.h"
#include "foundation/base/Log.h"
#include "foundation/base/TextConversion.h"
#include "platform/system/LocalAppDataPath.h"
#include "shell/rendering/RenderingGLThread.h"
#include "views/ViewGL.h"
#include "win32/window/Window.h"

namespace marqo {

namespace {

// How often shut-down pumps UI queue 0 to run what the rendering thread and the menu refresh
// left there; each pump runs every priority-0 task and one more.
constexpr int kShutDownPumps = 64;

}  // namespace

WinApplication::WinApplication()
    : WinApplication(std::make_shared<brisel::AssetManager>(L"assets"), defaultUserConfigPath()) {}

WinApplication::WinApplication(std::shared_ptr<brisel::AssetManager> assets,
                               const std::filesystem::path& userConfigFile,
                               AudioMixerWin::DeviceFactory deviceFactory)
    : Application(std::move(assets), userConfigFile, std::move(deviceFactory)), mainWindow(context) {
    construct();
}

void WinApplication::construct() {
    platformConstruct();
    // After every command line: what it changed (speed, track, modes, position) shows in a frame.
    context->commands->setListener([this] {
        scheduleAppTitleUpdate();
        context->frames.request();
    });
}

WinApplication::~WinApplication() {
    // Work that ends later (loads, imports, update answers) is turned away from here on.
    guard->close();
    // The context may outlive this object (the console keeps it): the listener goes first.
    context->commands->setListener({});
    savedDisplayMode.reset();
    // The thread is joined once no window holds it; what it left on queue 0 (presents, menu
    // refreshes holding their tree and the context) runs before the windows go.
    mainWindow.stopRendering();
    mainWindow.setRenderThread({});
    renderThread.reset();
    for (int i = 0; i < kShutDownPumps; ++i) context->scheduler.pump(0);
}

std::filesystem::path WinApplication::defaultUserConfigPath() {
    std::filesystem::path folder = nimbwin::getLocalAppDataPath("Strumvane");
    if (folder.empty()) return {};
    return folder / "config.json";
}

int WinApplication::run(const std::string&) {
    // The window library always measures in device pixels, as a per-monitor aware program does
    // (GTK applies the screen's scale factor by itself); the value (aware by default) is read,
    // but there is no process-wide switch to set and no system stretching to fall back to.
    (void)context->config.getBool("rendering/dpiAware", true);
    renderThread = RenderingGLThread::create(context);
    createMainWindow();
    platformBuildFullScreenWindow();
    CmdLibrary::run(this);
    CmdCheckUpdate::run(this, false);
    nimbwin::runMessageLoop();
    mainWindow.stopRendering();
    context->scheduler.pump(0);
    return 0;
}

void WinApplication::createMainWindow() {
    if (!mainWindow.window) {
        mainWindow.create(speedController);
        mainWindow.closeHandler = [this](std::function<void()> then) { runAfterDocClosed(std::move(then)); };
        mainWindow.closeListeners.push_back([this] {
            mixer->stopLocked();
            nimbwin::postQuit();
        });
        if (renderThread) mainWindow.setRenderThread(renderThread);
    }
    mainWindow.updateCommands();
    context->scheduler.runOrPost(0, [guard = guard] {
        guard->run([](Application& app) { static_cast<WinApplication&>(app).updateTitle(); });
    });
}

void WinApplication::scheduleAppTitleUpdate() {
    mainWindow.updateCommands();
    context->scheduler.runOrPost(0, [guard = guard] {
        guard->run([](Application& app) { static_cast<WinApplication&>(app).updateTitle(); });
    });
}

std::wstring WinApplication::documentNameOf(const std::filesystem::path& path) {
    const std::string text = path.string();
    const std::string root = path.root_path().string();
    const size_t slash = text.find_last_of('/');
    const size_t start = slash == std::string::npos || slash < root.size() ? root.size() : slash + 1;
    return wideFromUtf8(text.substr(std::min(start, text.size())));
}

void WinApplication::updateTitle() {
    if (!hasDocument()) {
        mainWindow.setTitle(L"", false);
        return;
    }
    std::shared_ptr<DocumentWrapper> wrapper = getDocument();
    const std::shared_ptr<Document>& document = wrapper->document;
    mainWindow.setTitle(documentNameOf(document->path), document->version != document->savedVersion);
}

void WinApplication::runAfterDocSaved(std::function<void()> then) {
    std::shared_ptr<DocumentWrapper> wrapper = hasDocument() ? getDocument() : nullptr;
    if (!wrapper || wrapper->document->version == wrapper->document->savedVersion) {
        if (then) then();
        return;
    }
    platformShowUnsavedDialog(
        [this, wrapper] {
            CmdSave::run(this);
            return wrapper->document->version == wrapper->document->savedVersion;
        },
        std::move(then));
}

void WinApplication::invalidateCurrentView() {
    if (std::shared_ptr<ViewGL> view = getCurrentView()) view->invalidate();
}

void WinApplication::setCurrentView(const std::shared_ptr<ViewGL>& view) {
    if (fullScreen) {
        platformSetFullScreenView(view);
    } else {
        mainWindow.setView(view);
    }
}

std::shared_ptr<ViewGL> WinApplication::getCurrentView() {
    return fullScreen ? platformFullScreenView() : mainWindow.getView();
}

bool WinApplication::isFullScreen() {
    return fullScreen;
}

void WinApplication::quit() {
    mainWindow.onClose();
}

void WinApplication::wakeUpUiThread() {
    mainWindow.wakeUp();
}

void WinApplication::toggleDebugHud() {
    if (renderThread) renderThread->setOverlayOn(!renderThread->overlayOn());
}

std::string WinApplication::languageFromLocale(const std::string& locale) {
    std::string name = locale.substr(0, locale.find_first_of(".@"));
    for (char& c : name) {
        if (c == '-') c = '_';
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return name;
}

std::string WinApplication::getSystemLanguage() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return languageFromLocale(value);
    }
    return {};
}

void WinApplication::onLanguageChange() {
    mainWindow.onLanguageChange();
    Application::onLanguageChange();
}

}  // namespace marqo
