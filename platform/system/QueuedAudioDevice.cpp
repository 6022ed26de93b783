/*
 * Feeds written buffers to a sink from one device thread and hands their ids to done_ once the
 * frames are taken, a reset drops them or the device closes. Callers only change state under
 * mutex_ and wake run, which alone takes buffers off the queue and calls the sink. The mutex is
 * released around sink and done calls, so a callback may call write.
 */
#include "platform/system/QueuedAudioDevice.h"

#include <vector>

namespace platform {

QueuedAudioDevice::QueuedAudioDevice(const AudioFormat& format, DoneCallback done)
    : format_(format), done_(std::move(done)) {}

QueuedAudioDevice::~QueuedAudioDevice() {
    shutdown();
}

void QueuedAudioDevice::start() {
    thread_ = std::thread([this] { run(); });
}

// A second call, as from the base destructor, finds no joinable thread and does nothing more. A
// derived class calls it first, while its sinkWrite and sinkDrop still exist for run.
void QueuedAudioDevice::shutdown() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void QueuedAudioDevice::write(uint64_t bufferId, const uint8_t* data, size_t bytes) {
    {
        std::lock_guard lock(mutex_);
        // Only the pointer is queued, so the bytes must stay valid until the done call. A partial
        // frame is cut: with 4-byte frames, 1003 bytes become 1000.
        queue_.push_back({bufferId, data, bytes - bytes % format_.frameBytes(), 0});
    }
    wake_.notify_all();
}

void QueuedAudioDevice::reset() {
    std::unique_lock lock(mutex_);
    if (!thread_.joinable() || stopping_) return;
    // The ticket lets several callers wait at once. A done callback must not call reset, since the
    // device thread would then wait for itself.
    const uint64_t ticket = ++resetRequests_;
    wake_.notify_all();
    resetDone_.wait(lock, [&] { return resetsHandled_ >= ticket || stopping_; });
}

void QueuedAudioDevice::run() {
    const size_t frameBytes = format_.frameBytes();
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (resetRequests_ != resetsHandled_) {
            std::vector<uint64_t> returned;
            for (const Pending& p : queue_) returned.push_back(p.id);
            queue_.clear();
            lock.unlock();
            sinkDrop();
            for (uint64_t id : returned) done_(id);
            lock.lock();
            resetsHandled_ = resetRequests_;
            resetDone_.notify_all();
            continue;
        }
        if (queue_.empty()) {
            wake_.wait(lock,
                       [&] { return stopping_ || !queue_.empty() || resetRequests_ != resetsHandled_; });
            continue;
        }
        Pending& front = queue_.front();
        const uint8_t* data = front.data + front.written;
        const size_t frames = (front.bytes - front.written) / frameBytes;
        lock.unlock();
        // A buffer without a whole frame skips the sink and completes below, with 0 of 0 bytes
        // written.
        const size_t taken = frames ? sinkWrite(data, frames) : 0;
        lock.lock();
        // A reset while the sink was busy has already emptied the queue: its buffers are returned.
        if (resetRequests_ != resetsHandled_ || queue_.empty()) continue;
        Pending& current = queue_.front();
        current.written += taken * frameBytes;
        if (current.written >= current.bytes) {
            const uint64_t id = current.id;
            queue_.pop_front();
            lock.unlock();
            done_(id);
            lock.lock();
        }
    }
    // Buffers still queued at close are returned too, so no caller waits for them.
    std::vector<uint64_t> returned;
    for (const Pending& p : queue_) returned.push_back(p.id);
    queue_.clear();
    resetDone_.notify_all();
    lock.unlock();
    for (uint64_t id : returned) done_(id);
}

}  // namespace platform
