// The 3D view playing a whole real song at 1920 x 1080 on the headless (software) context, with
// the shipped assets: the largest file of the corpus folder, post-processed, and its busiest track
// whose frets all lie on the neck (drum tracks carry drum numbers in their frets). The harness
// clock moves 16.7 ms per frame (17, 17, 16, ...); every frame is what the rendering loop does
// (queue, render, glFinish).
//
// It prints the frame times (median, 95th percentile, worst), their split into update, collect and
// sort, and draw and finish, the scene nodes drawn per frame, the first frame of all (programs,
// atlases and meshes made) and the first frame after a relayout (every measure view new). Collect
// and sort is timed on a second batcher collecting the same scene just before the draw, and taken
// off the draw's time to give draw and finish. Error lines logged while playing are counted.
//
// Run from the build folder: bench/views/bench_views --benchmark_filter=Marqo3d
// The corpus folder is SV_TESTDATA_DIR. SV_PLAY_SECONDS, when set, stops the playing after that
// many seconds of song (for settings too slow to play the whole song). With SV_FRAMES_DIR set, frames at rest
// and while playing (every 20 seconds of song, and a run of frames half a second apart from 60 s on, to see
// the camera glide) are written there as PNG files to look at.

#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Cache.h"
#include "engine/scene/RenderingBatcher.h"
#include "import/tab/TabImporter.h"
#include "tests/views/CorpusSong.h"
#include "tests/views/FrameHarness.h"
#include "tests/views/StripViewFixture.h"
#include "views/Marqo3dView.h"

namespace marqo {
namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::msSince;
using bench::summarise;
using bench::Summary;

void PlaySong3d(benchmark::State& state) {
    const fs::path song = bench::largestSong();
    if (song.empty()) {
        state.SkipWithError("no corpus folder");
        return;
    }
    testing::FrameHarness::Options options;
    options.width = 1920;
    options.height = 1080;
    testing::FrameHarness harness(options);
    if (!harness.ready()) {
        state.SkipWithError(("no headless GL context: " + harness.whyNot).c_str());
        return;
    }
    auto document = TabImporter().importFromFile(song);
    bench::postProcess(document, harness.context->assets);
    const int64_t numFrets = harness.context->config.get("marqo3dView/numFrets").asInt();
    size_t notes = 0;
    const int32_t trackIndex = bench::busiestTrack(
        *document, [numFrets](const Track& track) { return bench::fretsOnTheNeck(track, numFrets); }, notes);
    testing::StripViewControllers controllers(harness.clock);
    controllers.selectedTrack->trackIndex = trackIndex;
    auto view = controllers.make<Marqo3dView>(harness.context, document);
    harness.show(view);

    int64_t endMs = document->tracks[static_cast<size_t>(trackIndex)]->measures.back()->header->getEndMs();
    if (const char* seconds = std::getenv("SV_PLAY_SECONDS"))
        endMs = std::min<int64_t>(endMs, std::atoll(seconds) * 1000);
    auto probe = brisel::RenderingBatcher::create();
    auto probeState = brisel::RenderingState::create();
    std::vector<double> frames, updates, collects, draws, nodes;
    double firstFrame = 0, relayoutFrame = 0;
    size_t errorLines = 0;

    const char* framesDir = std::getenv("SV_FRAMES_DIR");
    const auto savePng = [&](const std::string& what) {
        if (!framesDir) return;
        const fs::path file = fs::path(framesDir) / ("marqo3d-" + what + ".png");
        if (!harness.savePng(file)) std::fprintf(stderr, "cannot write %s\n", file.c_str());
    };

    for (auto _ : state) {
        controllers.current->update(20000, 100, false);
        const auto cold = Clock::now();
        harness.frame(*view);
        firstFrame = msSince(cold);
        for (int i = 0; i < 30; ++i) {
            harness.clock->advance(17);
            harness.frame(*view);
        }
        savePng("rest-20s");
        // Every measure view new: the next frame builds what the window holds.
        harness.show(view);
        harness.clock->advance(17);
        const auto relayout = Clock::now();
        harness.frame(*view);
        relayoutFrame = msSince(relayout);

        controllers.current->update(0, 100, true);
        harness.frame(*view);
        const size_t errorsBefore = harness.errorLines().size();
        int64_t frame = 0;
        int64_t clockMs = 0;
        while (controllers.current->position() < endMs) {
            ++frame;
            const auto target = static_cast<int64_t>(std::llround(static_cast<double>(frame) * 16.7));
            harness.clock->advance(target - clockMs);
            clockMs = target;
            // The rendering loop's frame, taken apart.
            const auto start = Clock::now();
            harness.context->scheduler.pump(1);
            brisel::Cache::instance()->releaseQueuedGlResources();
            view->stats->beginFrame();
            view->animator->update(16.7);
            const auto updateStart = Clock::now();
            view->update();
            const double update = msSince(updateStart);
            const auto collectStart = Clock::now();
            probeState->sortMode = 10;
            probeState->view = view->viewMatrix();
            probeState->projection = view->projectionMatrix() * probeState->view;
            probe->clear();
            view->sceneRoot->collect(*probe);
            probe->prepare(probeState);
            const double collect = msSince(collectStart);
            const auto drawStart = Clock::now();
            view->draw();
            glFinish();
            const double draw = msSince(drawStart);
            view->stats->endFrame();
            const double total = msSince(start) - collect;
            frames.push_back(total);
            updates.push_back(update);
            collects.push_back(collect);
            draws.push_back(draw - collect);
            nodes.push_back(static_cast<double>(probe->opaque.size() + probe->transparent.size()));
            const int64_t at = controllers.current->position();
            if (frame % 1200 == 0) savePng("playing-" + std::to_string(at / 1000) + "s");
            if (frame >= 3593 && frame <= 3593 + 150 && (frame - 3593) % 30 == 0)
                savePng("glide-" + std::to_string(at) + "ms");
        }
        errorLines = harness.errorLines().size() - errorsBefore;
    }
    const Summary f = summarise(frames), u = summarise(updates), c = summarise(collects),
                  d = summarise(draws), n = summarise(nodes);
    std::printf(
        "marqo3d: %s, track %d \"%s\" (%zu notes), %zu frames at 1920x1080, %u cores, pps %.0f, "
        "render distance %.0f\n"
        "  frame (ms)          median %6.2f  p95 %6.2f  worst %7.2f   first frame %7.2f\n"
        "  update              median %6.2f  p95 %6.2f  worst %7.2f\n"
        "  collect and sort    median %6.2f  p95 %6.2f  worst %7.2f\n"
        "  draw and finish     median %6.2f  p95 %6.2f  worst %7.2f\n"
        "  nodes drawn         median %6.0f  p95 %6.0f  most  %7.0f\n"
        "  first frame after a relayout %.2f ms; error lines while playing: %zu\n",
        song.filename().c_str(), trackIndex, document->tracks[static_cast<size_t>(trackIndex)]->name.c_str(),
        notes, frames.size(), std::thread::hardware_concurrency(), view->timeZoom->value,
        harness.context->config.getCachedFloat(ConfigFloatKey::Marqo3dViewRenderDistance), f.median, f.p95,
        f.worst, firstFrame, u.median, u.p95, u.worst, c.median, c.p95, c.worst, d.median, d.p95, d.worst,
        n.median, n.p95, n.worst, relayoutFrame, errorLines);
    for (const std::string& line : harness.errorLines()) std::printf("  %s\n", line.c_str());
    state.counters["frame_median_ms"] = f.median;
    state.counters["frame_p95_ms"] = f.p95;
    state.counters["frame_worst_ms"] = f.worst;
    state.counters["nodes_median"] = n.median;
    view.reset();
}

BENCHMARK(PlaySong3d)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace marqo
