// The state refresh of the shipped main menu after one command line: it runs after every line,
// on the rendering thread too. Every command of the menu answers a fixed state, so the figure is
// the menu's own cost (state queries through the registry and the native item changes on the UI
// thread), not that of the commands. Needs an X display (DISPLAY).

#include <benchmark/benchmark.h>

#include <memory>

#include "app/context/AppContext.h"
#include "foundation/base/Log.h"
#include "foundation/base/TextConversion.h"
#include "shell/ui/MainMenu.h"
#include "shell/ui/WinMainShortcuts.h"
#include "tests/shell/ui/ShellUiFixture.h"
#include "win32/window/Init.h"

namespace marqo {
namespace {

void collectCommands(const nimbjson::json& item, AppContext& context) {
    if (item.has("cmd")) {
        const std::string word = CommandsExecutor::splitLine(item.at("cmd").asString()).front();
        context.commands->add(std::make_shared<testing::ScriptedCommand>(word));
    }
    if (item.has("content"))
        for (const auto& child : item.at("content").asArray()) collectCommands(child, context);
}

void BM_MainMenuRefresh(benchmark::State& state) {
    if (!nimbwin::init()) {
        state.SkipWithError("no X display");
        return;
    }
    setLogSink([](std::string_view) {});
    auto assets = std::make_shared<brisel::AssetManager>(wideFromUtf8(SV_SOURCE_DIR "/assets"));
    auto context = std::make_shared<AppContext>(assets, std::filesystem::path());
    collectCommands(context->config.get("mainMenu"), *context);
    context->scheduler.pump(0);  // this thread is the UI thread
    WinMainShortcuts shortcuts;
    shortcuts.build(context);
    MainMenu menu;
    menu.build(context, shortcuts);
    for (auto _ : state) {
        menu.updateCommands();
    }
    setLogSink({});
}
BENCHMARK(BM_MainMenuRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace marqo

BENCHMARK_MAIN();
