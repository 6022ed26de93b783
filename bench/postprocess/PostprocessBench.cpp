// Post-processing of a generated 20-track song (400 measures, eight strokes each) with the
// shipped chord tables: the chord heuristic, one chord table, the chord names of every track
// (on one thread, and as the document life cycle runs them on the worker pool), the fret
// ranges and the stroke repeats.
//
// Run: build/test/bench/postprocess/bench_postprocess

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <latch>

#include "document/postprocess/ChordNamesPostprocesor.h"
#include "document/postprocess/MeasureMinMaxFretPostprocessor.h"
#include "document/postprocess/PostprocessPasses.h"
#include "document/postprocess/StrokeRepeatsPostprocessor.h"
#include "foundation/base/Log.h"
#include "foundation/task/Scheduler.h"

namespace marqo {
namespace {

constexpr int kTracks = 20;
constexpr int kMeasures = 400;
constexpr int kStrokesPerMeasure = 8;
constexpr int32_t kEighth = 32768;

// Open and barre shapes, shapes moved up the neck that only the notes name, power chords,
// single notes and a rest: the mix a rhythm part plays.
const std::vector<std::string> kShapes = {
    "x,3,2,0,1,0",
    "x,3,2,0,1,0",
    "3,2,0,0,0,3",
    "x,0,2,2,1,0",
    "x,0,2,2,1,0",
    "1,3,3,2,1,1",
    "x,5,7,7,6,5",
    "5,7,7,6,5,5",
    "x,x,0,2,3,2",
    "0,2,2,x,x,x",
    "3,5,5,x,x,x",
    "x,x,7,x,x,x",
    "",
    "x,2,4,4,3,2",
    "x,x,5,4,3,3",
    "0,2,2,1,0,0",
};

std::shared_ptr<brisel::AssetManager> shippedAssets() {
    return std::make_shared<brisel::AssetManager>(
        (std::filesystem::path(SV_SOURCE_DIR) / "assets").wstring());
}

// 17 standard-tuned guitars, two in drop D and one four-string bass.
std::shared_ptr<Document> makeSong() {
    auto doc = Document::create();
    for (int t = 0; t < kTracks; ++t) {
        auto track = doc->addTrack();
        if (t == 17 || t == 18) {
            track->tuning = {38, 45, 50, 55, 59, 64};
        } else if (t == 19) {
            track->tuning = {28, 33, 38, 43};
        } else {
            track->tuning = {40, 45, 50, 55, 59, 64};
        }
    }
    for (int m = 0; m < kMeasures; ++m) doc->measureHeaders[doc->addMeasureHeader()]->lenMs = 2000;
    for (int t = 0; t < kTracks; ++t) {
        const auto& track = doc->tracks[static_cast<size_t>(t)];
        const size_t strings = track->tuning.size();
        for (int m = 0; m < kMeasures; ++m) {
            const auto& measure = track->measures[static_cast<size_t>(m)];
            for (int s = 0; s < kStrokesPerMeasure; ++s) {
                auto event = Event::create(s * kEighth, kEighth);
                event->measure = measure;
                measure->events.push_back(event);
                // Each shape twice in a row (stroke repeats), changing every quarter.
                const std::string& shape = kShapes[static_cast<size_t>(m * 4 + s / 2 + t) % kShapes.size()];
                int32_t string = 0;
                size_t begin = 0;
                while (begin < shape.size() && static_cast<size_t>(string) < strings) {
                    size_t end = shape.find(',', begin);
                    if (end == std::string::npos) end = shape.size();
                    const std::string part = shape.substr(begin, end - begin);
                    if (part != "x") {
                        auto note = Note::create(string, std::stoi(part));
                        event->addNote(note);
                        note->event = event;
                    }
                    ++string;
                    begin = end + 1;
                }
            }
        }
    }
    doc->prepareForSharing();
    return doc;
}

const std::shared_ptr<Document>& song() {
    static const auto doc = makeSong();
    return doc;
}

void BM_ChordHeuristicLoad(benchmark::State& state) {
    auto assets = shippedAssets();
    for (auto _ : state) {
        ChordHeuristic heuristic;
        heuristic.load(*assets, "EADGBE");
        benchmark::DoNotOptimize(heuristic.chordsByNotes.size());
    }
}
BENCHMARK(BM_ChordHeuristicLoad)->Unit(benchmark::kMicrosecond);

// Reading and parsing one track's table: what every per-track chord pass pays before naming.
void BM_LoadTuningChords(benchmark::State& state) {
    auto assets = shippedAssets();
    const auto& track = song()->tracks[0];  // built before the timing starts
    for (auto _ : state) {
        ChordNamesPostprocesor processor(assets, track);
        benchmark::DoNotOptimize(processor.loadTuningChords());
    }
}
BENCHMARK(BM_LoadTuningChords)->Unit(benchmark::kMicrosecond);

// The chord names of all 20 tracks one after the other (CPU cost of the whole run): the
// heuristic once, then per track its events, with each table parsed once for the run (as the
// passes do) or once per track (arg 1).
void BM_ChordNamesSong(benchmark::State& state) {
    auto assets = shippedAssets();
    const bool tablePerTrack = state.range(0) != 0;
    const auto& doc = song();
    for (auto _ : state) {
        auto run = startChordNaming(assets);
        for (const auto& track : doc->tracks)
            ChordNamesPostprocesor(assets, track, tablePerTrack ? nullptr : run->tables)
                .process(*run->heuristic);
    }
    state.counters["events"] = kTracks * kMeasures * kStrokesPerMeasure;
}
BENCHMARK(BM_ChordNamesSong)->ArgName("tablePerTrack")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MeasureMinMaxFrets(benchmark::State& state) {
    const auto& doc = song();
    for (auto _ : state) MeasureMinMaxFretPostprocessor().calculate(doc);
}
BENCHMARK(BM_MeasureMinMaxFrets)->Unit(benchmark::kMillisecond);

void BM_StrokeRepeats(benchmark::State& state) {
    const auto& doc = song();
    for (auto _ : state) StrokeRepeatsPostprocessor().calculate(doc);
}
BENCHMARK(BM_StrokeRepeats)->Unit(benchmark::kMillisecond);

// A two-note chord tied on through every stroke of the song (a file may hold such a chain as long
// as the song): telling whether a stroke repeats must not walk the chain back at every stroke.
void BM_StrokeRepeatsOfATieChain(benchmark::State& state) {
    const auto measures = static_cast<int>(state.range(0));
    auto doc = Document::create();
    doc->addTrack()->tuning = {40, 45, 50, 55, 59, 64};
    for (int m = 0; m < measures; ++m) doc->measureHeaders[doc->addMeasureHeader()]->lenMs = 2000;
    for (int m = 0; m < measures; ++m) {
        const auto& measure = doc->tracks[0]->measures[static_cast<size_t>(m)];
        for (int s = 0; s < kStrokesPerMeasure; ++s) {
            auto event = Event::create(s * kEighth, kEighth);
            event->measure = measure;
            measure->events.push_back(event);
            for (int32_t string : {1, 2}) {
                auto note = Note::create(string, 3 + string);
                event->addNote(note);
                note->event = event;
                if (m > 0 || s > 0) note->linkTieToPrevious();
            }
        }
    }
    doc->prepareForSharing();
    for (auto _ : state) StrokeRepeatsPostprocessor().calculate(doc);
    state.SetItemsProcessed(state.iterations() * measures * kStrokesPerMeasure);
}
BENCHMARK(BM_StrokeRepeatsOfATieChain)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

// The whole post-processing as the document life cycle posts it: three priority-2 tasks on the
// worker pool, the chord task posting one more per track; timed until the last notification.
void BM_PostprocessSongOnPool(benchmark::State& state) {
    auto assets = shippedAssets();
    const auto& doc = song();
    nimbtask::Scheduler scheduler(static_cast<int>(state.range(0)));
    const std::function<void()> changed = [] {};
    for (auto _ : state) {
        std::latch finished(2 + kTracks);
        scheduler.post(
            [&] {
                runMeasureMinMaxFretPass(doc, changed);
                finished.count_down();
            },
            2);
        scheduler.post(
            [&] {
                std::shared_ptr<const ChordNamingRun> run = startChordNaming(assets);
                for (const auto& track : doc->tracks) {
                    scheduler.post(
                        [&, run, track] {
                            runChordNamesPass(*run, track, changed);
                            finished.count_down();
                        },
                        2);
                }
            },
            2);
        scheduler.post(
            [&] {
                runStrokeRepeatsPass(doc, changed);
                finished.count_down();
            },
            2);
        finished.wait();
    }
}
BENCHMARK(BM_PostprocessSongOnPool)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace marqo

int main(int argc, char** argv) {
    // Loading the heuristic logs its chord conflicts; they would bury the figures.
    marqo::setLogSink([](std::string_view) {});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
