// What a drag costs the rendering thread: an end lock or the tablature offset dragged across a
// 2,000-measure, 8-track document, one edit per mouse move inside one outer transaction (the
// records merge), and the undo and redo of the step such a drag leaves.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "document/edit/EditOperations.h"
#include "document/model/Document.h"
#include "foundation/base/Log.h"

namespace {

using namespace marqo;

constexpr int kMeasures = 2000;
constexpr int kTracks = 8;
constexpr int64_t kMeasureMs = 2000;
constexpr int kMoves = 100;

std::shared_ptr<Document> makeSong() {
    auto doc = Document::create();
    for (int i = 0; i < kTracks; ++i) doc->addTrack();
    for (int i = 0; i < kMeasures; ++i) {
        const uint64_t index = doc->addMeasureHeader();
        doc->measureHeaders[index]->lenMs = kMeasureMs;
    }
    doc->prepareForSharing();
    return doc;
}

// One drag of header `locked`'s end lock: kMoves moves of one measure each (every length
// changes on every move), then the button comes up.
void dragEndLock(const std::shared_ptr<UndoRedo>& history, const std::shared_ptr<Document>& doc,
                 size_t locked) {
    const auto measure = doc->tracks[0]->measures[locked];
    const long long start = measure->header->getEndMs();
    history->beginTransaction();
    for (int move = 1; move <= kMoves; ++move)
        SetMeasureEndLock::set(history, measure, start + move * kMeasureMs);
    history->endTransaction(doc);
}

// range(0): the locked header (1999 rescales every measure; 999 half of them and moves the rest).
void BM_DragEndLock(benchmark::State& state) {
    setLogSink([](std::string_view) {});
    const auto locked = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = makeSong();
        auto history = UndoRedo::create();
        state.ResumeTiming();
        dragEndLock(history, doc, locked);
    }
    state.counters["moves"] = benchmark::Counter(static_cast<double>(state.iterations()) * kMoves,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    setLogSink({});
}
BENCHMARK(BM_DragEndLock)->Arg(kMeasures - 1)->Arg(kMeasures / 2 - 1)->Unit(benchmark::kMillisecond);

// A drag of the last lock out by kMoves / 2 measures and back to where it began: on the last
// move every length returns to its old value and every record is dropped.
void BM_DragEndLockOutAndBack(benchmark::State& state) {
    setLogSink([](std::string_view) {});
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = makeSong();
        auto history = UndoRedo::create();
        const auto measure = doc->tracks[0]->measures[kMeasures - 1];
        SetMeasureEndLock::set(history, measure, measure->header->getEndMs());
        const long long start = measure->header->endLockMs;
        state.ResumeTiming();
        history->beginTransaction();
        for (int move = 1; move <= kMoves; ++move) {
            const int out = move <= kMoves / 2 ? move : kMoves - move;
            SetMeasureEndLock::set(history, measure, start + out * kMeasureMs);
        }
        history->endTransaction(doc);
        if (doc->version != 1) state.SkipWithError("the drag back left a step");
    }
    state.counters["moves"] = benchmark::Counter(static_cast<double>(state.iterations()) * kMoves,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    setLogSink({});
}
BENCHMARK(BM_DragEndLockOutAndBack)->Unit(benchmark::kMillisecond);

// The tablature offset dragged with a lock on every 100th measure: the first segment rescales
// on every move, the others already fit.
void BM_DragTabOffsetWithLocks(benchmark::State& state) {
    setLogSink([](std::string_view) {});
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = makeSong();
        for (size_t i = 99; i < doc->measureHeaders.size(); i += 100) {
            doc->measureHeaders[i]->endLockMs = doc->measureHeaders[i]->getEndMs();
        }
        auto history = UndoRedo::create();
        state.ResumeTiming();
        history->beginTransaction();
        for (int move = 1; move <= kMoves; ++move)
            AdjustTabTrackOffset::byDragging(history, doc, move * 100LL);
        history->endTransaction(doc);
    }
    state.counters["moves"] = benchmark::Counter(static_cast<double>(state.iterations()) * kMoves,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    setLogSink({});
}
BENCHMARK(BM_DragTabOffsetWithLocks)->Unit(benchmark::kMillisecond);

// Undo and redo of the step a drag of the last lock leaves (2,000 lengths, the lock, the version).
void BM_UndoRedoDragStep(benchmark::State& state) {
    setLogSink([](std::string_view) {});
    auto doc = makeSong();
    auto history = UndoRedo::create();
    dragEndLock(history, doc, kMeasures - 1);
    for (auto _ : state) {
        history->undo(doc);
        history->redo(doc);
    }
    setLogSink({});
}
BENCHMARK(BM_UndoRedoDragStep)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
