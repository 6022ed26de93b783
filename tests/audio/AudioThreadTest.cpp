#include "audio/PcmPlayer.h"
#include "audio/PlaybackPosController.h"
#include "document/model/PcmTrack.h"
#include "foundation/base/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace marqo {
namespace {

// Refills on a worker while the UI thread drags the track's offset, mutes the player and
// finally drops the track.
TEST(PcmPlayerThread, ConcurrentFillOffsetChangesAndTrackRemoval) {
    auto track = PcmTrack::create();
    track->setSamples(2, 44100, std::vector<int16_t>(2 * 44100, 1000));
    auto player = PcmPlayer::create([] { return 100; }, track);
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        auto buffer = DataBuffer::create(44100, 2, 4410, 16);
        int64_t position = 0;
        while (!stop.load()) {
            player->fill(buffer, position, 75);
            position = (position + 3307) % 44100;
        }
    });
    for (int i = 0; i < 200; ++i) {
        track->offsetFrames = i * 10;
        player->setMuted(i % 2 == 0);
        player->sourceId();
    }
    track.reset();
    stop.store(true);
    worker.join();
    EXPECT_FALSE(player->hasSource());
}

// The rendering thread reads the clock while a refill task reports positions.
TEST(PlaybackPosControllerThread, ConcurrentUpdateAndReads) {
    setLogSink([](std::string_view) {});  // a correction line per speed change
    auto clock = PlaybackPosController::create(true);
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop.load()) {
            clock->tick();
            clock->position();
        }
    });
    for (int i = 0; i < 1000; ++i) clock->update(i * 100, i % 2 == 0 ? 100 : 50, true);
    stop.store(true);
    reader.join();
    setLogSink({});
    EXPECT_EQ(clock->basePosMs.load() % 100, 0);
}

}  // namespace
}  // namespace marqo
