/*
 * Runs the null, ALSA and fake audio devices and checks that written buffers come back through the
 * done callback in write order, also when a reset or closing cuts them short. An id goes in with
 * write and comes out in the callback, which appends it to a DoneLog that the test waits on or
 * copies. The last test is separate and covers the KeepAwake request count.
 */
#include "platform/system/AudioDevice.h"
#include "platform/system/FakeAudioDevice.h"
#include "platform/system/KeepAwake.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {
namespace {

// Collects done calls from the device thread.
struct DoneLog {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<uint64_t> ids;

    // The callback keeps a pointer to this log, so the log must outlive the device. The tests
    // declare it first, which makes it the last to be destroyed.
    AudioDevice::DoneCallback callback() {
        return [this](uint64_t id) {
            std::lock_guard lock(mutex);
            ids.push_back(id);
            changed.notify_all();
        };
    }
    // Returns false when the limit passes with too few ids. The count is a total since the log was
    // made, as ids is never cleared, and calls that came before the wait count too.
    bool waitFor(size_t count, std::chrono::seconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, [&] { return ids.size() >= count; });
    }
    std::vector<uint64_t> snapshot() {
        std::lock_guard lock(mutex);
        return ids;
    }
};

// A frame is 2 channels of 2 bytes, so one second takes 44100 * 4 = 176400 bytes.
const AudioFormat kFormat{44100, 2, 16};

// 20 ms of silence: 882 frames of 4 bytes.
std::vector<uint8_t> shortBuffer() {
    return std::vector<uint8_t>(882 * 4, 0);
}

// The buffers stay alive until all five are reported done or the wait fails. A failed ASSERT
// leaves only this helper, and the calling test goes on.
void playsBuffersInOrder(AudioDevice& device, DoneLog& log) {
    std::vector<std::vector<uint8_t>> buffers(5, shortBuffer());
    for (uint64_t i = 0; i < buffers.size(); ++i) device.write(i + 1, buffers[i].data(), buffers[i].size());
    ASSERT_TRUE(log.waitFor(5)) << device.name();
    EXPECT_EQ(log.snapshot(), (std::vector<uint64_t>{1, 2, 3, 4, 5})) << device.name();
}

TEST(AudioDeviceThreads, NullDevicePlaysInOrderAndCountsPlayedBytes) {
    DoneLog log;
    auto device = openNullAudioDevice(kFormat, log.callback());
    playsBuffersInOrder(*device, log);
    // Five 20 ms buffers were accepted; once the play head has passed them all they count fully.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // That is 17640 bytes, or 100 ms of sound, which the 150 ms sleep outlasts.
    EXPECT_EQ(device->positionBytes(), 5u * 882 * 4);
}

TEST(AudioDeviceThreads, ResetReturnsEveryPendingBufferBeforeItReturns) {
    DoneLog log;
    auto device = openNullAudioDevice(kFormat, log.callback());
    std::vector<uint8_t> longBuffer(44100 * 4 * 2, 0);  // two seconds each
    device->write(7, longBuffer.data(), longBuffer.size());
    device->write(8, longBuffer.data(), longBuffer.size());
    // After 30 ms the first two-second buffer has barely begun, so both are still pending at the
    // reset.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    device->reset();
    // There is no waitFor here on purpose: both callbacks must have run by the time reset returns.
    EXPECT_EQ(log.snapshot(), (std::vector<uint64_t>{7, 8}));
    EXPECT_LT(device->positionBytes(), longBuffer.size());
    // The device goes on working after a reset.
    auto more = shortBuffer();
    device->write(9, more.data(), more.size());
    // The log still holds 7 and 8, so the new buffer makes the third id.
    ASSERT_TRUE(log.waitFor(3));
}

TEST(AudioDeviceThreads, ClosingReturnsWhatIsStillQueued) {
    DoneLog log;
    std::vector<uint8_t> longBuffer(44100 * 4 * 2, 0);
    {
        auto device = openNullAudioDevice(kFormat, log.callback());
        device->write(1, longBuffer.data(), longBuffer.size());
    }
    // The block's end destroyed the device, and the id must be logged by then, without a wait.
    EXPECT_EQ(log.snapshot(), (std::vector<uint64_t>{1}));
}

TEST(AudioDeviceThreads, AlsaNullPcmOpensPlaysAndCloses) {
    DoneLog log;
    auto device = openAlsaAudioDevice("null", kFormat, log.callback());
    ASSERT_TRUE(device) << "ALSA's null PCM should always open";
    EXPECT_EQ(device->name(), "ALSA null");
    playsBuffersInOrder(*device, log);
    device->reset();
}

TEST(AudioDeviceThreads, MissingAlsaDeviceGivesNothing) {
    DoneLog log;
    EXPECT_FALSE(openAlsaAudioDevice("no-such-device-xyz", kFormat, log.callback()));
}

TEST(AudioDevice, FakeDeviceCompletesOnRequest) {
    DoneLog log;
    FakeAudioDevice device(log.callback());
    auto a = shortBuffer();
    device.write(1, a.data(), a.size());
    device.write(2, a.data(), a.size());
    EXPECT_TRUE(device.completeNext());
    EXPECT_EQ(log.snapshot(), (std::vector<uint64_t>{1}));
    device.reset();
    EXPECT_EQ(log.snapshot(), (std::vector<uint64_t>{1, 2}));
    EXPECT_FALSE(device.completeNext());
}

TEST(KeepAwake, ReleaseFromAnotherThreadBalancesAcquire) {
    // The count belongs to the whole process, so the test compares with the value it found instead
    // of with 0.
    const int before = KeepAwake::activeRequests();
    KeepAwake::acquire();
    std::thread([] { KeepAwake::release(); }).join();
    EXPECT_EQ(KeepAwake::activeRequests(), before);
    KeepAwake::release();  // an extra release never goes below zero
    EXPECT_GE(KeepAwake::activeRequests(), 0);
}

}  // namespace
}  // namespace platform
