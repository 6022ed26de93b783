// The overview of a whole real song at 1920 x 1080 on the headless (software) context, with the
// shipped assets: the corpus song with the most measures x tracks (from the corpus's reference
// summary) and a 4-minute stereo 44.1 kHz backing track made here (plucked tones, a new one every
// 400 ms). Every frame is what the rendering loop does (queue, render, glFinish).
// - OverviewPlaying/default and /minimum: frames while the song plays (the harness clock moves
//   16.7 ms per frame, so the timeline scrolls as playback makes it), at the default zoom and at
//   the minimum zoom, beside the 2D view's frames of the song's busiest track in the same run:
//   the 2D view, the overview drawing every measure element as its own node, the overview with
//   its strips' measures merged into a few meshes, and the overview laying pictures of those
//   meshes (drawn once per chunk in view), each with its draws per frame. The first
//   frames that build the programs and the waveform are untimed.
// - OverviewRevisit: the overview shown again five times (relaid out, invalidated, drawn), with
//   the heap in use and the engine cache's atlases and meshes after each: a revisit replaces what
//   the last one built.
// - OverviewRecalculateViews: one relayout of the view, which lays every strip out in parallel on
//   the worker pool and waits for them (plus the ruler and band bookkeeping around it).
// - OverviewEndLockDragStep: one step of an end-lock drag, the edit (pointer move: the undoable
//   lock and the rescale of the lengths) and the frame after it, which rebuilds what the edit
//   changed; reported apart.
//
// Run from the build folder: bench/hud/bench_hud --benchmark_filter=Overview
// The corpus folder is SV_TESTDATA_DIR. With SV_FRAMES_DIR set, the last frame played at each zoom
// is written there as a PNG file to look at.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "document/model/Measure.h"
#include "document/model/MeasureHeader.h"
#include "document/model/Track.h"
#include "engine/core/Cache.h"
#include "hud/Overview.h"
#include "import/tab/TabImporter.h"
#include "tests/hud/OverviewFixture.h"
#include "tests/support/CorpusSongs.h"
#include "tests/views/CorpusSong.h"
#include "tests/views/FrameHarness.h"
#include "tests/views/StripViewFixture.h"
#include "views/StripView.h"

namespace marqo {
namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::msSince;

// 4 minutes of 44.1 kHz stereo: a decaying tone every 400 ms, its pitch walking up a scale.
std::shared_ptr<PcmTrack> backingTrack() {
    constexpr uint32_t kRate = 44100;
    constexpr int64_t kFrames = int64_t{kRate} * 240;
    std::vector<int16_t> samples(static_cast<size_t>(kFrames) * 2);
    for (int64_t f = 0; f < kFrames; ++f) {
        const double t = static_cast<double>(f) / kRate;
        const int64_t note = f / (kRate * 2 / 5);
        const double since = t - static_cast<double>(note) * 0.4;
        const double pitch = 110 * std::pow(2.0, static_cast<double>(note % 24) / 12);
        const double level = 24000 * std::exp(-since * 5) * std::sin(2 * M_PI * pitch * t);
        samples[static_cast<size_t>(2 * f)] = static_cast<int16_t>(level);
        samples[static_cast<size_t>(2 * f + 1)] = static_cast<int16_t>(level * 0.7);
    }
    auto track = PcmTrack::create();
    track->setSamples(2, kRate, std::move(samples));
    return track;
}

struct OverviewScene {
    static testing::FrameHarness::Options options() {
        testing::FrameHarness::Options o;
        o.width = 1920;
        o.height = 1080;
        return o;
    }

    testing::FrameHarness harness{options()};
    fs::path song = testing::busiestCorpusSong();
    std::shared_ptr<Document> document;
    std::unique_ptr<testing::OverviewControllers> controllers;
    std::shared_ptr<Overview> view;
    std::string error;

    OverviewScene() {
        if (!harness.ready()) {
            error = "no headless GL context: " + harness.whyNot;
            return;
        }
        if (song.empty()) {
            error = "no corpus folder";
            return;
        }
        document = TabImporter().importFromFile(song);
        bench::postProcess(document, harness.context->assets);
        document->setPcmTrack(backingTrack());
        controllers = std::make_unique<testing::OverviewControllers>(harness.clock);
        view = controllers->make(harness.context, document);
        harness.show(view);
        harness.frame(*view);
    }
    ~OverviewScene() { view.reset(); }

    void describe(const char* what) const {
        size_t measures = 0;
        for (const auto& track : document->tracks) measures += track->measures.size();
        std::printf(
            "%s: %s, %zu tracks, %zu measures in all, 4-minute stereo backing track, 1920x1080, %u cores\n",
            what, song.filename().c_str(), document->tracks.size(), measures,
            std::thread::hardware_concurrency());
    }
};

// Frames while the clock plays, from where it stands: the frame times and the scene's draws.
struct PlayedFrames {
    bench::Summary time;
    double draws = 0;
};

PlayedFrames play(testing::FrameHarness& harness, ViewGL& view, int frames, int64_t& clockMs,
                  const std::function<int64_t()>& draws) {
    std::vector<double> times, counts;
    for (int frame = 0; frame < frames; ++frame) {
        const auto target = clockMs + (frame % 10 == 9 ? 16 : 17);
        harness.clock->advance(target - clockMs);
        clockMs = target;
        const auto start = Clock::now();
        harness.frame(view);
        times.push_back(msSince(start));
        counts.push_back(static_cast<double>(draws()));
    }
    return {bench::summarise(times), bench::summarise(counts).median};
}

// The 2D view, the overview drawing every measure element as its own node (as before the
// merging), with merged strips, and with pictures of them, in turn over the same song while it
// plays.
void playFrames(benchmark::State& state, bool minimumZoom) {
    OverviewScene scene;
    if (!scene.error.empty()) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    auto& view = *scene.view;
    auto& harness = scene.harness;
    constexpr int kFrames = 300;

    // The 2D view of the song's busiest track.
    size_t notes = 0;
    testing::StripViewControllers controls(harness.clock);
    controls.selectedTrack->trackIndex = bench::busiestTrack(
        *scene.document, [](const Track&) { return true; }, notes);
    auto view2d = controls.make<Marqo2dView>(harness.context, scene.document);
    harness.show(view2d);
    int64_t clockMs = 0;
    controls.current->update(0, 100, true);
    for (int i = 0; i < 3; ++i) harness.frame(*view2d);
    const PlayedFrames flat =
        play(harness, *view2d, kFrames, clockMs, [&] { return int64_t{view2d->renderingState->drawnCount}; });
    controls.current->update(0, 100, false);

    if (minimumZoom) view.timeZoom->value = view.timeZoom->minValue;
    const auto overviewFrames = [&](bool merge, bool pictures) {
        for (const auto& strip : view.strips) {
            strip->mergeMeasures = merge;
            strip->measurePictures = pictures;
        }
        view.invalidate();
        scene.controllers->current->update(0, 100, true);
        // Programs, atlases and the first waveform textures.
        for (int i = 0; i < 3; ++i) harness.frame(view);
        const PlayedFrames played =
            play(harness, view, kFrames, clockMs, [&] { return int64_t{view.renderingState->drawnCount}; });
        scene.controllers->current->update(0, 100, false);
        return played;
    };
    const PlayedFrames perNode = overviewFrames(false, false);
    const PlayedFrames meshes = overviewFrames(true, false);
    const PlayedFrames merged = overviewFrames(true, true);
    for (auto _ : state) {
    }
    if (const char* dir = std::getenv("SV_FRAMES_DIR")) {
        const fs::path file = fs::path(dir) / (minimumZoom ? "overview-minimum.png" : "overview-default.png");
        if (!harness.savePng(file)) std::fprintf(stderr, "cannot write %s\n", file.c_str());
    }
    scene.describe(minimumZoom ? "OverviewPlaying/minimum" : "OverviewPlaying/default");
    std::printf("  zoom %.1f px/s, %d frames each, playing from 0 s; median / p95 / worst, draws per frame\n",
                view.timeZoom->value, kFrames);
    const auto line = [&](const char* what, const PlayedFrames& p) {
        std::printf("  %-24s %6.2f / %6.2f / %6.2f ms  %6.0f draws  %5.1fx the 2D frame\n", what,
                    p.time.median, p.time.p95, p.time.worst, p.draws, p.time.median / flat.time.median);
    };
    line("2D view", flat);
    line("overview, per node", perNode);
    line("overview, merged meshes", meshes);
    line("overview, pictures", merged);
    state.counters["median_ms"] = merged.time.median;
    state.counters["draws"] = merged.draws;
    state.counters["vs_2d"] = merged.time.median / flat.time.median;
    view2d.reset();
}

void OverviewPlaying(benchmark::State& state) {
    playFrames(state, state.range(0) != 0);
}
BENCHMARK(OverviewPlaying)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The overview shown again five times, as the command does it (relaid out, invalidated, drawn):
// the heap in use against the first view and the engine cache's atlases and meshes after each.
void OverviewRevisit(benchmark::State& state) {
    OverviewScene scene;
    if (!scene.error.empty()) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    auto& view = *scene.view;
    const Rect full = scene.harness.fullRect();
    for (auto _ : state) {
    }
    for (int i = 0; i < 3; ++i) scene.harness.frame(view);
    const auto heapInUse = [] { return static_cast<double>(mallinfo2().uordblks); };
    const double first = heapInUse();
    scene.describe("OverviewRevisit");
    for (int visit = 1; visit <= 5; ++visit) {
        view.relayoutTo(full);
        view.invalidate();
        for (int i = 0; i < 3; ++i) scene.harness.frame(view);
        const brisel::Cache::Counts counts = brisel::Cache::instance()->counts();
        std::printf(
            "  revisit %d: heap in use %+.2f MB against the first view; engine cache: %zu atlases, %zu "
            "meshes\n",
            visit, (heapInUse() - first) / (1 << 20), counts.atlases, counts.meshes);
    }
    state.counters["heap_growth_MB"] = (heapInUse() - first) / (1 << 20);
}
BENCHMARK(OverviewRevisit)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void OverviewRecalculateViews(benchmark::State& state) {
    OverviewScene scene;
    if (!scene.error.empty()) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    const Rect full = scene.harness.fullRect();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = Clock::now();
        // Runs at once: the benchmark's thread owns the rendering queue.
        scene.view->relayoutTo(full);
        times.push_back(msSince(start));
    }
    const bench::Summary s = bench::summarise(times);
    scene.describe("OverviewRecalculateViews");
    std::printf("  %zu strips laid out in parallel: median %.2f ms  p95 %.2f ms  worst %.2f ms\n",
                scene.view->strips.size(), s.median, s.p95, s.worst);
}
BENCHMARK(OverviewRecalculateViews)->Iterations(50)->Unit(benchmark::kMillisecond)->UseRealTime();

void OverviewEndLockDragStep(benchmark::State& state) {
    OverviewScene scene;
    if (!scene.error.empty()) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    auto& view = *scene.view;
    // Zoomed in so that a measure end lies well inside the view, the song scrolled to its middle.
    view.timeZoom->value = 100;
    view.invalidate();
    scene.harness.frame(view);
    view.horizontalScrollbar->position = view.horizontalScrollbar->maximum.get() / 2;
    scene.harness.frame(view);
    scene.harness.frame(view);
    std::shared_ptr<Draggable> handle;
    for (const auto& h : view.strips[0]->endLockHandles)
        if (h && h->getNode()->isVisibleInTree() && std::abs(testing::worldPosition(h->getNode()).x) < 300) {
            handle = h;
            break;
        }
    if (!handle) {
        state.SkipWithError("no end-lock handle in view");
        return;
    }
    const auto c = testing::worldPosition(handle->getNode());
    const int half = static_cast<int>(scene.harness.fullRect().width()) / 2;
    const int x0 = static_cast<int>(c.x) + half, y0 = static_cast<int>(c.y);
    scene.harness.leftDown(scene.view, x0, y0);
    scene.harness.frame(view);
    std::vector<double> edits, frames;
    int step = 0;
    for (auto _ : state) {
        ++step;
        const int x = x0 + (step % 2 == 0 ? 0 : 3);
        const auto start = Clock::now();
        view.onMouseMove(x, y0, {});
        edits.push_back(msSince(start));
        const auto frameStart = Clock::now();
        scene.harness.frame(view);
        frames.push_back(msSince(frameStart));
    }
    view.onMouseLeftUp(x0, y0, {});
    const bench::Summary e = bench::summarise(edits), f = bench::summarise(frames);
    scene.describe("OverviewEndLockDragStep");
    std::printf("  edit (move): median %.3f ms  p95 %.3f ms  worst %.3f ms\n", e.median, e.p95, e.worst);
    std::printf("  frame after: median %.2f ms  p95 %.2f ms  worst %.2f ms\n", f.median, f.p95, f.worst);
}
BENCHMARK(OverviewEndLockDragStep)->Iterations(100)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace marqo
