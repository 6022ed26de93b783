// ALSA playback: a non-blocking PCM fed by the device thread, so a reset never waits on a write.
#include "foundation/base/Log.h"
#include "platform/system/QueuedAudioDevice.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace platform {
namespace {

class AlsaAudioDevice final : public QueuedAudioDevice {
  public:
    AlsaAudioDevice(snd_pcm_t* pcm, std::string name, const AudioFormat& format, DoneCallback done)
        : QueuedAudioDevice(format, std::move(done)), pcm_(pcm), name_(std::move(name)) {
        start();
    }

    ~AlsaAudioDevice() override {
        shutdown();
        snd_pcm_drop(pcm_);
        snd_pcm_close(pcm_);
    }

    uint64_t positionBytes() override {
        snd_pcm_sframes_t delay = 0;
        int64_t played = framesWritten_.load();
        if (snd_pcm_delay(pcm_, &delay) == 0 && delay > 0) played -= delay;
        if (played < 0) played = 0;
        return static_cast<uint64_t>(played) * format_.frameBytes();
    }

    std::string name() const override { return "ALSA " + name_; }

  protected:
    size_t sinkWrite(const uint8_t* data, size_t frames) override {
        if (broken_) return consumeInRealTime(frames);
        snd_pcm_wait(pcm_, 20);
        snd_pcm_sframes_t n = snd_pcm_writei(pcm_, data, frames);
        if (n == -EAGAIN) return 0;
        if (n < 0) {
            // An underrun or a suspend: recover and let the next call write again.
            if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0) {
                marqo::logError("audio device " + name_ + ": " + snd_strerror(static_cast<int>(n)));
                // The stream is unusable (a device unplugged): from here the frames are counted
                // as played at the pace of the rate, so buffers still complete and the playback
                // clock keeps real time instead of racing to the end.
                broken_ = true;
                return consumeInRealTime(frames);
            }
            return 0;
        }
        framesWritten_ += n;
        return static_cast<size_t>(n);
    }

    void sinkDrop() override {
        snd_pcm_drop(pcm_);
        snd_pcm_prepare(pcm_);
    }

  private:
    // Takes up to 20 ms of frames and waits as long as they would play.
    size_t consumeInRealTime(size_t frames) {
        const size_t taken = std::min<size_t>(frames, std::max<uint32_t>(format_.sampleRate / 50, 1));
        std::this_thread::sleep_for(std::chrono::microseconds(taken * 1000000 / format_.sampleRate));
        framesWritten_ += static_cast<int64_t>(taken);
        return taken;
    }

    snd_pcm_t* pcm_;
    std::string name_;
    std::atomic<int64_t> framesWritten_{0};
    // Device thread only: the stream failed for good.
    bool broken_ = false;
};

// ALSA prints its own diagnostics to standard error; a device that does not open is reported by
// our caller in one log line instead.
void quietAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

std::unique_ptr<AudioDevice> openAlsaAudioDevice(const std::string& deviceName, const AudioFormat& format,
                                                 AudioDevice::DoneCallback done) {
    static const bool quiet = (snd_lib_error_set_handler(quietAlsaError), true);
    (void)quiet;
    if (format.bitsPerSample != 16) return {};
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, deviceName.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return {};
    // 100 ms of device latency keeps underruns away while the mixer's own buffers are in flight.
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, format.channels,
                           format.sampleRate, 1, 100000) < 0) {
        snd_pcm_close(pcm);
        return {};
    }
    return std::make_unique<AlsaAudioDevice>(pcm, deviceName, format, std::move(done));
}

std::unique_ptr<AudioDevice> openAudioDevice(const AudioFormat& format, AudioDevice::DoneCallback done) {
    if (auto device = openAlsaAudioDevice("default", format, done)) return device;
    marqo::logWarning("No sound device could be opened; playing to a silent device in real time.");
    return openNullAudioDevice(format, std::move(done));
}

}  // namespace platform
