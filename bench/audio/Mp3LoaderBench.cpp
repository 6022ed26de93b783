// Opening a backing track: the loader's decode of a 4-minute 192 kbit/s stereo MP3 (the file read
// and decoded into a track), beside Debian's mpg123 decoding the same file to /dev/null with the
// same library (`mpg123 -q -s FILE`, Debian package mpg123; its time includes starting the
// program), and the whole ".svd" open of a document holding that MP3. The counter "faults" is the
// minor page faults per iteration (of the child for mpg123). The media are made with
// ffmpeg into a temporary folder at start.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "RunQuietly.h"
#include "audio/AudioLoader.h"
#include "audio/Mp3Loader.h"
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

struct Fixture {
    marqo::testing::TempDir dir{"sv_mp3_bench"};
    fs::path mp3;
    fs::path svd;
    std::unique_ptr<Config> config;

    Fixture() {
        setLogSink([](std::string_view) {});
        fs::create_directories(dir / "assets/config");
        std::ofstream(dir / "assets/config/app.json") << R"({"maxDocLibrarySize": 50})";
        mp3 = dir / "track.mp3";
        // Four minutes of stereo 44.1 kHz at 192 kbit/s: a chord and noise, so the encoder has work.
        if (!benchaudio::runQuietly({"ffmpeg", "-hide_banner", "-y", "-f", "lavfi", "-i",
                                     "aevalsrc=0.3*sin(2*PI*220*t)+0.2*sin(2*PI*277*t)+0.1*random(0)|"
                                     "0.3*sin(2*PI*330*t)+0.2*sin(2*PI*415*t)+0.1*random(1):"
                                     "s=44100:d=240",
                                     "-c:a", "libmp3lame", "-b:a", "192k", mp3.string()})) {
            std::abort();
        }
        config = std::make_unique<Config>(std::make_shared<brisel::AssetManager>((dir / "assets").wstring()),
                                          dir / "config.json");
        auto doc = TabImporter().importFromFile(kSong);
        if (!doc) std::abort();
        doc->setPcmTrack(AudioLoader::loadFromFile(mp3));
        if (!doc->getPcmTrack()) std::abort();
        svd = dir / "song.svd";
        saveDocument(*doc, *config, svd);
    }
};

// Minor page faults so far: of this process, or of its finished children.
double faults(int who) {
    rusage usage{};
    ::getrusage(who, &usage);
    return static_cast<double>(usage.ru_minflt);
}

// Reports the page faults per iteration taken from `who` while the loop ran.
struct FaultCounter {
    benchmark::State& state;
    int who;
    double start = faults(who);
    ~FaultCounter() {
        state.counters["faults"] =
            benchmark::Counter(faults(who) - start, benchmark::Counter::kAvgIterations);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_Mp3LoaderLoadFromFile(benchmark::State& state) {
    Fixture& f = fixture();
    FaultCounter counter{state, RUSAGE_SELF};
    for (auto _ : state) benchmark::DoNotOptimize(Mp3Loader::loadFromFile(f.mp3));
    state.counters["mp3_MiB"] = static_cast<double>(fs::file_size(f.mp3)) / (1 << 20);
}

void BM_Mpg123Cli(benchmark::State& state) {
    Fixture& f = fixture();
    FaultCounter counter{state, RUSAGE_CHILDREN};
    for (auto _ : state) {
        if (!benchaudio::runQuietly({"mpg123", "-q", "-s", f.mp3.string()})) {
            state.SkipWithError("mpg123 failed (is the Debian package mpg123 installed?)");
            break;
        }
    }
}

void BM_OpenSvdWithMp3(benchmark::State& state) {
    Fixture& f = fixture();
    InProgressState progress;
    FaultCounter counter{state, RUSAGE_SELF};
    for (auto _ : state) benchmark::DoNotOptimize(DocumentLoader().load(*f.config, progress, f.svd));
}

BENCHMARK(BM_Mp3LoaderLoadFromFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Mpg123Cli)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenSvdWithMp3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
