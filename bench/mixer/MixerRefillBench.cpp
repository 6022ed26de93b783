// Refill latency under load: every worker of the shared pool is kept busy with long tasks (as
// imports, library scans and chord naming do) while the mixer plays through the real-time null
// device. Reports the worst and mean delay between a buffer's completion and the write of its
// refill, against the buffer time, and for contrast how long a priority-0 task posted to the
// busy pool waited before it ran.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "app/context/AppContext.h"
#include "audio/AudioMixerWin.h"
#include "audio/PcmPlayer.h"
#include "audio/PlaybackPosController.h"
#include "audio/PlaybackSpeedController.h"
#include "document/model/PcmTrack.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using marqo::AudioMixer;
using marqo::AudioMixerWin;

constexpr int kBufferTimeMs = 100;
constexpr int kPlayMs = 3000;

std::shared_ptr<marqo::AppContext> benchContext() {
    const fs::path base = fs::temp_directory_path() / ("sv_bench_mixer_" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::create_directories(base / "config");
    fs::create_directories(base / "i18n");
    std::ofstream(base / "config/playback.json")
        << R"({"pcmPlayback": {"timeScale": {"frameTime": 40}, "bufferTime": )" << kBufferTimeMs << "}}";
    std::ofstream(base / "i18n/en.json") << R"({"default": "en", "strings": {}})";
    auto assets = std::make_shared<brisel::AssetManager>(base.wstring());
    return std::make_shared<marqo::AppContext>(assets, fs::path());
}

// A 440 Hz stereo backing track long enough for any speed benchmarked, played by the real
// player, so each refill does its own work (time-stretching away from 100 %).
std::shared_ptr<marqo::PcmTrack> toneTrack() {
    const int64_t frames = int64_t{2} * kPlayMs * 44100 / 1000;
    std::vector<int16_t> samples(static_cast<size_t>(frames * 2));
    for (int64_t f = 0; f < frames; ++f)
        samples[f * 2] = samples[f * 2 + 1] =
            static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * f / 44100.0));
    auto track = marqo::PcmTrack::create();
    track->setSamples(2, 44100, std::move(samples));
    return track;
}

// Delay statistics between a completion and the next write, shared with the timing device.
struct RefillTimes {
    std::mutex mutex;
    std::deque<Clock::time_point> completions;  // not yet answered by a write
    double worstMs = 0;
    double totalMs = 0;
    int count = 0;
    int writes = 0;

    void completed() {
        std::lock_guard lock(mutex);
        completions.push_back(Clock::now());
    }
    void wrote() {
        std::lock_guard lock(mutex);
        // The two writes of play() answer no completion.
        if (++writes <= 2 || completions.empty()) return;
        const double ms =
            std::chrono::duration<double, std::milli>(Clock::now() - completions.front()).count();
        completions.pop_front();
        worstMs = std::max(worstMs, ms);
        totalMs += ms;
        ++count;
    }
};

// The null device, timing each completion and each write.
class TimingDevice final : public platform::AudioDevice {
  public:
    TimingDevice(const platform::AudioFormat& format, DoneCallback done, RefillTimes& times) : times(times) {
        inner = platform::openNullAudioDevice(format, [this, done = std::move(done)](uint64_t id) {
            this->times.completed();
            done(id);
        });
    }
    void write(uint64_t id, const uint8_t* data, size_t bytes) override {
        times.wrote();
        inner->write(id, data, bytes);
    }
    uint64_t positionBytes() override { return inner->positionBytes(); }
    void reset() override { inner->reset(); }
    std::string name() const override { return "timed null"; }

  private:
    RefillTimes& times;
    std::unique_ptr<platform::AudioDevice> inner;
};

// Keeps every worker busy: each long task (500 ms of arithmetic) posts its successor until
// told to stop; priorities 1 and 2, as imports and post-processing use.
struct PoolLoad {
    explicit PoolLoad(nimbtask::Scheduler& scheduler) : scheduler(scheduler) {
        for (size_t i = 0; i < scheduler.workerCount() * 2; ++i) postLongTask(1 + static_cast<int>(i % 2));
    }
    ~PoolLoad() {
        stop = true;
        std::unique_lock lock(mutex);
        idle.wait(lock, [&] { return running == 0; });
    }
    void postLongTask(int priority) {
        {
            std::lock_guard lock(mutex);
            ++running;
        }
        scheduler.post(
            [this, priority] {
                const auto end = Clock::now() + std::chrono::milliseconds(500);
                volatile double x = 1;
                while (Clock::now() < end && !stop) x = x * 1.0000001 + 1e-9;
                if (!stop) postLongTask(priority);
                std::lock_guard lock(mutex);
                if (--running == 0) idle.notify_all();
            },
            priority);
    }

    nimbtask::Scheduler& scheduler;
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;
};

// How long priority-0 tasks posted to the busy pool wait before they run (worst of several).
double poolPriorityZeroWaitMs(nimbtask::Scheduler& scheduler) {
    double worst = 0;
    for (int i = 0; i < 5; ++i) {
        std::mutex mutex;
        std::condition_variable ran;
        bool done = false;
        const auto posted = Clock::now();
        scheduler.post(
            [&] {
                std::lock_guard lock(mutex);
                done = true;
                ran.notify_all();
            },
            0);
        std::unique_lock lock(mutex);
        ran.wait(lock, [&] { return done; });
        worst = std::max(worst, std::chrono::duration<double, std::milli>(Clock::now() - posted).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return worst;
}

void BM_RefillDelayWithEveryWorkerBusy(benchmark::State& state) {
    auto context = benchContext();
    auto track = toneTrack();
    RefillTimes times;
    double poolWaitMs = 0;
    for (auto _ : state) {
        PoolLoad load(context->scheduler);
        auto mixer = AudioMixerWin::create(
            context, [&times](const platform::AudioFormat& format, platform::AudioDevice::DoneCallback done) {
                return std::make_unique<TimingDevice>(format, std::move(done), times);
            });
        auto speed = marqo::PlaybackSpeedController::create();
        speed->setSpeed(static_cast<int32_t>(state.range(0)));
        mixer->setSpeedController(speed);
        mixer->setPositionController(marqo::PlaybackPosController::create(true));
        mixer->addPlayer(marqo::PcmPlayer::create(
            [&context] {
                return context->config.getCachedInt(marqo::Config::IntKey::PcmPlaybackTimeScaleFrameTime);
            },
            track));
        mixer->setEndPosition(kPlayMs * state.range(0) / 100);

        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        mixer->setFinishCallback([&] {
            std::lock_guard lock(mutex);
            done = true;
            finished.notify_all();
        });
        mixer->play(0);
        poolWaitMs = poolPriorityZeroWaitMs(context->scheduler);
        std::unique_lock lock(mutex);
        finished.wait(lock, [&] { return done; });
    }
    state.counters["buffer_ms"] = kBufferTimeMs;
    state.counters["refills"] = times.count;
    state.counters["refill_worst_ms"] = times.worstMs;
    state.counters["refill_mean_ms"] = times.count ? times.totalMs / times.count : 0;
    state.counters["refill_worst_of_buffer_pct"] = 100.0 * times.worstMs / kBufferTimeMs;
    state.counters["pool_p0_wait_worst_ms"] = poolWaitMs;
    state.counters["workers"] = static_cast<double>(context->scheduler.workerCount());
}

BENCHMARK(BM_RefillDelayWithEveryWorkerBusy)
    ->Arg(100)
    ->Arg(50)
    ->Arg(200)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
