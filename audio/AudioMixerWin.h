#pragma once
// The mixer over our sound device (platform/system/AudioDevice.h): 44,100 Hz, 2 channels,
// 16 bits, two device buffers of "pcmPlayback/bufferTime" milliseconds in flight.
//
// Every playback (each play, closed by each stop) has its own generation number, carried with
// the write number in the id of every buffer written; a completion is acted on only when it
// belongs to the current playback and names the very write the device still holds, so
// completions returned by a reset, left over from an earlier playback or reported twice are
// ignored, and a buffer written before a pause is never written again before the device has
// returned it.
//
// Thread safety: as AudioMixer. The device's done callback runs on the device's own thread (or
// inside reset()) and only hands the buffer id to the refill thread; the refill thread handles
// completions under `mixerMutex` and then, outside it, calls the finish callback. `poolMutex`
// guards `bufferPool` alone and is taken inside `mixerMutex`, never the reverse. The mixer must
// not be released from its own finish callback.

#include <memory>
#include <vector>

#include "audio/AudioMixer.h"
#include "audio/PlayedBlocks.h"
#include "audio/RefillThread.h"
#include "audio/WaveBuffer.h"
#include "platform/system/AudioDevice.h"

namespace marqo {

class DataBuffer;

class AudioMixerWin : public AudioMixer {
  public:
    // Opens the device for a playback; may return an empty pointer (nothing is then played).
    using DeviceFactory = std::function<std::unique_ptr<platform::AudioDevice>(
        const platform::AudioFormat& format, platform::AudioDevice::DoneCallback done)>;

    // Plays through ALSA's "default" device, or the real-time null device when none opens.
    static std::shared_ptr<AudioMixerWin> create(const std::shared_ptr<AppContext>& context);
    // Plays through the devices `factory` opens (tests, benchmarks).
    static std::shared_ptr<AudioMixerWin> create(const std::shared_ptr<AppContext>& context,
                                                 DeviceFactory factory);

    // Stops playback and the refill thread.
    ~AudioMixerWin() override;

    void play(int64_t ms) override;
    void pause() override;
    void resume() override;
    void stopLocked() override;
    void stop() override;

    // Blocks until every completion the device has reported so far was handled (and the finish
    // callback it led to has run). Not from the finish callback.
    void waitForRefills();

  private:
    AudioMixerWin(const std::shared_ptr<AppContext>& context, DeviceFactory factory);

    // Device thread: hand the completion on.
    void onDeviceDone(uint64_t bufferId);
    // Refill thread.
    void onRefillItem(uint64_t item);
    void onBufferDone(uint64_t bufferId);
    // Fills and writes every buffer the device does not hold, while playing.
    void fillIdleBuffers();
    // Fills buffer `index` from `currentSample` and writes it; at the end position stops
    // instead and has the finish callback called.
    void fillNextBuffer(size_t index);
    // Releases the keep-awake request, resets and closes the device; the playback's generation
    // ends, so whatever the reset returns is ignored.
    void closeDevice();
    int64_t readBufferFrames() const;
    // Generation in the high 24 bits, then the write number of this playback, then the buffer.
    uint64_t nextBufferId(size_t index) { return generation << 40 | (++writes & kWriteMask) << 1 | index; }
    static constexpr uint64_t kWriteMask = (uint64_t{1} << 39) - 1;

    std::shared_ptr<DataBuffer> takeBlock();
    void returnBlock(const std::shared_ptr<DataBuffer>& block);

    const DeviceFactory deviceFactory;
    // Guarded by mixerMutex:
    std::unique_ptr<platform::AudioDevice> device;
    std::vector<std::unique_ptr<WaveBuffer>> waveBuffers;
    int64_t bufferIndex = 0;
    int64_t blockFrames = 0;
    uint64_t generation = 1;
    uint64_t writes = 0;
    PlayedBlocks played;
    bool keepAwakeHeld = false;
    // Guarded by poolMutex. A vector, so that once it has grown to the blocks one refill uses,
    // taking and returning blocks allocates nothing.
    std::mutex poolMutex;
    std::vector<std::shared_ptr<DataBuffer>> bufferPool;

    RefillThread refills;  // last: its thread starts once the rest is ready and stops first
};

}  // namespace marqo
