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
// many seconds of song (for settings too slow to play the whole song); SV_FRAME_SIZE=<w>x<h> draws
// frames of another size. With SV_FRAMES_DIR set, frames at rest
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

#include "bench/views/PlayedFrames.h"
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

void PlaySong3d(benchmark::State& state) {
    const fs::path song = bench::largestSong();
    if (song.empty()) {
        state.SkipWithError("no corpus folder");
        return;
    }
    testing::FrameHarness::Options options;
    options.width = 1920;
    options.height = 1080;
    // For finding where the time goes: a smaller frame shows what filling pixels costs.
    if (const char* size = std::getenv("SV_FRAME_SIZE"))
        std::sscanf(size, "%dx%d", &options.width, &options.height);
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
    bench::PlayedFrames played;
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
        played.play(harness, *view, *controllers.current, endMs,
                    {10, [&] { return view->projectionMatrix() * view->viewMatrix(); },
                     [&] { return view->viewMatrix(); }},
                    [&](int64_t frame) {
                        const int64_t at = controllers.current->position();
                        if (frame % 1200 == 0) savePng("playing-" + std::to_string(at / 1000) + "s");
                        if (frame >= 3593 && frame <= 3593 + 150 && (frame - 3593) % 30 == 0)
                            savePng("glide-" + std::to_string(at) + "ms");
                    });
        errorLines = harness.errorLines().size() - errorsBefore;
    }
    char heading[320];
    std::snprintf(heading, sizeof heading,
                  "marqo3d: %s, track %d \"%s\" (%zu notes), %zu frames at %dx%d, %u cores, pps %.0f, "
                  "render distance %.0f",
                  song.filename().c_str(), trackIndex,
                  document->tracks[static_cast<size_t>(trackIndex)]->name.c_str(), notes,
                  played.frames.size(), options.width, options.height, std::thread::hardware_concurrency(),
                  view->timeZoom->value,
                  harness.context->config.getCachedFloat(ConfigFloatKey::Marqo3dViewRenderDistance));
    played.print(state, heading, firstFrame);
    std::printf("  first frame after a relayout %.2f ms; error lines while playing: %zu\n", relayoutFrame,
                errorLines);
    for (const std::string& line : harness.errorLines()) std::printf("  %s\n", line.c_str());
    view.reset();
}

BENCHMARK(PlaySong3d)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace marqo
