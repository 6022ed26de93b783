#pragma once
// What the mixer tests share: an application context whose configuration holds a buffer time
// of 100 ms, fake sound devices kept alive for inspection, a player that renders a constant and
// records its calls, and a playback clock on a timer the test moves.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "app/context/AppContext.h"
#include "audio/AudioMixerWin.h"
#include "audio/DataBuffer.h"
#include "audio/PlaybackPosController.h"
#include "audio/PlaybackSpeedController.h"
#include "audio/PlayerBase.h"
#include "platform/system/FakeAudioDevice.h"

namespace marqo::mixertest {

namespace fs = std::filesystem;

// 100 ms at 44,100 Hz: the frames and bytes of one device buffer.
constexpr int64_t kBufferFrames = 4410;
constexpr uint64_t kBufferBytes = 17640;

// A context over a temporary asset folder holding only the playback settings; one per process.
inline std::shared_ptr<AppContext> testContext() {
    // Made before the context, so removed after it when the process ends.
    struct RemovedAtExit {
        fs::path path;
        ~RemovedAtExit() {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    };
    static const RemovedAtExit folder{fs::temp_directory_path() / ("sv_mixer_" + std::to_string(::getpid()))};
    static std::shared_ptr<AppContext> context = [] {
        const fs::path& base = folder.path;
        fs::remove_all(base);
        fs::create_directories(base / "config");
        fs::create_directories(base / "i18n");
        std::ofstream(base / "config/playback.json") << R"({"pcmPlayback": {"bufferTime": 100}})";
        std::ofstream(base / "i18n/en.json") << R"({"default": "en", "strings": {}})";
        auto assets = std::make_shared<brisel::AssetManager>(base.wstring());
        return std::make_shared<AppContext>(assets, fs::path());
    }();
    return context;
}

// Opens fakes and remembers each, with the done callback the mixer gave it.
struct FakeDevices {
    std::mutex mutex;
    std::vector<std::shared_ptr<platform::FakeAudioDevice>> opened;
    std::vector<platform::AudioDevice::DoneCallback> callbacks;
    bool failToOpen = false;

    AudioMixerWin::DeviceFactory factory() {
        return [this](const platform::AudioFormat&,
                      platform::AudioDevice::DoneCallback done) -> std::unique_ptr<platform::AudioDevice> {
            std::lock_guard lock(mutex);
            if (failToOpen) return nullptr;
            callbacks.push_back(done);
            opened.push_back(std::make_shared<platform::FakeAudioDevice>(std::move(done)));
            return std::make_unique<platform::SharedFakeAudioDevice>(opened.back());
        };
    }
    platform::FakeAudioDevice& last() {
        std::lock_guard lock(mutex);
        return *opened.back();
    }
    size_t count() {
        std::lock_guard lock(mutex);
        return opened.size();
    }
};

// Renders `value` into every sample and records the positions and speeds it was asked for.
class ConstantPlayer : public PlayerBase {
  public:
    ConstantPlayer(uint64_t id, int16_t value) : id(id), value(value) {}

    int64_t fill(std::shared_ptr<DataBuffer> buffer, int64_t position, int32_t speed) override {
        std::lock_guard lock(mutex);
        calls.push_back({position, speed});
        std::fill(buffer->samples.begin(), buffer->samples.end(), value);
        return buffer->frames * speed / 100;
    }
    uint64_t sourceId() override { return alive ? id : 0; }
    bool hasSource() override { return alive; }

    struct Call {
        int64_t position;
        int32_t speed;
    };
    std::vector<Call> recorded() {
        std::lock_guard lock(mutex);
        return calls;
    }

    std::atomic<bool> alive{true};

  private:
    const uint64_t id;
    const int16_t value;
    std::mutex mutex;
    std::vector<Call> calls;
};

class ManualTimer : public HiResTimer {
  public:
    int64_t elapsedMs() const override { return now.load(); }
    std::atomic<int64_t> now{0};
};

// A mixer over fakes with one player, a speed controller and a clock; the end lies far away.
struct MixerRig {
    FakeDevices devices;
    std::shared_ptr<AudioMixerWin> mixer = AudioMixerWin::create(testContext(), devices.factory());
    std::shared_ptr<PlaybackSpeedController> speed = PlaybackSpeedController::create();
    std::shared_ptr<ManualTimer> timer = std::make_shared<ManualTimer>();
    std::shared_ptr<PlaybackPosController> clock = PlaybackPosController::create(true, timer);
    std::shared_ptr<ConstantPlayer> player = std::make_shared<ConstantPlayer>(7, 1000);
    std::atomic<int> finishCalls{0};

    MixerRig() {
        mixer->setSpeedController(speed);
        mixer->setPositionController(clock);
        mixer->setFinishCallback([this] { ++finishCalls; });
        mixer->setEndPosition(3'600'000);
        mixer->addPlayer(player);
    }

    // Finishes the oldest buffer while the device has played `playedBytes` and waits for the
    // refill. The timer jumps far ahead first, so any report re-anchors the clock.
    void complete(uint64_t playedBytes) {
        timer->now += 1'000'000;
        devices.last().setPositionBytes(playedBytes);
        ASSERT_TRUE(devices.last().completeNext());
        mixer->waitForRefills();
    }
    size_t written() { return devices.last().history().size(); }
};

}  // namespace marqo::mixertest
