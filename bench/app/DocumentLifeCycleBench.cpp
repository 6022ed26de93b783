// The document life cycle of the application with the shipped assets, as the user waits for it:
// - ImportTab: from `openDocumentFromTab` of a corpus file to the end of the set-up step on the
//   UI thread (the document added, its four views made, the overview shown) and to the end of
//   the post-processing (its last change notice). Two files: the largest corpus file in bytes and
//   the song with the most measures x tracks (from the corpus's reference summary).
// - OpenSvd: the same from `openDocument` of a ".svd" holding the busiest song and a 4-minute
//   stereo MP3 backing track (the load decodes it on a worker).
// The benchmark thread is the UI thread and pumps queue 0 only; the rendering queue (the views'
// scene steps) is emptied between iterations, untimed, as the rendering thread would do it
// meanwhile. Each iteration closes the previous document first, as opening another one does.
// Times are wall-clock milliseconds ("setup_ms", "postprocess_ms"; the iteration time is the
// post-processing end).
//
// Run from the build folder: bench/app/bench_app --benchmark_filter=LifeCycle
// The corpus folder is SV_TESTDATA_DIR.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/core/DocumentWrapper.h"
#include "audio/AudioLoader.h"
#include "audio/DocChangeController.h"
#include "document/model/Document.h"
#include "document/model/PcmTrack.h"
#include "document/storage/DocumentWriter.h"
#include "foundation/base/Log.h"
#include "import/tab/TabImporter.h"
#include "tests/support/CorpusSongs.h"
#include "tests/support/app/TestApplication.h"

namespace marqo {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing::TestApplication;

const fs::path kCorpus = fs::path(SV_TESTDATA_DIR) / "gp";

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// 4 minutes of MP3: the half-second stereo tone of the audio fixtures (no tag, no Info frame)
// repeated 480 times; MP3 frames stand one after the other, so the repeats are one stream.
std::vector<uint8_t> fourMinuteMp3() {
    std::ifstream in(SV_SOURCE_DIR "/tests/audio/fixtures/tone_stereo_44k_noinfo.mp3", std::ios::binary);
    const std::vector<uint8_t> tone{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<uint8_t> out;
    out.reserve(tone.size() * 480);
    for (int i = 0; i < 480; ++i) out.insert(out.end(), tone.begin(), tone.end());
    return out;
}

struct Timings {
    double setupMs = 0;
    double postprocessMs = 0;
};

// Starts `open` and pumps queue 0 until a new document is set up and its post-processing has
// sent its notices (positions, stroke repeats and one per track).
template <typename Open>
Timings openAndWait(TestApplication& app, Open&& open) {
    nimbtask::Scheduler& scheduler = app.context->scheduler;
    const std::shared_ptr<DocumentWrapper> previous = app.hasDocument() ? app.getDocument() : nullptr;
    Timings timings;
    const Clock::time_point start = Clock::now();
    open();
    while (!app.hasDocument() || app.getDocument() == previous) {
        scheduler.pump(0);
        std::this_thread::yield();
    }
    timings.setupMs = msSince(start);
    const std::shared_ptr<DocumentWrapper> wrapper = app.getDocument();
    const auto notices = static_cast<int32_t>(2 + wrapper->document->tracks.size());
    while (wrapper->docChange->changeCount.load() < notices) {
        scheduler.pump(0);
        std::this_thread::yield();
    }
    timings.postprocessMs = msSince(start);
    return timings;
}

// Empties the rendering queue the views' scene steps went to.
void drainRenderingQueue(TestApplication& app) {
    for (int i = 0; i < 200; ++i) app.context->scheduler.pump(1);
}

// Times `open` once per iteration after one untimed run (which makes the library view and
// warms the caches), then reports the mean set-up and post-processing times.
template <typename Open>
void measure(benchmark::State& state, TestApplication& app, Open&& open) {
    openAndWait(app, open);
    drainRenderingQueue(app);
    Timings total;
    int64_t runs = 0;
    for (auto _ : state) {
        const Timings t = openAndWait(app, open);
        state.SetIterationTime(t.postprocessMs / 1000);
        total.setupMs += t.setupMs;
        total.postprocessMs += t.postprocessMs;
        ++runs;
        state.PauseTiming();
        drainRenderingQueue(app);
        state.ResumeTiming();
    }
    state.counters["setup_ms"] = total.setupMs / static_cast<double>(runs);
    state.counters["postprocess_ms"] = total.postprocessMs / static_cast<double>(runs);
}

void runImport(benchmark::State& state, const fs::path& file) {
    if (file.empty()) {
        state.SkipWithError("corpus folder missing");
        return;
    }
    setLogSink([](std::string_view) {});
    TestApplication app;
    measure(state, app, [&] { app.openDocumentFromTab(file); });
    state.SetLabel(file.filename().string());
    setLogSink({});
}

void BM_LifeCycleImportTabLargestFile(benchmark::State& state) {
    runImport(state, testing::largestCorpusFile());
}
BENCHMARK(BM_LifeCycleImportTabLargestFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LifeCycleImportTabBusiestSong(benchmark::State& state) {
    runImport(state, testing::busiestCorpusSong());
}
BENCHMARK(BM_LifeCycleImportTabBusiestSong)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LifeCycleOpenSvdWith4MinuteMp3(benchmark::State& state) {
    const fs::path song = testing::busiestCorpusSong();
    if (song.empty()) {
        state.SkipWithError("corpus folder missing");
        return;
    }
    setLogSink([](std::string_view) {});
    TestApplication app;
    // The document written once: the busiest song with the backing track.
    const fs::path file = app.folder / "bench.svd";
    {
        std::shared_ptr<Document> document = TabImporter().importFromFile(song);
        std::shared_ptr<PcmTrack> track =
            AudioLoader::loadFromMemory(FileTypeRecognizer::FileType::Mp3, fourMinuteMp3());
        if (!document || !track || track->getEndMs() < 239000) {
            state.SkipWithError("could not make the document");
            setLogSink({});
            return;
        }
        document->setPcmTrack(track);
        saveDocument(*document, app.context->config, file);
    }
    measure(state, app, [&] { app.openDocument(file); });
    state.SetLabel(song.filename().string() + " + 4-minute MP3, " +
                   std::to_string(fs::file_size(file) / 1024) + " KiB");
    setLogSink({});
}
BENCHMARK(BM_LifeCycleOpenSvdWith4MinuteMp3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace marqo

// BENCHMARK_MAIN lives in CommandsBench.cpp.
