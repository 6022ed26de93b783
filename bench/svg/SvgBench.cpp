// Renders the shipped toolbar icons and the logo as the toolbar and the about dialog ask for
// them: each at its viewBox size (what the bitmap loader resamples from), and the logo at a
// large size to show how the fill's cost grows with the rows.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "foundation/base/TextConversion.h"
#include "foundation/xml/Xml.h"
#include "win32/svg/SvgDocument.h"

namespace {

namespace fs = std::filesystem;

std::vector<nimbxml::xml> loadIcons() {
    std::vector<nimbxml::xml> icons;
    for (const auto& entry : fs::directory_iterator(fs::path(SV_SOURCE_DIR) / "assets/icons")) {
        nimbxml::xml document(nimbxml::xml::kDocument);
        if (document.load(marqo::wideFromUtf8(entry.path().string()))) icons.push_back(std::move(document));
    }
    return icons;
}

void BM_ToolbarIconsAtNaturalSize(benchmark::State& state) {
    const std::vector<nimbxml::xml> icons = loadIcons();
    for (auto _ : state) {
        for (const nimbxml::xml& icon : icons) {
            nimbsvg::SvgDocument document(icon);
            benchmark::DoNotOptimize(document.renderNatural());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(icons.size()));
}
BENCHMARK(BM_ToolbarIconsAtNaturalSize);

void BM_LogoAtWidth(benchmark::State& state) {
    nimbxml::xml logo(nimbxml::xml::kDocument);
    logo.load(marqo::wideFromUtf8((fs::path(SV_SOURCE_DIR) / "assets/icon.svg").string()));
    const int width = static_cast<int>(state.range(0));
    for (auto _ : state) {
        nimbsvg::SvgDocument document(logo);
        benchmark::DoNotOptimize(document.render(width, 0));
    }
}
BENCHMARK(BM_LogoAtWidth)->Arg(64)->Arg(256)->Arg(1024);

}  // namespace

BENCHMARK_MAIN();
