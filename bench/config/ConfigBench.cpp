// What a setting costs the views and the audio refill: a cached value against a plain key-path
// read (with and without a reference), and one save of a user file holding many documents.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "foundation/base/Log.h"
#include "foundation/config/Config.h"

namespace {

namespace fs = std::filesystem;
using marqo::Config;

fs::path userFolder() {
    return fs::temp_directory_path() / ("sv_config_bench_" + std::to_string(::getpid()));
}

// The shipped asset configuration and a fresh user folder; the log goes nowhere.
std::unique_ptr<Config> shippedConfig() {
    marqo::setLogSink([](std::string_view) {});
    fs::create_directories(userFolder());
    auto assets = std::make_shared<brisel::AssetManager>(fs::path(SV_SOURCE_DIR "/assets").wstring());
    return std::make_unique<Config>(assets, userFolder() / "config.json");
}

void BM_CachedFloat(benchmark::State& state) {
    auto config = shippedConfig();
    for (auto _ : state) {
        benchmark::DoNotOptimize(config->getCachedFloat(Config::FloatKey::Marqo3dViewStringsDistance));
    }
}
BENCHMARK(BM_CachedFloat);

void BM_PlainFloat(benchmark::State& state) {
    auto config = shippedConfig();
    for (auto _ : state) benchmark::DoNotOptimize(config->getFloat("marqo3dView/stringsDistance", 0.0f));
}
BENCHMARK(BM_PlainFloat);

void BM_PlainColorThroughReference(benchmark::State& state) {
    auto config = shippedConfig();
    for (auto _ : state) benchmark::DoNotOptimize(config->getColor("marqo3dView/stringColor/3"));
}
BENCHMARK(BM_PlainColorThroughReference);

// One save with `range(0)` documents of five values each.
void BM_SaveUserData(benchmark::State& state) {
    auto config = shippedConfig();
    for (int64_t i = 0; i < state.range(0); ++i) {
        std::string digits = std::to_string(i);
        std::string uuid = "00000000-0000-4000-8000-" + std::string(12 - digits.size(), '0') + digits;
        config->setDocumentString(uuid, "view", "Marqo3d");
        config->setDocumentString(uuid, "file", "/home/user/Music/Some Artist - Some Song.svd");
        config->setDocumentString(uuid, "title", "Some Song");
        config->setDocumentInt(uuid, "selected-track", 2);
        config->setDocumentInt64(uuid, "timestamp", 1735689600123);
    }
    for (auto _ : state) {
        config->markDirty();
        config->saveUserData();
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(fs::file_size(userFolder() / "config.json")));
    fs::remove_all(userFolder());
}
BENCHMARK(BM_SaveUserData)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
