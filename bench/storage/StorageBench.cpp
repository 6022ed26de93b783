// Opening and saving a ".svd" that holds a 4-minute MP3 backing track and a 1000x1000 JPEG cover,
// beside the parts of the work done alone: decoding the MP3, checking the cover, importing the
// tablature. The media are made with ffmpeg into a temporary folder at start.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "audio/AudioLoader.h"
#include "document/storage/CoverImgLoader.h"
#include "document/storage/DocumentLoader.h"
#include "document/storage/DocumentWriter.h"
#include "engine/assets/AssetManager.h"
#include "foundation/base/Log.h"
#include "import/tab/TabImporter.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace marqo;

const fs::path kSong = fs::path(SV_TESTDATA_DIR) / "gp/gp5/canon.gp5";

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty vector and no
// error.
std::vector<uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// `dir` is declared first, so it exists before the members that are built from files inside it,
// and it is destroyed after them.
struct Fixture {
    marqo::testing::TempDir dir{"sv_storage_bench"};
    std::vector<uint8_t> mp3;
    std::vector<uint8_t> jpeg;
    std::unique_ptr<Config> config;
    fs::path svd;

    Fixture() {
        // The importer's notes on the song would fill the report.
        setLogSink([](std::string_view) {});
        fs::create_directories(dir / "assets/config");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the asset manager and Config are created over the folder.
        std::ofstream(dir / "assets/config/app.json") << R"({"maxDocLibrarySize": 50})";
        const std::string ff = "ffmpeg -hide_banner -loglevel error -y ";
        // Four minutes of stereo 44.1 kHz at 192 kbit/s, two tones so the encoder has work.
        const std::string makeMp3 = ff +
                                    "-f lavfi -i \"sine=frequency=220:sample_rate=44100:duration=240\" "
                                    "-f lavfi -i \"sine=frequency=330:sample_rate=44100:duration=240\" "
                                    "-filter_complex amerge=inputs=2 -c:a libmp3lame -b:a 192k \"" +
                                    (dir / "track.mp3").string() + "\"";
        const std::string makeJpeg = ff +
                                     "-f lavfi -i \"testsrc=size=1000x1000:rate=1\" -frames:v 1 -q:v 3 \"" +
                                     (dir / "cover.jpg").string() + "\"";
        // A command that fails, for instance because ffmpeg is not installed, gives a non-zero
        // status. Every figure that uses the fixture depends on these two files, so the run ends
        // here.
        if (std::system(makeMp3.c_str()) != 0 || std::system(makeJpeg.c_str()) != 0) std::abort();
        mp3 = readFile(dir / "track.mp3");
        jpeg = readFile(dir / "cover.jpg");
        config = std::make_unique<Config>(std::make_shared<brisel::AssetManager>((dir / "assets").wstring()),
                                          dir / "config.json");

        // The imported song gets the track and the cover and is saved once. That file is what the
        // open, save and index benchmarks read.
        auto doc = TabImporter().importFromFile(kSong);
        doc->setPcmTrack(AudioLoader::loadFromMemory(FileTypeRecognizer::FileType::Mp3, mp3));
        doc->setCoverImg(CoverImgLoader::fromFile(dir / "cover.jpg"));
        // Without this check a track or cover that failed to load would go unnoticed, and the
        // later figures would be for a much smaller document.
        if (!doc->getPcmTrack() || !doc->getCoverImg()) std::abort();
        svd = dir / "song.svd";
        saveDocument(*doc, *config, svd);
    }
};

// Built on the first call and then shared. Callers fetch it before their timing loop, so encoding
// the media and saving the document are not timed.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_DecodeMp3Alone(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        benchmark::DoNotOptimize(AudioLoader::loadFromMemory(FileTypeRecognizer::FileType::Mp3, f.mp3));
    }
    // 240 s at 192 kbit/s is about 5,760,000 bytes, which shows as roughly 5.5 MiB.
    state.counters["mp3_MiB"] = double(f.mp3.size()) / (1 << 20);
}
BENCHMARK(BM_DecodeMp3Alone)->Unit(benchmark::kMillisecond)->UseRealTime();

// Works on the bytes already in memory, so reading the file is not part of the figure.
void BM_CheckCoverJpeg(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) benchmark::DoNotOptimize(CoverImgLoader::fromBytes(f.jpeg, "jpeg", "cover.jpg"));
}
BENCHMARK(BM_CheckCoverJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportTablatureAlone(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(TabImporter().importFromFile(kSong));
}
BENCHMARK(BM_ImportTablatureAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenSvd(benchmark::State& state) {
    Fixture& f = fixture();
    InProgressState progress;
    // The result is a temporary that ends with the statement, so releasing it is timed along with
    // the loading.
    for (auto _ : state) benchmark::DoNotOptimize(DocumentLoader().load(*f.config, progress, f.svd));
    state.counters["svd_MiB"] = double(fs::file_size(f.svd)) / (1 << 20);
}
BENCHMARK(BM_OpenSvd)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveSvd(benchmark::State& state) {
    Fixture& f = fixture();
    InProgressState progress;
    // Loaded once, outside the loop, so only saving is timed. The output goes to a file of its
    // own, which leaves the document that the other benchmarks open unchanged.
    const auto doc = DocumentLoader().load(*f.config, progress, f.svd);
    const fs::path out = f.dir / "saved.svd";
    for (auto _ : state) saveDocument(*doc, *f.config, out);
}
BENCHMARK(BM_SaveSvd)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadIndexAndCover(benchmark::State& state) {
    Fixture& f = fixture();
    // One index object serves all iterations, so constructing it is not timed.
    nimbjson::json index;
    for (auto _ : state) benchmark::DoNotOptimize(DocumentLoader::readIndexAndCover(f.svd, index));
}
BENCHMARK(BM_ReadIndexAndCover)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
