#pragma once
// The part the ALSA and null devices share: a queue of written buffers fed by a device thread to
// a sink that accepts frames at its own pace, with done calls in order and a reset that returns
// every pending buffer.

#include "platform/system/AudioDevice.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace platform {

class QueuedAudioDevice : public AudioDevice {
  public:
    QueuedAudioDevice(const AudioFormat& format, DoneCallback done);
    ~QueuedAudioDevice() override;

    void write(uint64_t bufferId, const uint8_t* data, size_t bytes) override;
    void reset() override;

  protected:
    // Starts the device thread; called by the implementation's constructor once its sink is ready.
    void start();
    // Stops and joins the device thread; called by the implementation's destructor first.
    void shutdown();

    // Hands up to `frames` frames to the sink, waiting at most about 20 ms for room; returns the
    // frames taken (0 when there was no room yet).
    virtual size_t sinkWrite(const uint8_t* data, size_t frames) = 0;
    // Throws away what the sink holds and makes it ready for new frames.
    virtual void sinkDrop() = 0;

    const AudioFormat format_;

  private:
    struct Pending {
        uint64_t id;
        const uint8_t* data;
        size_t bytes;
        size_t written;
    };

    void run();

    DoneCallback done_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable resetDone_;
    std::deque<Pending> queue_;
    bool stopping_ = false;
    uint64_t resetRequests_ = 0;
    uint64_t resetsHandled_ = 0;
    std::thread thread_;
};

}  // namespace platform
