// The mixer over fake devices: the test fires each completion, the mixer's refill thread
// handles it (hence the Thread suite: these run under ThreadSanitizer too).
#include "tests/audio/MixerTestRig.h"

#include <cstring>
#include <stdexcept>

#include "audio/PcmPlayer.h"
#include "document/model/PcmTrack.h"
#include "platform/system/KeepAwake.h"
#include "tests/support/LogCapture.h"

namespace marqo::mixertest {
namespace {

struct SpeedCase {
    int32_t speed;
    // Timeline frames the first, second and third buffers start at: n x 4,410 x speed / 100,
    // the fraction of a frame carried from block to block.
    int64_t starts[4];
};

class AudioMixerThreadSpeed : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(AudioMixerThreadSpeed, WritesTwoBuffersAndAdvancesBySpeed) {
    MixerRig rig;
    rig.speed->setSpeed(GetParam().speed);
    rig.mixer->play(0);
    ASSERT_EQ(rig.mixer->state, AudioMixer::Playing);
    ASSERT_EQ(rig.written(), 2u);
    for (const auto& w : rig.devices.last().history()) {
        EXPECT_EQ(w.bytes.size(), kBufferBytes);
        int16_t first;
        std::memcpy(&first, w.bytes.data(), sizeof first);
        EXPECT_EQ(first, 1000);  // the player's block reached the device
    }
    const auto& starts = GetParam().starts;
    EXPECT_EQ(rig.mixer->getCurrentSample(), starts[2]);
    rig.complete(kBufferBytes);
    ASSERT_EQ(rig.written(), 3u);
    EXPECT_EQ(rig.mixer->getCurrentSample(), starts[3]);
    const auto calls = rig.player->recorded();
    ASSERT_EQ(calls.size(), 3u);
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].position, starts[i]);
        EXPECT_EQ(calls[i].speed, GetParam().speed);
    }
    rig.mixer->stopLocked();
}

INSTANTIATE_TEST_SUITE_P(Speeds, AudioMixerThreadSpeed,
                         ::testing::Values(SpeedCase{100, {0, 4410, 8820, 13230}},
                                           SpeedCase{50, {0, 2205, 4410, 6615}},
                                           // 5,512.5 frames a block: the half frame is not lost.
                                           SpeedCase{125, {0, 5512, 11025, 16537}},
                                           SpeedCase{75, {0, 3307, 6615, 9922}},
                                           SpeedCase{33, {0, 1455, 2910, 4365}}));

struct ReportCase {
    const char* name;
    int32_t speed;
    int64_t playMs;
    int completionsBefore;  // buffers finished (at their own end) before the one reported
    uint64_t playedBytes;   // the device's count when the reported buffer finishes
    int64_t heardMs;
};

class AudioMixerThreadReport : public ::testing::TestWithParam<ReportCase> {};

// The clock is told the timeline position heard: the played byte located in the block holding
// it, that block covering its frames x speed / 100 of the timeline.
TEST_P(AudioMixerThreadReport, ReportsTheTimelinePositionHeard) {
    const ReportCase& c = GetParam();
    MixerRig rig;
    rig.speed->setSpeed(c.speed);
    rig.mixer->play(c.playMs);
    for (int i = 0; i < c.completionsBefore; ++i) rig.complete((i + 1) * kBufferBytes);
    rig.complete(c.playedBytes);
    EXPECT_TRUE(rig.clock->playing);
    EXPECT_EQ(rig.clock->basePosMs, c.heardMs);
    EXPECT_EQ(rig.clock->speedPercent, c.speed);
    rig.mixer->stopLocked();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AudioMixerThreadReport,
    ::testing::Values(
        // The buffer filled from frame 88,200 ends at 92,610 (2,100 ms); 400 bytes (100 frames,
        // 2 ms) of the next one are played.
        ReportCase{"At100", 100, 1800, 2, 3 * kBufferBytes + 400, 2102},
        // At 50 % a buffer covers 2,205 frames: 2,205 + 50 frames = 51 ms (not 102).
        ReportCase{"At50", 50, 0, 0, kBufferBytes + 400, 51},
        // At 200 % a buffer covers 8,820 frames: 8,820 + 200 frames = 204 ms (not 102).
        ReportCase{"At200", 200, 0, 0, kBufferBytes + 400, 204},
        // A device that reports a buffer done when it took it (as ALSA does) is still playing
        // it: 13,640 bytes into the first buffer are 3,410 frames, 77 ms.
        ReportCase{"DeviceBehind", 100, 0, 0, kBufferBytes - 4000, 77},
        // A device that ran dry has played everything written: the end of the second buffer.
        ReportCase{"DeviceRanDry", 100, 0, 0, 10 * kBufferBytes, 200}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AudioMixerThread, PauseFreezesTheClockAndResumeWritesOnlyReturnedBuffers) {
    MixerRig rig;
    rig.mixer->play(0);
    rig.mixer->pause();
    EXPECT_EQ(rig.mixer->state, AudioMixer::Paused);
    rig.complete(kBufferBytes);
    EXPECT_EQ(rig.written(), 2u);  // nothing new while paused
    EXPECT_FALSE(rig.clock->playing);

    // Buffer 1 is still in the device: only buffer 0 is written again.
    rig.mixer->resume();
    EXPECT_EQ(rig.mixer->state, AudioMixer::Playing);
    EXPECT_TRUE(rig.clock->playing);
    ASSERT_EQ(rig.written(), 3u);
    EXPECT_EQ(rig.player->recorded().back().position, 2 * kBufferFrames);
    rig.complete(2 * kBufferBytes);
    EXPECT_EQ(rig.written(), 4u);
    rig.mixer->stopLocked();
}

TEST(AudioMixerThread, ResumeWhileBothBuffersAreQueuedWritesNothingTwice) {
    MixerRig rig;
    rig.mixer->play(0);
    rig.mixer->pause();
    rig.mixer->resume();
    EXPECT_EQ(rig.written(), 2u);
    rig.complete(kBufferBytes);
    rig.complete(2 * kBufferBytes);
    // Each buffer was written again only after it came back, in order (the low bit of an id
    // names the buffer).
    const auto history = rig.devices.last().history();
    ASSERT_EQ(history.size(), 4u);
    EXPECT_EQ(history[2].id & 1, history[0].id & 1);
    EXPECT_EQ(history[3].id & 1, history[1].id & 1);
    rig.mixer->stopLocked();
}

TEST(AudioMixerThread, SetPositionMovesTheClockOnlyWhenNotPlaying) {
    MixerRig rig;
    rig.mixer->play(0);
    rig.mixer->pause();
    rig.mixer->setPosition(2000);
    EXPECT_EQ(rig.mixer->getCurrentSample(), 88200);
    EXPECT_EQ(rig.clock->basePosMs, 2000);
    EXPECT_FALSE(rig.clock->playing);

    rig.mixer->resume();
    const int64_t anchored = rig.clock->basePosMs;
    rig.mixer->setPosition(5000);
    EXPECT_EQ(rig.mixer->getCurrentSample(), 220500 + 0);
    EXPECT_EQ(rig.clock->basePosMs, anchored);  // the next finished buffer corrects it
    rig.mixer->stopLocked();

    // Without a clock nothing moves.
    MixerRig bare;
    bare.mixer->setPositionController(nullptr);
    bare.mixer->setPosition(1000);
    EXPECT_EQ(bare.mixer->getCurrentSample(), 0);
}

TEST(AudioMixerThread, ReachingTheEndFinishesOnceAndDropsThePlayers) {
    MixerRig rig;
    const int keepAwakeBefore = platform::KeepAwake::activeRequests();
    rig.mixer->setEndPosition(150);  // 6,615 frames: the third block is never filled
    rig.mixer->play(0);
    EXPECT_EQ(platform::KeepAwake::activeRequests(), keepAwakeBefore + 1);
    rig.complete(kBufferBytes);

    EXPECT_EQ(rig.mixer->state, AudioMixer::Finished);
    EXPECT_EQ(rig.finishCalls, 1);
    EXPECT_EQ(rig.mixer->playerCount(), 0u);
    EXPECT_EQ(rig.mixer->getCurrentSample(), 0);
    EXPECT_EQ(rig.devices.last().resets(), 1);  // the device was reset and closed
    EXPECT_EQ(rig.written(), 2u);
    EXPECT_FALSE(rig.clock->playing);
    EXPECT_EQ(platform::KeepAwake::activeRequests(), keepAwakeBefore);

    // The buffer the reset returned, and any repeat of the old ids, change nothing.
    for (const auto& w : rig.devices.last().history()) rig.devices.callbacks.back()(w.id);
    rig.mixer->waitForRefills();
    EXPECT_EQ(rig.finishCalls, 1);
    EXPECT_EQ(rig.mixer->state, AudioMixer::Finished);

    // Stopping afterwards returns to Stopped without another finish.
    rig.mixer->stopLocked();
    EXPECT_EQ(rig.mixer->state, AudioMixer::Stopped);
    EXPECT_EQ(rig.finishCalls, 1);
}

TEST(AudioMixerThread, AnEndAtTheStartFinishesWithoutWriting) {
    MixerRig rig;
    rig.mixer->setEndPosition(0);
    rig.mixer->play(0);
    rig.mixer->waitForRefills();
    EXPECT_EQ(rig.mixer->state, AudioMixer::Finished);
    EXPECT_EQ(rig.finishCalls, 1);
    EXPECT_EQ(rig.written(), 0u);
}

TEST(AudioMixerThread, CompletionsOfAnEarlierPlaybackAreIgnored) {
    MixerRig rig;
    rig.mixer->play(0);
    const auto firstIds = rig.devices.last().history();
    const auto firstDone = rig.devices.callbacks.back();
    rig.mixer->stopLocked();
    EXPECT_EQ(rig.mixer->state, AudioMixer::Stopped);

    rig.mixer->addPlayer(rig.player);
    rig.mixer->play(1000);
    ASSERT_EQ(rig.devices.count(), 2u);
    const int64_t sample = rig.mixer->getCurrentSample();
    const int64_t clockAnchor = rig.clock->basePosMs;

    // Late completions of the first playback, through its own device's callback.
    rig.timer->now += 1'000'000;
    for (const auto& w : firstIds) firstDone(w.id);
    rig.mixer->waitForRefills();
    EXPECT_EQ(rig.written(), 2u);
    EXPECT_EQ(rig.mixer->getCurrentSample(), sample);
    EXPECT_EQ(rig.clock->basePosMs, clockAnchor);

    // A buffer of this playback reported twice is refilled once.
    const uint64_t current = rig.devices.last().history().front().id;
    rig.complete(kBufferBytes);
    rig.devices.callbacks.back()(current);
    rig.mixer->waitForRefills();
    EXPECT_EQ(rig.written(), 3u);
    rig.mixer->stopLocked();
}

TEST(AudioMixerThread, PlayWhilePlayingDoesNothingAndWhilePausedStartsAfresh) {
    MixerRig rig;
    rig.mixer->play(0);
    rig.mixer->play(5000);
    EXPECT_EQ(rig.devices.count(), 1u);
    EXPECT_EQ(rig.mixer->getCurrentSample(), 2 * kBufferFrames);

    rig.mixer->pause();
    rig.mixer->play(2000);  // closes the open device itself: no wait on its own lock
    ASSERT_EQ(rig.devices.count(), 2u);
    EXPECT_EQ(rig.devices.opened[0]->resets(), 1);
    EXPECT_EQ(rig.mixer->state, AudioMixer::Playing);
    EXPECT_EQ(rig.mixer->playerCount(), 1u);
    EXPECT_EQ(rig.player->recorded().back().position, 88200 + kBufferFrames);
    rig.mixer->stopLocked();
}

TEST(AudioMixerThread, PlaysBeforeTheSongStart) {
    MixerRig rig;
    rig.mixer->play(-2000);
    EXPECT_EQ(rig.player->recorded().front().position, -88200);
    EXPECT_EQ(rig.clock->basePosMs, -2000);
    rig.mixer->stopLocked();
}

TEST(AudioMixerThread, AddPlayerReplacesTheSameTrackAndDropsPlayersWithoutOne) {
    MixerRig rig;
    auto gone = std::make_shared<ConstantPlayer>(9, 1);
    rig.mixer->addPlayer(gone);
    EXPECT_EQ(rig.mixer->playerCount(), 2u);
    gone->alive = false;
    auto again = std::make_shared<ConstantPlayer>(7, 2000);
    rig.mixer->addPlayer(again);
    EXPECT_EQ(rig.mixer->playerCount(), 1u);
    rig.mixer->play(0);
    EXPECT_TRUE(rig.player->recorded().empty());
    EXPECT_EQ(again->recorded().size(), 2u);
    rig.mixer->stopLocked();
}

TEST(AudioMixerThread, PlayersAreSummed) {
    MixerRig rig;
    rig.mixer->addPlayer(std::make_shared<ConstantPlayer>(8, 234));
    rig.mixer->play(0);
    int16_t first;
    std::memcpy(&first, rig.devices.last().history().front().bytes.data(), sizeof first);
    EXPECT_EQ(first, 1234);
    rig.mixer->stopLocked();
}

// A player whose rendering throws is silent; both buffers stay in flight and the rest is heard.
TEST(AudioMixerThread, AFailingPlayerIsSilentAndPlaybackGoesOn) {
    class FailingPlayer final : public ConstantPlayer {
      public:
        FailingPlayer() : ConstantPlayer(8, 5) {}
        int64_t fill(std::shared_ptr<DataBuffer>, int64_t, int32_t) override {
            throw std::runtime_error("decoder lost");
        }
    };
    marqo::testing::LogCapture log;
    MixerRig rig;
    rig.mixer->addPlayer(std::make_shared<FailingPlayer>());
    rig.mixer->play(0);
    ASSERT_EQ(rig.written(), 2u);
    rig.complete(kBufferBytes);
    ASSERT_EQ(rig.written(), 3u);
    for (const auto& buffer : rig.devices.last().history()) {
        int16_t first;
        std::memcpy(&first, buffer.bytes.data(), sizeof first);
        EXPECT_EQ(first, 1000);
    }
    EXPECT_TRUE(
        log.contains("Strumvane E: AudioMixer: a player failed to render: std::runtime_error: decoder lost"));
    rig.mixer->stopLocked();
}

// At normal speed the backing track's own samples reach the device, block after block.
TEST(AudioMixerThread, TheBackingTrackReachesTheDeviceUnchanged) {
    MixerRig rig;
    std::vector<int16_t> samples(3 * kBufferFrames * 2);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i * 7 % 20011 - 10000);
    auto track = PcmTrack::create();
    track->setSamples(2, 44100, std::vector<int16_t>(samples));
    rig.player->alive = false;  // dropped by the next addPlayer
    rig.mixer->addPlayer(PcmPlayer::create([] { return 40; }, track));
    ASSERT_EQ(rig.mixer->playerCount(), 1u);
    rig.mixer->play(0);
    rig.complete(kBufferBytes);
    const auto history = rig.devices.last().history();
    ASSERT_EQ(history.size(), 3u);
    for (size_t b = 0; b < 3; ++b) {
        ASSERT_EQ(history[b].bytes.size(), kBufferBytes);
        EXPECT_EQ(std::memcmp(history[b].bytes.data(), samples.data() + b * kBufferFrames * 2, kBufferBytes),
                  0)
            << b;
    }
    rig.mixer->stopLocked();
}

TEST(AudioMixerThread, ADeviceThatDoesNotOpenLeavesTheClockRunning) {
    MixerRig rig;
    rig.devices.failToOpen = true;
    rig.mixer->play(1000);
    EXPECT_EQ(rig.mixer->state, AudioMixer::Playing);
    EXPECT_TRUE(rig.clock->playing);
    EXPECT_EQ(rig.clock->basePosMs, 1000);
    rig.mixer->stopLocked();
    EXPECT_EQ(rig.mixer->state, AudioMixer::Stopped);
}

TEST(AudioMixerThread, TheFinishCallbackMayStartPlaybackAgain) {
    MixerRig rig;
    AudioMixerWin* mixer = rig.mixer.get();
    auto player = rig.player;
    rig.mixer->setFinishCallback([&rig, mixer, player] {
        if (++rig.finishCalls == 1) {
            mixer->addPlayer(player);
            mixer->play(0);
        }
    });
    rig.mixer->setEndPosition(150);
    rig.mixer->play(0);
    rig.complete(kBufferBytes);
    EXPECT_EQ(rig.finishCalls, 1);
    EXPECT_EQ(rig.mixer->state, AudioMixer::Playing);
    EXPECT_EQ(rig.devices.count(), 2u);
    EXPECT_EQ(rig.written(), 2u);
    rig.mixer->stopLocked();
}

}  // namespace
}  // namespace marqo::mixertest
