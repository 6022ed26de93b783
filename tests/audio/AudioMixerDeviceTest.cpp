// The mixer over the real devices: the null device that plays in real time, and ALSA's own
// "null" PCM (which every ALSA installation has, with or without a sound card).
#include "tests/audio/MixerTestRig.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <thread>

#include "audio/HiResTimer.h"
#include "audio/PcmPlayer.h"
#include "document/model/PcmTrack.h"

namespace marqo::mixertest {
namespace {

using Clock = std::chrono::steady_clock;

// Waits for the finish callback.
struct FinishSignal {
    std::mutex mutex;
    std::condition_variable finished;
    int calls = 0;

    std::function<void()> callback() {
        return [this] {
            std::lock_guard lock(mutex);
            ++calls;
            finished.notify_all();
        };
    }
    bool wait(std::chrono::seconds limit) {
        std::unique_lock lock(mutex);
        return finished.wait_for(lock, limit, [&] { return calls > 0; });
    }
};

// A stereo 440 Hz tone of `ms` milliseconds at 44,100 Hz.
std::shared_ptr<PcmTrack> toneTrack(int64_t ms) {
    const int64_t frames = ms * 44100 / 1000;
    std::vector<int16_t> samples(static_cast<size_t>(frames * 2));
    for (int64_t f = 0; f < frames; ++f)
        samples[f * 2] = samples[f * 2 + 1] =
            static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * f / 44100.0));
    auto track = PcmTrack::create();
    track->setSamples(2, 44100, std::move(samples));
    return track;
}

struct DevicePlayback {
    explicit DevicePlayback(AudioMixerWin::DeviceFactory factory)
        : mixer(AudioMixerWin::create(testContext(), std::move(factory))) {
        mixer->setSpeedController(speed);
        mixer->setPositionController(clock);
        mixer->setFinishCallback(finish.callback());
        mixer->addPlayer(PcmPlayer::create([] { return 40; }, track));
    }

    std::shared_ptr<PcmTrack> track = toneTrack(3000);
    std::shared_ptr<AudioMixerWin> mixer;
    std::shared_ptr<PlaybackSpeedController> speed = PlaybackSpeedController::create();
    std::shared_ptr<PlaybackPosController> clock = PlaybackPosController::create(true);
    FinishSignal finish;
};

// A device that passes everything on to another and keeps the frames played as the mixer last
// saw them, for the test thread to wait on.
class CountingDevice final : public platform::AudioDevice {
  public:
    struct Counts {
        std::atomic<int64_t> playedMs{0};
    };

    CountingDevice(std::unique_ptr<platform::AudioDevice> inner, const platform::AudioFormat& format,
                   std::shared_ptr<Counts> counts)
        : inner_(std::move(inner)), format_(format), counts_(std::move(counts)) {}
    void write(uint64_t id, const uint8_t* data, size_t bytes) override { inner_->write(id, data, bytes); }
    uint64_t positionBytes() override {
        const uint64_t bytes = inner_->positionBytes();
        counts_->playedMs = static_cast<int64_t>(bytes / format_.frameBytes() * 1000 / format_.sampleRate);
        return bytes;
    }
    void reset() override { inner_->reset(); }
    std::string name() const override { return inner_->name(); }

  private:
    std::unique_ptr<platform::AudioDevice> inner_;
    platform::AudioFormat format_;
    std::shared_ptr<Counts> counts_;
};

// Polls `condition` until it holds; false after 30 s (a failure bound only).
bool waitFor(const std::function<bool()>& condition) {
    const auto limit = Clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (Clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(AudioMixerNullDeviceThread, ThreeSecondsPlayInAboutThreeSecondsAndTheClockFollows) {
    auto counts = std::make_shared<CountingDevice::Counts>();
    DevicePlayback playback(
        [counts](const platform::AudioFormat& format, platform::AudioDevice::DoneCallback done) {
            return std::make_unique<CountingDevice>(platform::openNullAudioDevice(format, std::move(done)),
                                                    format, counts);
        });
    playback.mixer->setEndPosition(playback.track->getEndMs());
    const auto start = Clock::now();
    playback.mixer->play(0);

    // Once the mixer has seen half the track played, the clock stands near what the device
    // played: a report re-anchors it when it strays by more than 50 ms, and between reports it
    // runs at the speed the device plays. The rest of the margin is for a machine whose cores the
    // parallel test run keeps busy, where the device may run dry before the next report.
    ASSERT_TRUE(waitFor([&] { return counts->playedMs >= 1500; }));
    playback.clock->tick();
    EXPECT_NEAR(static_cast<double>(playback.clock->position()), static_cast<double>(counts->playedMs.load()),
                600.0);

    ASSERT_TRUE(playback.finish.wait(std::chrono::seconds(30)));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The end is noticed when a buffer is due for refilling, so up to two buffers (200 ms) early;
    // faster than real time is a fault whatever the load. A wrong rate (half speed plays 6 s of
    // frames) shows in the frames counted, which the load does not change.
    EXPECT_GT(seconds, 2.6);
    EXPECT_NEAR(static_cast<double>(counts->playedMs.load()), 3000.0, 300.0);
    EXPECT_EQ(playback.mixer->state, AudioMixer::Finished);
    EXPECT_FALSE(playback.clock->playing);
    EXPECT_NEAR(static_cast<double>(playback.clock->position()), 3000.0, 300.0);
    playback.mixer->waitForRefills();
    EXPECT_EQ(playback.finish.calls, 1);
}

TEST(AudioMixerAlsaThread, PlaysToTheEndThroughAlsasNullPcmAndCloses) {
    DevicePlayback playback(
        [](const platform::AudioFormat& format, platform::AudioDevice::DoneCallback done) {
            return platform::openAlsaAudioDevice("null", format, std::move(done));
        });
    playback.mixer->setEndPosition(500);
    playback.mixer->play(0);
    // ALSA's null PCM takes frames as fast as they come, so on a busy machine the half second
    // may already have played out by the time this thread looks again.
    const auto started = playback.mixer->state.load();
    ASSERT_TRUE(started == AudioMixer::Playing || started == AudioMixer::Finished) << started;
    ASSERT_TRUE(playback.finish.wait(std::chrono::seconds(30)));
    playback.mixer->waitForRefills();
    EXPECT_EQ(playback.mixer->state, AudioMixer::Finished);
    EXPECT_EQ(playback.finish.calls, 1);
    playback.mixer->stopLocked();
    EXPECT_EQ(playback.mixer->state, AudioMixer::Stopped);
}

// Commands from two threads while the null device's completions arrive: nothing deadlocks,
// and the mixer ends in a consistent state.
TEST(AudioMixerConcurrent, CommandsRaceWithCompletions) {
    DevicePlayback playback(
        [](const platform::AudioFormat& format, platform::AudioDevice::DoneCallback done) {
            return platform::openNullAudioDevice(format, std::move(done));
        });
    playback.mixer->setEndPosition(600'000);
    auto commands = [&](int seed) {
        for (int i = 0; i < 200; ++i) {
            switch ((i + seed) % 6) {
                case 0:
                    playback.mixer->play(i * 10);
                    break;
                case 1:
                    playback.mixer->pause();
                    break;
                case 2:
                    playback.mixer->resume();
                    break;
                case 3:
                    playback.mixer->setPosition(i * 20);
                    break;
                case 4:
                    playback.speed->setSpeed(50 + i % 100);
                    break;
                case 5:
                    if (i % 24 == 5) playback.mixer->stopLocked();
                    break;
            }
        }
    };
    std::thread other(commands, 3);
    commands(0);
    other.join();
    playback.mixer->stopLocked();
    playback.mixer->waitForRefills();
    EXPECT_EQ(playback.mixer->state, AudioMixer::Stopped);
    EXPECT_EQ(playback.mixer->getCurrentSample(), 0);
}

}  // namespace
}  // namespace marqo::mixertest
