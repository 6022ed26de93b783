#pragma once
// A device for tests: it keeps written buffers until the test completes them, and reports the
// position the test sets. complete*() run the done callback on the calling thread.

#include "platform/system/AudioDevice.h"

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

class FakeAudioDevice final : public AudioDevice {
  public:
    struct Written {
        uint64_t id;
        std::vector<uint8_t> bytes;  // a copy taken at write
    };

    explicit FakeAudioDevice(DoneCallback done) : done_(std::move(done)) {}

    void write(uint64_t bufferId, const uint8_t* data, size_t bytes) override {
        std::lock_guard lock(mutex_);
        pending_.push_back({bufferId, std::vector<uint8_t>(data, data + bytes)});
        history_.push_back(pending_.back());
    }
    uint64_t positionBytes() override {
        std::lock_guard lock(mutex_);
        return position_;
    }
    void reset() override {
        std::deque<Written> returned;
        {
            std::lock_guard lock(mutex_);
            returned.swap(pending_);
            ++resets_;
        }
        for (const auto& w : returned) done_(w.id);
    }
    std::string name() const override { return "fake"; }

    // Finishes the oldest pending buffer; false when none is pending.
    bool completeNext() {
        uint64_t id;
        {
            std::lock_guard lock(mutex_);
            if (pending_.empty()) return false;
            id = pending_.front().id;
            pending_.pop_front();
        }
        done_(id);
        return true;
    }
    void setPositionBytes(uint64_t bytes) {
        std::lock_guard lock(mutex_);
        position_ = bytes;
    }
    size_t pendingCount() {
        std::lock_guard lock(mutex_);
        return pending_.size();
    }
    std::vector<Written> history() {
        std::lock_guard lock(mutex_);
        return history_;
    }
    int resets() {
        std::lock_guard lock(mutex_);
        return resets_;
    }

  private:
    DoneCallback done_;
    std::mutex mutex_;
    std::deque<Written> pending_;
    std::vector<Written> history_;
    uint64_t position_ = 0;
    int resets_ = 0;
};

// Forwards to a fake the test keeps, so the fake outlives the mixer's close of it.
class SharedFakeAudioDevice final : public AudioDevice {
  public:
    explicit SharedFakeAudioDevice(std::shared_ptr<FakeAudioDevice> fake) : fake(std::move(fake)) {}
    void write(uint64_t id, const uint8_t* data, size_t bytes) override { fake->write(id, data, bytes); }
    uint64_t positionBytes() override { return fake->positionBytes(); }
    void reset() override { fake->reset(); }
    std::string name() const override { return "fake"; }

  private:
    std::shared_ptr<FakeAudioDevice> fake;
};

}  // namespace platform
