// Per-frame queries of the document model on a generated song of 2,000 measures and 8 tracks:
// the times of headers and events, the measure under the playback position and the fret
// position of events, as the views ask for them every frame.
//
// Run: build/test/bench/document/bench_document_model

#include <benchmark/benchmark.h>

#include <random>

#include "document/model/Document.h"

namespace marqo {
namespace {

constexpr int kMeasures = 2000;
constexpr int kTracks = 8;
constexpr int kEventsPerMeasure = 8;  // eighth notes in 4/4
constexpr int32_t kEighth = 32768;

std::shared_ptr<Event> appendEvent(const std::shared_ptr<Measure>& measure, int32_t position,
                                   int32_t duration) {
    auto event = Event::create(position, duration);
    event->measure = measure;
    measure->events.push_back(event);
    return event;
}

void appendNote(const std::shared_ptr<Event>& event, int32_t string, int32_t fret) {
    auto note = Note::create(string, fret);
    event->addNote(note);
    note->event = event;
}

// 2,000 measures of 2,000 ms in 4/4; every track plays eighths of two-note chords, with a rest
// on every fifth stroke and a tie on every third; track 7 rests through its first 100 measures
// (the longest walk getMinFret takes).
std::shared_ptr<Document> makeSong() {
    auto doc = Document::create();
    for (int t = 0; t < kTracks; ++t) doc->addTrack()->tuning = {40, 45, 50, 55, 59, 64};
    for (int m = 0; m < kMeasures; ++m) doc->measureHeaders[doc->addMeasureHeader()]->lenMs = 2000;
    int stroke = 0;
    for (int t = 0; t < kTracks; ++t) {
        for (int m = 0; m < kMeasures; ++m) {
            const auto& measure = doc->tracks[t]->measures[m];
            for (int e = 0; e < kEventsPerMeasure; ++e, ++stroke) {
                auto event = appendEvent(measure, e * kEighth, kEighth);
                if (stroke % 5 == 0 || (t == 7 && m < 100)) continue;
                appendNote(event, 1, 3 + (m + t) % 9);
                appendNote(event, 2, 5 + (m + t) % 9);
                if (stroke % 3 == 0) event->notes[0]->linkTieToPrevious();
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

std::vector<std::shared_ptr<Event>> sampleEvents(size_t count) {
    std::vector<std::shared_ptr<Event>> events;
    std::mt19937 random(42);
    const auto& doc = song();
    for (size_t i = 0; i < count; ++i) {
        const auto& track = doc->tracks[random() % kTracks];
        const auto& measure = track->measures[random() % kMeasures];
        events.push_back(measure->events[random() % kEventsPerMeasure]);
    }
    return events;
}

void BM_HeaderGetBeginMs(benchmark::State& state) {
    const auto& headers = song()->measureHeaders;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(headers[i]->getBeginMs());
        i = (i + 1) % headers.size();
    }
}
BENCHMARK(BM_HeaderGetBeginMs);

void BM_EventGetEndMs(benchmark::State& state) {
    const auto events = sampleEvents(4096);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(events[i]->getEndMs());
        i = (i + 1) % events.size();
    }
}
BENCHMARK(BM_EventGetEndMs);

void BM_EventGetTiedEndMs(benchmark::State& state) {
    const auto events = sampleEvents(4096);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(events[i]->getTiedEndMs());
        i = (i + 1) % events.size();
    }
}
BENCHMARK(BM_EventGetTiedEndMs);

// The playback position at the given fraction of the song (a linear scan over the headers).
void BM_GetMeasureHeaderIndexAt(benchmark::State& state) {
    const auto& doc = song();
    const int64_t ms = doc->getDurationMs() * state.range(0) / 100;
    for (auto _ : state) benchmark::DoNotOptimize(doc->getMeasureHeaderIndexAt(ms));
}
BENCHMARK(BM_GetMeasureHeaderIndexAt)->Arg(0)->Arg(50)->Arg(100);

void BM_EventGetMinFret(benchmark::State& state) {
    const auto events = sampleEvents(4096);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(events[i]->getMinFret());
        i = (i + 1) % events.size();
    }
}
BENCHMARK(BM_EventGetMinFret);

// The worst case: the last rest of a run of 800 rests at the start of a track walks back to the
// track's start and then looks ahead.
void BM_EventGetMinFretAfterLongRest(benchmark::State& state) {
    const auto& event = song()->tracks[7]->measures[99]->events.back();
    for (auto _ : state) benchmark::DoNotOptimize(event->getMinFret());
}
BENCHMARK(BM_EventGetMinFretAfterLongRest);

// What a view asks in one frame: the measure under the position, then begin, end, tied end and
// fret position of every event of 4 measures in all 8 tracks (256 events).
void BM_OneFrameOfQueries(benchmark::State& state) {
    const auto& doc = song();
    const int64_t position = doc->getDurationMs() / 2;
    for (auto _ : state) {
        const int64_t first = doc->getMeasureHeaderIndexAt(position);
        int64_t sum = 0;
        for (const auto& track : doc->tracks) {
            for (int64_t m = first; m < first + 4; ++m) {
                track->measures[static_cast<size_t>(m)]->forEachEvent([&](const std::shared_ptr<Event>& e) {
                    sum += e->getBeginMs() + e->getEndMs() + e->getTiedEndMs() + e->getMinFret();
                });
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_OneFrameOfQueries);

// An edit of the first measure's length recomputes all 2,000 begins.
void BM_SetLenMsOfFirstMeasure(benchmark::State& state) {
    const auto& header = song()->measureHeaders.front();
    int64_t len = 2000;
    for (auto _ : state) {
        len = len == 2000 ? 2001 : 2000;
        header->setLenMs(len);
    }
    header->setLenMs(2000);
}
BENCHMARK(BM_SetLenMsOfFirstMeasure);

// Preparing a song whose one note is tied on through every stroke (a file may hold such a
// chain as long as the song): the tie caches of every stroke must not each walk the chain.
void BM_PrepareForSharingOfATieChain(benchmark::State& state) {
    const auto measures = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = Document::create();
        doc->addTrack()->tuning = {40, 45, 50, 55, 59, 64};
        for (int m = 0; m < measures; ++m) doc->measureHeaders[doc->addMeasureHeader()]->lenMs = 2000;
        for (int m = 0; m < measures; ++m) {
            for (int e = 0; e < kEventsPerMeasure; ++e) {
                auto event = appendEvent(doc->tracks[0]->measures[m], e * kEighth, kEighth);
                appendNote(event, 1, 3);
                if (m > 0 || e > 0) event->notes[0]->linkTieToPrevious();
            }
        }
        state.ResumeTiming();
        doc->prepareForSharing();
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * measures * kEventsPerMeasure);
}
BENCHMARK(BM_PrepareForSharingOfATieChain)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace marqo

BENCHMARK_MAIN();
