// The 3D fretboard's scene work on the rendering thread, without GL:
//  - every chord view of the busiest track of the largest corpus file, built under its measures
//    (what the 3D view builds as the song comes into view);
//  - one 4,000-note tie with vibrato and tremolo picking: its note view built (the trail walks
//    the tie once per cross-section) and its trail consumed frame by frame.
//
// Run: build/test/bench/fretboard/bench_fretboard

#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/context/AppContext.h"
#include "audio/TimeZoomController.h"
#include "document/model/Document.h"
#include "engine/core/Animation.h"
#include "engine/scene/Node.h"
#include "foundation/base/Log.h"
#include "foundation/base/TextConversion.h"
#include "import/tab/TabImporter.h"
#include "views/ChordView3d.h"
#include "views/FretBoard.h"
#include "views/MeasureTimes.h"
#include "views/NoteView3d.h"

namespace marqo {
namespace {

namespace fs = std::filesystem;

struct Times : MeasureTimes {
    int64_t getBeginMs() const override { return 0; }
};

// A context over the shipped assets whose thread owns the rendering queue.
std::shared_ptr<AppContext> makeContext() {
    setLogSink([](std::string_view) {});
    auto assets =
        std::make_shared<brisel::AssetManager>(wideFromUtf8((fs::path(SV_SOURCE_DIR) / "assets").string()));
    auto context = std::make_shared<AppContext>(assets, fs::path());
    context->scheduler.pump(1);
    return context;
}

fs::path largestCorpusFile() {
    fs::path best;
    uintmax_t bestSize = 0;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(SV_TESTDATA_DIR) / "gp", ec)) {
        if (!entry.is_regular_file() || entry.path().extension() == ".jsonl") continue;
        if (entry.file_size() > bestSize) bestSize = entry.file_size(), best = entry.path();
    }
    return best;
}

void chordViewsOfTheBusiestTrack(benchmark::State& state) {
    const fs::path path = largestCorpusFile();
    if (path.empty()) {
        state.SkipWithError("no corpus files");
        return;
    }
    auto context = makeContext();
    auto doc = TabImporter().importFromFile(path);
    if (!doc || doc->tracks.empty()) {
        state.SkipWithError("not imported");
        return;
    }
    std::shared_ptr<Track> busiest;
    size_t most = 0;
    for (const auto& track : doc->tracks) {
        size_t events = 0;
        for (const auto& measure : track->measures) events += measure->events.size();
        if (events >= most) most = events, busiest = track;
    }
    auto root = brisel::Node::createRoot();
    auto zoom = TimeZoomController::create(10, 1, 100);
    FretBoard board(context, brisel::Animator::create());
    board.build(root, static_cast<int>(busiest->tuning.size()), zoom);
    auto times = std::make_shared<Times>();
    state.SetLabel(path.filename().string() + ", " + std::to_string(most) + " events");

    int64_t chords = 0;
    for (auto _ : state) {
        auto measures = brisel::Node::createChild(root, 0);
        std::vector<std::shared_ptr<ChordView3d>> views;
        for (const auto& measure : busiest->measures) {
            auto node = brisel::Node::createChild(measures, 0);
            for (const auto& event : measure->events) {
                if (!event->hasUntiedNote()) continue;
                views.push_back(std::make_shared<ChordView3d>(context, event, times));
                views.back()->build(node, board, zoom);
            }
        }
        chords = static_cast<int64_t>(views.size());
        views.clear();
        measures->removeFromParent();
    }
    state.counters["chords"] = static_cast<double>(chords);
    state.SetItemsProcessed(state.iterations() * chords);
}

// A 4,000-note tie of sixteenths (62.5 ms each) on fret 5 with vibrato and tremolo picking.
struct LongTie {
    LongTie() {
        doc = Document::create();
        doc->addTrack()->tuning = {40, 45, 50, 55, 59, 64};
        for (int m = 0; m < kNotes / 16; ++m) doc->measureHeaders[doc->addMeasureHeader()]->setLenMs(1000);
        std::shared_ptr<Note> previous;
        for (const auto& measure : doc->tracks[0]->measures) {
            for (int i = 0; i < 16; ++i) {
                auto event = Event::create(i * 16384, 16384);
                event->measure = measure;
                measure->events.push_back(event);
                auto note = Note::create(2, 5);
                event->addNote(note);
                note->event = event;
                note->vibrato = previous == nullptr;
                note->tremoloPicking = true;
                if (previous) note->linkTieToPrevious();
                if (!first) first = note;
                previous = note;
            }
        }
        doc->prepareForSharing();
    }
    static constexpr int kNotes = 4000;
    std::shared_ptr<Document> doc;
    std::shared_ptr<Note> first;
};

// The tie with a six-string board to build its note view on.
struct LongTieScene {
    LongTie tie;
    std::shared_ptr<AppContext> context = makeContext();
    std::shared_ptr<brisel::Node> root = brisel::Node::createRoot();
    std::shared_ptr<TimeZoomController> zoom = TimeZoomController::create(10, 1, 100);
    FretBoard board{context, brisel::Animator::create()};
    LongTieScene() { board.build(root, 6, zoom); }
    std::shared_ptr<NoteView3d> view(const std::shared_ptr<brisel::Node>& parent) {
        return NoteView3d::create(context, tie.first, true, parent, board, {5, 5}, {0, 24}, zoom);
    }
};

void longTieBuild(benchmark::State& state) {
    LongTieScene scene;
    for (auto _ : state) {
        auto parent = brisel::Node::createChild(scene.root, 0);
        auto view = scene.view(parent);
        benchmark::DoNotOptimize(view->sustainLength());
        parent->removeFromParent();
    }
}

void longTieConsumePerFrame(benchmark::State& state) {
    LongTieScene scene;
    auto view = scene.view(scene.root);
    float t = 0;
    for (auto _ : state) {
        view->consumeSustain(t);
        t += 1.0F / 60000;  // a frame of 60 fps in a 1,000-second note
        if (t > 1) t = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(chordViewsOfTheBusiestTrack)->Unit(benchmark::kMillisecond);
BENCHMARK(longTieBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(longTieConsumePerFrame)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace marqo

BENCHMARK_MAIN();
