// A device without sound: it consumes frames as a sound card would, in real time, so playback
// and the playback clock behave as on a real machine (CI, servers).
#include "platform/system/QueuedAudioDevice.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace platform {
namespace {

class NullAudioDevice final : public QueuedAudioDevice {
  public:
    NullAudioDevice(const AudioFormat& format, DoneCallback done)
        : QueuedAudioDevice(format, std::move(done)) {
        start();
    }
    ~NullAudioDevice() override { shutdown(); }

    uint64_t positionBytes() override {
        const int64_t played = std::min<int64_t>(elapsedFrames(), framesWritten_.load());
        return static_cast<uint64_t>(playedBase_.load() + std::max<int64_t>(played, 0)) *
               format_.frameBytes();
    }

    std::string name() const override { return "null"; }

  protected:
    size_t sinkWrite(const uint8_t*, size_t frames) override {
        if (!running_) {
            startTime_ = Clock::now();
            running_ = true;
        } else if (elapsedFrames() > framesWritten_.load()) {
            // The queue ran dry: like a card after an underrun, start again from what was played.
            playedBase_ += framesWritten_.load();
            framesWritten_ = 0;
            startTime_ = Clock::now();
        }
        // Accept frames as long as no more than 20 ms are ahead of the play head.
        const int64_t ahead = format_.sampleRate / 50;
        int64_t room = elapsedFrames() + ahead - framesWritten_.load();
        if (room <= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return 0;
        }
        const size_t taken = std::min<size_t>(frames, static_cast<size_t>(room));
        framesWritten_ += static_cast<int64_t>(taken);
        return taken;
    }

    void sinkDrop() override {
        // What was played so far stays counted; what was accepted but not played is dropped.
        playedBase_ += std::min<int64_t>(elapsedFrames(), framesWritten_.load());
        framesWritten_ = 0;
        running_ = false;
    }

  private:
    using Clock = std::chrono::steady_clock;

    int64_t elapsedFrames() const {
        if (!running_) return 0;
        const auto elapsed = std::chrono::duration<double>(Clock::now() - startTime_.load()).count();
        return static_cast<int64_t>(elapsed * format_.sampleRate);
    }

    std::atomic<Clock::time_point> startTime_{Clock::now()};
    std::atomic<bool> running_{false};
    std::atomic<int64_t> framesWritten_{0};
    std::atomic<int64_t> playedBase_{0};
};

}  // namespace

std::unique_ptr<AudioDevice> openNullAudioDevice(const AudioFormat& format, AudioDevice::DoneCallback done) {
    return std::make_unique<NullAudioDevice>(format, std::move(done));
}

}  // namespace platform
