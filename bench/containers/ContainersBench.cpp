// Reads the largest ".gpx" and the largest ".gp" file of the shared corpus: the whole read
// (container, score XML, song) and its steps (BCFZ decompression, zip entry, score reader).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "document/zip/ZipReadData.h"
#include "foundation/base/Limits.h"
#include "import/gpdoc/GPContainerReader.h"
#include "import/gpdoc/GPContainerReaderBcfz.h"
#include "import/gpdoc/GPXmlReader.h"

namespace fs = std::filesystem;

namespace {

// The largest file with the extension in the corpus folders, or an empty path.
fs::path largest(const char* extension) {
    fs::path best;
    // Starting at zero with a strict comparison means an empty file is never picked, and among
    // files of equal size the first one met wins, in whatever order the directory iterator yields
    // them.
    std::uintmax_t bestSize = 0;
    for (const char* folder : {"gp6", "gp7", "gp8"}) {
        const fs::path dir = fs::path(SV_TESTDATA_DIR) / "gp" / folder;
        // A directory_iterator on a missing folder would throw, so a corpus with only some of the
        // folders still works.
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::directory_iterator(dir)) {
            // The extension is compared whole, dot included and case-sensitively: ".gp" does not
            // match "song.gpx" or "song.GP".
            if (entry.path().extension() == extension && entry.file_size() > bestSize) {
                bestSize = entry.file_size();
                best = entry.path();
            }
        }
    }
    return best;
}

// A file that cannot be opened gives an empty vector rather than an error, because the stream
// iterator then equals the end at once.
std::vector<char> load(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs before the timed loop, so finding and reading the file is not measured. On false the
// benchmark is already marked as skipped and the caller must return without using `bytes`.
bool prepare(benchmark::State& state, const fs::path& path, std::vector<char>& bytes) {
    if (path.empty()) {
        state.SkipWithError("corpus not found");
        return false;
    }
    bytes = load(path);
    state.SetLabel(path.filename().string() + ", " + std::to_string(bytes.size()) + " bytes");
    return true;
}

void BM_ReadGpx(benchmark::State& state) {
    std::vector<char> bytes;
    if (!prepare(state, largest(".gpx"), bytes)) return;
    for (auto _ : state) benchmark::DoNotOptimize(gpdoc::GPContainerReader(bytes).readGpx());
    // The rate counts bytes of the packed file, whereas BM_DecompressBcfz counts bytes of its
    // output, so the two rates are not directly comparable.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_DecompressBcfz(benchmark::State& state) {
    std::vector<char> bytes;
    if (!prepare(state, largest(".gpx"), bytes)) return;
    size_t out = 0;
    for (auto _ : state) out = gpdoc::decompressBcfz(bytes, marqo::limits::kGpxMaxImageBytes).size();
    state.counters["image_bytes"] = double(out);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out));
}

void BM_ReadGp7(benchmark::State& state) {
    std::vector<char> bytes;
    if (!prepare(state, largest(".gp"), bytes)) return;
    for (auto _ : state) benchmark::DoNotOptimize(gpdoc::GPContainerReader(bytes).readGp7());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_ZipScoreEntry(benchmark::State& state) {
    std::vector<char> bytes;
    if (!prepare(state, largest(".gp"), bytes)) return;
    // The conversion to unsigned bytes happens once, outside the timing.
    const std::vector<uint8_t> zip(bytes.begin(), bytes.end());
    size_t out = 0;
    for (auto _ : state) {
        // The archive is opened again in every iteration, so the time covers opening it as well as
        // reading the entry.
        out = ziparch::ZipReadData::openMemory(zip)->readEntry("Content/score.gpif").size();
    }
    state.counters["score_bytes"] = double(out);
}

// The score reader alone, on the score of the largest ".gp" file.
void BM_ScoreXml(benchmark::State& state) {
    std::vector<char> bytes;
    if (!prepare(state, largest(".gp"), bytes)) return;
    // Extracted before the loop, so only the construction of the XML reader and its read are
    // timed.
    const std::vector<char> score = gpdoc::GPContainerReader(bytes).gp7Score();
    for (auto _ : state) benchmark::DoNotOptimize(gpdoc::GPXmlReader(score).read());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(score.size()));
}

}  // namespace

BENCHMARK(BM_ReadGpx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecompressBcfz)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadGp7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZipScoreEntry)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScoreXml)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
