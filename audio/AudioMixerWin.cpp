#include "audio/AudioMixerWin.h"

#include <algorithm>
#include <exception>
#include <string>

#include "app/context/AppContext.h"
#include "audio/DataBuffer.h"
#include "audio/PlayerBase.h"
#include "foundation/base/Limits.h"
#include "foundation/base/Log.h"
#include "platform/system/KeepAwake.h"

namespace marqo {
namespace {

// The refill thread's item that calls the finish callback; buffer ids are never 0 (their
// write number starts at 1).
constexpr uint64_t kFinishItem = 0;

}  // namespace

std::shared_ptr<AudioMixerWin> AudioMixerWin::create(const std::shared_ptr<AppContext>& context) {
    return create(context, [](const platform::AudioFormat& format, platform::AudioDevice::DoneCallback done) {
        return platform::openAudioDevice(format, std::move(done));
    });
}

std::shared_ptr<AudioMixerWin> AudioMixerWin::create(const std::shared_ptr<AppContext>& context,
                                                     DeviceFactory factory) {
    return std::shared_ptr<AudioMixerWin>(new AudioMixerWin(context, std::move(factory)));
}

AudioMixerWin::AudioMixerWin(const std::shared_ptr<AppContext>& context, DeviceFactory factory)
    : AudioMixer(context),
      deviceFactory(std::move(factory)),
      refills([this](uint64_t item) { onRefillItem(item); }) {
    waveBuffers.reserve(2);
}

AudioMixerWin::~AudioMixerWin() {
    std::lock_guard lock(mixerMutex);
    closeDevice();
}

void AudioMixerWin::play(int64_t ms) {
    std::lock_guard lock(mixerMutex);
    if (state == Playing) return;
    const int64_t frames = readBufferFrames();  // may throw: nothing has changed yet

    // An open device (playing paused) is closed here directly: the held form of stop, so
    // play never waits for its own lock; the players just added stay.
    closeDevice();
    platform::KeepAwake::acquire();
    keepAwakeHeld = true;
    currentSample = msToSamples(ms);
    advanceRemainder = 0;

    waveBuffers.clear();
    played.reset();
    writes = 0;
    blockFrames = frames;
    const platform::AudioFormat format{static_cast<uint32_t>(sampleRate), static_cast<uint16_t>(channels),
                                       static_cast<uint16_t>(bitsPerSample)};
    device = deviceFactory(format, [this](uint64_t id) { onDeviceDone(id); });
    for (int i = 0; i < 2; ++i)
        waveBuffers.push_back(
            std::make_unique<WaveBuffer>(static_cast<uint64_t>(frames), format.frameBytes()));
    bufferIndex = 1;  // the first block goes into buffer 0

    state = Playing;
    fillIdleBuffers();
    updateClock(ms, currentSpeed(), state == Playing);
}

void AudioMixerWin::pause() {
    std::lock_guard lock(mixerMutex);
    if (state == Playing) state = Paused;
}

void AudioMixerWin::resume() {
    std::lock_guard lock(mixerMutex);
    if (state != Paused) return;
    state = Playing;
    holdClock(currentSpeed(), true);
    fillIdleBuffers();
}

void AudioMixerWin::stopLocked() {
    std::lock_guard lock(mixerMutex);
    stop();
}

void AudioMixerWin::stop() {
    if (state != Stopped) {
        closeDevice();
        bufferIndex = 0;
    }
    AudioMixer::stop();
}

void AudioMixerWin::waitForRefills() {
    refills.waitIdle();
}

void AudioMixerWin::onDeviceDone(uint64_t bufferId) {
    refills.post(bufferId);
}

void AudioMixerWin::onRefillItem(uint64_t item) {
    if (item != kFinishItem) {
        onBufferDone(item);
        return;
    }
    std::function<void()> callback;
    {
        std::lock_guard lock(mixerMutex);
        callback = finishCallback;
    }
    if (callback) callback();
}

void AudioMixerWin::onBufferDone(uint64_t id) {
    std::lock_guard lock(mixerMutex);
    // Only a buffer of this playback that the device still held: resets and earlier
    // playbacks return theirs with another generation.
    if (!device || (id >> 40) != (generation & 0xFFFFFF)) return;
    const size_t index = id & 1;
    if (index >= waveBuffers.size() || !waveBuffers[index]->inFlight || waveBuffers[index]->writeId != id)
        return;
    waveBuffers[index]->inFlight = false;

    const int32_t speed = currentSpeed();
    if (state == Playing) {
        const int64_t heard = played.heardFrame(device->positionBytes());
        updateClock(heard * 1000 / sampleRate, speed, true);
        fillNextBuffer(index);
    } else if (state == Paused) {
        holdClock(speed, false);
    }
}

void AudioMixerWin::fillIdleBuffers() {
    if (!device) return;  // no device opened: nothing is played, the clock runs by itself
    const size_t order[2] = {static_cast<size_t>((bufferIndex + 1) % 2),
                             static_cast<size_t>(bufferIndex % 2)};
    for (size_t index : order) {
        if (state != Playing) return;
        if (!waveBuffers[index]->inFlight) fillNextBuffer(index);
    }
}

void AudioMixerWin::fillNextBuffer(size_t index) {
    if (currentSample >= endSample) {
        stop();
        state = Finished;
        refills.post(kFinishItem);
        return;
    }
    bufferIndex = static_cast<int64_t>(index);
    WaveBuffer& buffer = *waveBuffers[index];
    buffer.clear();

    std::shared_ptr<DataBuffer> out = takeBlock();
    out->zero();
    const int32_t speed = currentSpeed();
    for (const auto& player : players) {
        std::shared_ptr<DataBuffer> block = takeBlock();
        // A player that fails is silent for this block; the buffer is still written, so the
        // device keeps both buffers in flight and the other players go on being heard.
        try {
            if (player->fill(block, currentSample, speed) != 0) out->mixAdd(*block);
        } catch (...) {
            logCaughtException("AudioMixer: a player failed to render");
        }
        returnBlock(block);
    }

    // The block covers its frames x speed / 100 of the song timeline; the fraction of a frame
    // that does not make a whole one is carried into the next block.
    const int64_t exact = out->frames * speed + advanceRemainder;
    const int64_t advance = exact / 100;
    advanceRemainder = exact % 100;
    buffer.append(out->samples.data(), static_cast<uint64_t>(out->frames), currentSample,
                  currentSample + advance);
    currentSample += advance;
    returnBlock(out);

    played.written(buffer.byteLength(), buffer.blockStart, buffer.blockEnd);
    buffer.inFlight = true;
    buffer.writeId = nextBufferId(index);
    device->write(buffer.writeId, buffer.data(), buffer.byteLength());
}

void AudioMixerWin::closeDevice() {
    if (keepAwakeHeld) {
        platform::KeepAwake::release();
        keepAwakeHeld = false;
    }
    ++generation;  // from here every completion of the closing playback is stale
    if (device) {
        device->reset();  // returns every pending buffer before it returns
        device.reset();
    }
    for (auto& buffer : waveBuffers) buffer->inFlight = false;
}

int64_t AudioMixerWin::readBufferFrames() const {
    int32_t ms = appContext->config.getCachedInt(Config::IntKey::PcmPlaybackBufferTime);
    if (ms < limits::kMixerMinBufferTimeMs || ms > limits::kMixerMaxBufferTimeMs) {
        const int32_t kept = std::clamp(ms, limits::kMixerMinBufferTimeMs, limits::kMixerMaxBufferTimeMs);
        logWarning("AudioMixer: pcmPlayback/bufferTime " + std::to_string(ms) +
                   " ms is out of range, using " + std::to_string(kept) + " ms");
        ms = kept;
    }
    return sampleRate * ms / 1000;
}

std::shared_ptr<DataBuffer> AudioMixerWin::takeBlock() {
    {
        std::lock_guard lock(poolMutex);
        while (!bufferPool.empty()) {
            std::shared_ptr<DataBuffer> block = std::move(bufferPool.back());
            bufferPool.pop_back();
            // Blocks of an earlier buffer time (the configuration was reloaded) are let go.
            if (block->frames == blockFrames) return block;
        }
    }
    return DataBuffer::create(static_cast<int32_t>(sampleRate), channels, blockFrames, bitsPerSample);
}

void AudioMixerWin::returnBlock(const std::shared_ptr<DataBuffer>& block) {
    std::lock_guard lock(poolMutex);
    if (std::find(bufferPool.begin(), bufferPool.end(), block) == bufferPool.end())
        bufferPool.push_back(block);
}

}  // namespace marqo
