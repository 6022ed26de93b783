// Frames of a tablature view carrying the shipped HUD on the headless (software) context at
// 1280 x 720, made by the frame harness of the view tests: the view's update (the HUD's context
// and its widgets' updates) and draw (an empty scene pass and the HUD pass), then glFinish.
// - HudFrame: one untimed warm-up frame, then timed frames.
// - HudUpdate: the HUD's per-frame update alone, without drawing.

#include <benchmark/benchmark.h>

#include <cstdio>

#include "document/model/Document.h"
#include "document/model/Track.h"
#include "tests/views/FrameHarness.h"
#include "tests/views/TestTablatureView.h"

namespace marqo {
namespace {

struct HudScene {
    static testing::FrameHarness::Options options() {
        testing::FrameHarness::Options o;
        o.width = 1280;
        o.height = 720;
        return o;
    }

    testing::FrameHarness harness{options()};
    std::shared_ptr<Document> document = Document::create();
    std::shared_ptr<testing::TestTablatureView> view;

    HudScene() {
        if (!harness.ready()) return;
        document->tracks.push_back(Track::create(document, {}));
        document->tracks.back()->name = "Lead Guitar";
        view = testing::TestTablatureView::create(harness.context, document, 100, "marqo2d");
        harness.show(view);
        view->onTrackChange();
        harness.frame(*view);
    }
    ~HudScene() { view.reset(); }
};

void HudFrame(benchmark::State& state) {
    HudScene scene;
    if (!scene.harness.ready()) {
        state.SkipWithError(("no headless GL context: " + scene.harness.whyNot).c_str());
        return;
    }
    for (auto _ : state) scene.harness.frame(*scene.view);
}
BENCHMARK(HudFrame)->Unit(benchmark::kMicrosecond);

void HudUpdate(benchmark::State& state) {
    HudScene scene;
    if (!scene.harness.ready()) {
        state.SkipWithError(("no headless GL context: " + scene.harness.whyNot).c_str());
        return;
    }
    for (auto _ : state) scene.view->updateHud(0);
}
BENCHMARK(HudUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace marqo

BENCHMARK_MAIN();
