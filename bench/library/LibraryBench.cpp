// The library with 1,000 ".svd" files that have covers, written by the project's writer: the first
// update, the time until the last cover is set, a second update with every file known, the peak
// resident size, and the relayout of 1,000 document buttons (with and without a search text).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "foundation/base/Log.h"
#include "library/DocLibraryButton.h"
#include "library/LibraryDatabase.h"
#include "library/LibraryView.h"
#include "tests/library/LibraryTestSupport.h"
#include "tests/support/app/TestApplication.h"
#include "views/KeyCombo.h"

namespace {

using namespace marqo;
using namespace marqo::librarytest;

constexpr int kDocuments = 1000;

// The folder of 1,000 documents, written once.
const TempDir& library() {
    static TempDir dir = [] {
        setLogSink([](std::string_view) {});
        TempDir made;
        SvdWriter writer;
        const auto cover = solidPng(200, 200, 40, 40);
        for (int i = 0; i < kDocuments; ++i)
            writer.write(made / ("lib/" + std::to_string(i % 10) + "/doc" + std::to_string(i) + ".svd"),
                         "Song " + std::to_string(i), "Band", cover);
        return made;
    }();
    return dir;
}

std::shared_ptr<AppContext> freshContext(const TempDir& user) {
    std::ofstream(user / "config.json") << R"({"LibraryFolder": ")" + (library() / "lib").string() + R"("})";
    return makeContext(user.path());
}

// A fresh user folder with a context over the library, and an empty database.
struct Fresh {
    TempDir user;
    std::shared_ptr<AppContext> ctx = freshContext(user);
    LibraryDatabase db;
};

size_t covered(LibraryDatabase& db) {
    size_t n = 0;
    db.forEachEntry([&n](const auto& e) { n += e->getCover() != nullptr; });
    return n;
}

void reportPeak(benchmark::State& state) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peakRssMiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_FirstUpdateLists1000(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<Fresh>();
        state.ResumeTiming();
        fresh->db.update(fresh->ctx);
        state.PauseTiming();
        state.counters["entries"] = fresh->db.getVersion();
        fresh.reset();
        state.ResumeTiming();
    }
    reportPeak(state);
}
BENCHMARK(BM_FirstUpdateLists1000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FirstUpdateUntilLastCover(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<Fresh>();
        state.ResumeTiming();
        fresh->db.update(fresh->ctx);
        while (covered(fresh->db) < kDocuments) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    reportPeak(state);
}
BENCHMARK(BM_FirstUpdateUntilLastCover)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_SecondUpdateAllKnown(benchmark::State& state) {
    Fresh fresh;
    fresh.db.update(fresh.ctx);
    for (auto _ : state) fresh.db.update(fresh.ctx);
    reportPeak(state);
}
BENCHMARK(BM_SecondUpdateAllKnown)->Unit(benchmark::kMillisecond)->Iterations(3);

// The relayout of 1,000 document buttons, with a search text typed when `state.range(0)` is 1
// (every button is searched at every frame then).
void BM_Relayout1000Buttons(benchmark::State& state) {
    setLogSink([](std::string_view) {});
    marqo::testing::TestApplication app;
    auto view = app.getLibraryView();
    app.pumpOnce();
    view->relayoutTo(Rect{0, 0, 1920, 1080});
    for (int i = 0; i < kDocuments; ++i) {
        auto entry = LibraryDatabaseEntry::create(
            app.context, "00000000-0000-4000-8000-" + std::to_string(100000000000 + i));
        entry->setTitle("Song " + std::to_string(i));
        entry->setArtist("Band");
        entry->setTimestamp(i % 37);
        view->getDatabase()->addEntry(entry);
    }
    view->update();
    if (state.range(0) == 1) {
        for (const int code : {'9', '9'}) {
            KeyCombo key;
            key.key = code;
            view->onKey(key);
        }
        view->update();
    }
    for (auto _ : state) view->relayoutDocButtons();
    size_t shown = 0;
    for (const auto& button : view->getDocButtons()) shown += !button->isHidden();
    state.counters["buttons"] = static_cast<double>(view->getDocButtons().size());
    state.counters["shown"] = static_cast<double>(shown);
}
BENCHMARK(BM_Relayout1000Buttons)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
