// Time-stretches 3 minutes of stereo 44.1 kHz audio at 75 % and 150 % through PcmPlayer::fill,
// block by block as the mixer asks for it (100 ms blocks, 40 ms grains), and, in the same run,
// the same audio as a WAV file through SoundTouch's command-line tool soundstretch (Debian
// package soundstretch; its time includes reading and writing the WAV files).
//
// The counter "realtime" is seconds of audio rendered per second of wall time.
//
// The audio is a deterministic mix shaped like a backing track: a bass line, a chord of three
// partials per channel that changes every half second, and noise bursts on the beat.

#include "RunQuietly.h"
#include "audio/PcmPlayer.h"
#include "document/model/PcmTrack.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kRate = 44100;
constexpr int64_t kSeconds = 180;
constexpr int64_t kFrames = kSeconds * kRate;
constexpr int64_t kBlockFrames = kRate / 10;
constexpr int32_t kGrainMs = 40;  // the shipped "pcmPlayback/timeScale/frameTime"

const std::vector<int16_t>& audio() {
    static const std::vector<int16_t> samples = [] {
        std::vector<int16_t> out(static_cast<size_t>(kFrames) * 2);
        std::mt19937 random(7);
        std::uniform_real_distribution<double> noise(-1.0, 1.0);
        const double roots[] = {110.0, 146.83, 164.81, 123.47};
        for (int64_t f = 0; f < kFrames; ++f) {
            const double t = static_cast<double>(f) / kRate;
            const double root = roots[(f / (kRate / 2)) % 4];
            const double beat = std::fmod(t, 0.5);
            const double burst = beat < 0.03 ? noise(random) * (1.0 - beat / 0.03) : 0.0;
            const double bass = std::sin(2 * M_PI * root / 2 * t);
            for (int c = 0; c < 2; ++c) {
                const double spread = c == 0 ? 1.0 : 1.01;
                const double chord = std::sin(2 * M_PI * root * 2 * spread * t) +
                                     std::sin(2 * M_PI * root * 2.5 * spread * t) +
                                     std::sin(2 * M_PI * root * 3 * spread * t);
                const double v = 0.3 * bass + 0.15 * chord + 0.2 * burst;
                out[static_cast<size_t>(f) * 2 + c] = static_cast<int16_t>(std::lround(v * 32767 * 0.8));
            }
        }
        return out;
    }();
    return samples;
}

std::shared_ptr<marqo::PcmTrack> track() {
    static const std::shared_ptr<marqo::PcmTrack> t = [] {
        auto made = marqo::PcmTrack::create();
        std::vector<int16_t> copy = audio();
        made->setSamples(2, kRate, std::move(copy));
        return made;
    }();
    return t;
}

void putLe(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The audio as a 16-bit stereo WAV in the temporary folder, written once.
const std::filesystem::path& wavFile() {
    static const std::filesystem::path path = [] {
        const auto file = std::filesystem::temp_directory_path() / "sv-bench-audio-in.wav";
        std::ofstream out(file, std::ios::binary);
        const uint32_t dataBytes = static_cast<uint32_t>(audio().size() * 2);
        out.write("RIFF", 4);
        putLe(out, 36 + dataBytes, 4);
        out.write("WAVEfmt ", 8);
        putLe(out, 16, 4);
        putLe(out, 1, 2);
        putLe(out, 2, 2);
        putLe(out, kRate, 4);
        putLe(out, kRate * 4, 4);
        putLe(out, 4, 2);
        putLe(out, 16, 2);
        out.write("data", 4);
        putLe(out, dataBytes, 4);
        out.write(reinterpret_cast<const char*>(audio().data()), static_cast<std::streamsize>(dataBytes));
        return file;
    }();
    return path;
}

void BM_PcmPlayerFill(benchmark::State& state) {
    const auto speed = static_cast<int32_t>(state.range(0));
    auto player = marqo::PcmPlayer::create([] { return kGrainMs; }, track());
    auto buffer = marqo::DataBuffer::create(kRate, 2, kBlockFrames, 16);
    for (auto _ : state) {
        // Positions as the mixer advances them: the fraction of a frame carried on.
        for (int64_t k = 0; player->fill(buffer, k * kBlockFrames * speed / 100, speed) != 0; ++k)
            benchmark::DoNotOptimize(buffer->samples.data());
    }
    // Seconds of output per iteration: the song lasts kSeconds x 100 / speed when stretched.
    state.counters["realtime"] = benchmark::Counter(static_cast<double>(kSeconds) * 100.0 / speed,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Soundstretch(benchmark::State& state) {
    const auto speed = static_cast<int32_t>(state.range(0));
    const auto out = std::filesystem::temp_directory_path() / "sv-bench-audio-out.wav";
    const std::vector<std::string> command = {"soundstretch", wavFile().string(), out.string(),
                                              "-tempo=" + std::to_string(speed - 100)};
    for (auto _ : state) {
        if (!benchaudio::runQuietly(command)) {
            state.SkipWithError("soundstretch failed (is the Debian package soundstretch installed?)");
            break;
        }
    }
    std::filesystem::remove(out);
    state.counters["realtime"] = benchmark::Counter(static_cast<double>(kSeconds) * 100.0 / speed,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_PcmPlayerFill)->Arg(75)->Arg(150)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Soundstretch)->Arg(75)->Arg(150)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
