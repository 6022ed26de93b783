// Imports the largest corpus file of each Guitar Pro format from memory: the reader and the
// conversion into a document, repeats written out. Run by hand from the build folder:
//   build/test/bench/import/bench_import

#include "document/model/Event.h"
#include "document/model/Measure.h"
#include "document/model/Track.h"
#include "import/tab/TabImporter.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The largest file of a corpus folder; empty when the folder is missing.
fs::path largestFile(const std::string& format) {
    // The scan looks at the folder's direct entries and does not descend into subfolders.
    const fs::path dir = fs::path(SV_TESTDATA_DIR) / "gp" / format;
    fs::path best;
    std::uintmax_t bestSize = 0;
    if (!fs::is_directory(dir)) return best;
    for (const auto& entry : fs::directory_iterator(dir)) {
        // Starting from 0 with a strict comparison skips zero-length files, so a folder without a
        // non-empty file also gives an empty path; of two equally large files the first one listed
        // stays.
        if (entry.is_regular_file() && entry.file_size() > bestSize) {
            bestSize = entry.file_size();
            best = entry.path();
        }
    }
    return best;
}

void importLargest(benchmark::State& state, const std::string& format) {
    const fs::path path = largestFile(format);
    if (path.empty()) {
        state.SkipWithError("no corpus files");
        return;
    }
    std::ifstream in(path, std::ios::binary);
    // The file is read before the timed loop, so disk access does not count towards the import
    // time.
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    state.SetLabel(path.filename().string());

    int64_t events = 0;
    for (auto _ : state) {
        auto doc = marqo::TabImporter().importFromMemory(path.filename(), bytes);
        if (!doc) {
            state.SkipWithError("not imported");
            return;
        }
        // Reset for each import, so the counter shows the events of one document and not the sum
        // over all iterations.
        events = 0;
        for (const auto& track : doc->tracks) {
            for (const auto& measure : track->measures)
                events += static_cast<int64_t>(measure->events.size());
        }
        // Keeps the compiler from dropping the import as unused; the event count above and the
        // document's destruction at the end of the body are timed too.
        benchmark::DoNotOptimize(doc);
    }
    state.counters["events"] = static_cast<double>(events);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

BENCHMARK_CAPTURE(importLargest, gp3, std::string("gp3"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(importLargest, gp4, std::string("gp4"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(importLargest, gp5, std::string("gp5"))->Unit(benchmark::kMillisecond);
// This one is reported under the name gpx but reads the folder gp6.
BENCHMARK_CAPTURE(importLargest, gpx, std::string("gp6"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(importLargest, gp7, std::string("gp7"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(importLargest, gp8, std::string("gp8"))->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
