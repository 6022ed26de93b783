// The state refresh of the shipped main menu and toolbar after one command line: it runs after
// every line, on the rendering thread too. Every command of the menu and the toolbar answers a
// fixed state, so the figures are the refresh's own cost (state queries through the registry and
// the native changes on the UI thread), not that of the commands. On the UI thread the native
// changes run at once; from another thread the figure is that thread's share (queries and
// posting), the queued changes run untimed on the UI thread. Needs an X display (DISPLAY).

#include <benchmark/benchmark.h>

#include <memory>
#include <thread>

#include "app/context/AppContext.h"
#include "audio/PlaybackSpeedController.h"
#include "foundation/base/Log.h"
#include "foundation/base/TextConversion.h"
#include "shell/ui/MainMenu.h"
#include "shell/ui/MainToolbar.h"
#include "shell/ui/WinMainShortcuts.h"
#include "tests/shell/ui/ShellUiFixture.h"
#include "win32/window/Init.h"
#include "win32/window/Window.h"

namespace marqo {
namespace {

void collectCommands(const nimbjson::json& item, AppContext& context) {
    if (item.has("cmd")) {
        const std::string word = CommandsExecutor::splitLine(item.at("cmd").asString()).front();
        context.commands->add(std::make_shared<testing::ScriptedCommand>(word));
    }
    if (item.has("content"))
        for (const auto& child : item.at("content").asArray()) collectCommands(child, context);
    if (item.type() == nimbjson::Type::Array)
        for (const auto& child : item.asArray()) collectCommands(child, context);
}

// The shipped menu and toolbar in a main window, every command scripted. Without a display the
// benchmark is skipped; the log stays silent while the bars live.
struct ShippedBars {
    explicit ShippedBars(benchmark::State& state) : shown(nimbwin::init()) {
        if (!shown) {
            state.SkipWithError("no X display");
            return;
        }
        setLogSink([](std::string_view) {});
        auto assets = std::make_shared<brisel::AssetManager>(wideFromUtf8(SV_SOURCE_DIR "/assets"));
        context = std::make_shared<AppContext>(assets, std::filesystem::path());
        collectCommands(context->config.get("mainMenu"), *context);
        collectCommands(context->config.get("mainToolbar/content"), *context);
        context->scheduler.pump(0);  // this thread is the UI thread
        shortcuts.build(context);
        window = nimbwin::Window::CreateTopLevelWindow();
        window->move(0, 0, 1200, 400);
        menu.build(context, shortcuts);
        window->setMenu(menu.menuBar());
        toolbar.build(context, window, PlaybackSpeedController::create(), shortcuts);
        toolbar.relayout(1200);
    }
    ~ShippedBars() {
        if (!shown) return;
        drain();
        window->destroy();
        setLogSink({});
    }
    // Runs what the refreshes queued for the UI thread (this thread, which owns queue 0 after).
    void drain() {
        for (int i = 0; i < 4; ++i) context->scheduler.pump(0);
    }

    const bool shown;
    std::shared_ptr<AppContext> context;
    WinMainShortcuts shortcuts;
    std::shared_ptr<nimbwin::Window> window;
    MainMenu menu;
    MainToolbar toolbar;
};

// Another thread takes queue 0 over, so that this thread's refreshes queue their native changes.
void handQueueZeroAway(AppContext& context) {
    std::thread other([&context] { context.scheduler.pump(0); });
    other.join();
}

void BM_MainMenuRefresh(benchmark::State& state) {
    ShippedBars bars(state);
    if (!bars.shown) return;
    for (auto _ : state) bars.menu.updateCommands();
}
BENCHMARK(BM_MainMenuRefresh)->Unit(benchmark::kMicrosecond);

void BM_MenuAndToolbarRefreshOnUiThread(benchmark::State& state) {
    ShippedBars bars(state);
    if (!bars.shown) return;
    for (auto _ : state) {
        bars.menu.updateCommands();
        bars.toolbar.updateCommands();
        bars.drain();  // the toolbar's layout task
    }
}
BENCHMARK(BM_MenuAndToolbarRefreshOnUiThread)->Unit(benchmark::kMicrosecond);

void BM_MenuAndToolbarRefreshFromRenderingThread(benchmark::State& state) {
    ShippedBars bars(state);
    if (!bars.shown) return;
    for (auto _ : state) {
        state.PauseTiming();
        bars.drain();
        handQueueZeroAway(*bars.context);
        state.ResumeTiming();
        bars.menu.updateCommands();
        bars.toolbar.updateCommands();
    }
}
BENCHMARK(BM_MenuAndToolbarRefreshFromRenderingThread)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace marqo

BENCHMARK_MAIN();
