#pragma once
// Our audio output in place of the wave-out device: a stream of signed 16-bit interleaved PCM
// to which whole buffers are written; the device plays them in order and reports each finished
// buffer through the done callback, from the device's own thread. The buffer memory belongs to
// the caller and must stay valid until its done call (or the end of reset()).
//
// Implementations: ALSA (openAlsaAudioDevice), a null device that consumes buffers in real time
// (openNullAudioDevice), and FakeAudioDevice for tests. openAudioDevice tries ALSA's "default"
// and falls back to the null device with one warning line.
//
// Thread safety: write, positionBytes and reset may be called from any thread; the done callback
// runs on the device's thread and must only hand work on (no locks held for long, no mixer calls).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

struct AudioFormat {
    uint32_t sampleRate = 44100;
    uint16_t channels = 2;
    uint16_t bitsPerSample = 16;
    uint32_t frameBytes() const { return channels * (bitsPerSample / 8u); }
};

class AudioDevice {
  public:
    // Called once per written buffer, in write order, with the id given to write().
    using DoneCallback = std::function<void(uint64_t bufferId)>;

    virtual ~AudioDevice() = default;

    // Queues `bytes` bytes (whole frames) at `data` for playing.
    virtual void write(uint64_t bufferId, const uint8_t* data, size_t bytes) = 0;
    // Bytes played since the device was opened.
    virtual uint64_t positionBytes() = 0;
    // Stops at once and returns every pending buffer through the done callback before it returns.
    virtual void reset() = 0;
    // A name for log lines: "ALSA default", "null", "fake".
    virtual std::string name() const = 0;
};

// ALSA playback on `deviceName` ("default", "null", "hw:0"...); empty when it cannot be opened.
std::unique_ptr<AudioDevice> openAlsaAudioDevice(const std::string& deviceName, const AudioFormat& format,
                                                 AudioDevice::DoneCallback done);
// A device that consumes buffers in real time and reports the position from elapsed frames.
std::unique_ptr<AudioDevice> openNullAudioDevice(const AudioFormat& format, AudioDevice::DoneCallback done);
// ALSA's "default" device, or the null device (with one warning line) when no sound device opens.
std::unique_ptr<AudioDevice> openAudioDevice(const AudioFormat& format, AudioDevice::DoneCallback done);

}  // namespace platform
