// Rendering every icon of the shipped toolbar at the icon side of a DPI (16 px at 96 DPI, 24 px
// at 144 DPI, 32 px at 192 DPI: scale factor 2), as the toolbar's worker task does after it is built or the
// DPI changes. Needs no display.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/context/AppContext.h"
#include "foundation/base/Log.h"
#include "foundation/base/TextConversion.h"
#include "shell/ui/ToolbarCtrl.h"
#include "win32/dialogs/BitmapLoaders.h"
#include "win32/window/Bitmap.h"

namespace marqo {
namespace {

void BM_ToolbarIconsRender(benchmark::State& state) {
    const int dpi = static_cast<int>(state.range(0));
    setLogSink([](std::string_view) {});
    auto assets = std::make_shared<brisel::AssetManager>(wideFromUtf8(SV_SOURCE_DIR "/assets"));
    auto context = std::make_shared<AppContext>(assets, std::filesystem::path());
    std::vector<std::filesystem::path> files;
    const nimbjson::json content = context->config.get("mainToolbar/content");
    for (const auto& item : content.asArray()) {
        if (!item.has("icon")) continue;
        for (const auto& name : item.at("icon").asArray())
            files.push_back(std::filesystem::path(SV_SOURCE_DIR "/assets") / name.asString());
    }
    const int side = scaleToDpi(toolbarSize(*context), dpi) - scaleToDpi(16, dpi);
    for (auto _ : state) {
        for (const auto& file : files) benchmark::DoNotOptimize(nimbui::loadSvgBitmap(file, side));
    }
    state.counters["icons"] = static_cast<double>(files.size());
    state.counters["side"] = side;
    setLogSink({});
}
BENCHMARK(BM_ToolbarIconsRender)->Arg(96)->Arg(144)->Arg(192)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace marqo
