// The 2D and 2.5D views playing a whole real song at 1920 x 1080 on the headless (software)
// context, with the shipped assets: the largest file of the corpus folder and its guitar track
// with the most notes. The harness clock moves 16.7 ms per frame (17, 17, 16, ...); every frame
// is what the rendering loop does (queue, render, glFinish).
//
// Per view it prints the frame times (median, 95th percentile, worst; the first frame apart, as
// it builds the programs and atlases), their split into update, collect and sort, and draw and
// finish, the scene nodes drawn per frame, and the first frame after a zoom step. Collect and sort
// is timed on a second batcher collecting the same scene just before the draw, and taken off the
// draw's time to give draw and finish.
//
// Run from the build folder: bench/views/bench_views [--benchmark_filter=Marqo2d]
// The corpus folder is SV_TESTDATA_DIR. With SV_FRAMES_DIR set, the frame at rest and frames while
// playing (every 20 seconds of song) are written there as PNG files to look at.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <GL/glew.h>

#include "bench/views/PlayedFrames.h"
#include "document/model/Event.h"
#include "document/model/Measure.h"
#include "document/model/Track.h"
#include "engine/core/Cache.h"
#include "engine/scene/RenderingBatcher.h"
#include "import/tab/TabImporter.h"
#include "tests/views/CorpusSong.h"
#include "tests/views/FrameHarness.h"
#include "tests/views/StripViewFixture.h"

namespace marqo {
namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::msSince;

// A guitar track: six or seven strings, and not named for drums or percussion (the document keeps
// no percussion flag, and the importer gives drum tracks strings too). The one with the most notes.
int32_t busiestGuitarTrack(const Document& document, size_t& notes) {
    return bench::busiestTrack(
        document,
        [](const Track& track) {
            if (track.tuning.size() < 6 || track.tuning.size() > 7) return false;
            std::string name = track.name;
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            return name.find("drum") == std::string::npos && name.find("percussion") == std::string::npos;
        },
        notes);
}

template <typename View>
void PlaySong(benchmark::State& state) {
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
    size_t notes = 0;
    const int32_t trackIndex = busiestGuitarTrack(*document, notes);
    testing::StripViewControllers controllers(harness.clock);
    controllers.selectedTrack->trackIndex = trackIndex;
    auto view = controllers.make<View>(harness.context, document);
    harness.show(view);

    const int64_t endMs =
        document->tracks[static_cast<size_t>(trackIndex)]->measures.back()->header->getEndMs();
    bench::PlayedFrames played;
    double firstFrame = 0, zoomFrame = 0;

    const char* framesDir = std::getenv("SV_FRAMES_DIR");
    const auto savePng = [&](const std::string& what) {
        if (!framesDir) return;
        const fs::path file = fs::path(framesDir) / (std::string(view->kind.viewName) + "-" + what + ".png");
        if (!harness.savePng(file)) std::fprintf(stderr, "cannot write %s\n", file.c_str());
    };

    for (auto _ : state) {
        controllers.current->update(20000, 100, false);
        harness.frame(*view);
        harness.frame(*view);
        savePng("rest-20s");
        controllers.current->update(0, 100, true);
        const auto cold = Clock::now();
        harness.frame(*view);
        firstFrame = msSince(cold);
        played.play(
            harness, *view, *controllers.current, endMs,
            {4, [&] { return view->projectionView(); }, [&] { return view->viewMatrix(); }},
            [&](int64_t frame) {
                if (frame % 1200 == 0)
                    savePng("playing-" + std::to_string(controllers.current->position() / 1000) + "s");
            });
        // One zoom step, as Ctrl with the wheel gives it, then the next frame.
        MouseModifiers ctrl;
        ctrl.control = true;
        harness.wheel(view, 120, 960, 540, ctrl);
        harness.clock->advance(17);
        const auto zoomStart = Clock::now();
        harness.frame(*view);
        zoomFrame = msSince(zoomStart);
    }
    char heading[256];
    std::snprintf(heading, sizeof heading, "%s: %s, track %d (%zu notes), %zu frames at 1920x1080, %u cores",
                  view->kind.viewName, song.filename().c_str(), trackIndex, notes, played.frames.size(),
                  std::thread::hardware_concurrency());
    played.print(state, heading, firstFrame);
    std::printf("  first frame after a zoom step %.2f ms\n", zoomFrame);
    view.reset();
}

BENCHMARK_TEMPLATE(PlaySong, Marqo2dView)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(PlaySong, Marqo25dView)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace marqo

BENCHMARK_MAIN();
