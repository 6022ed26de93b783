// The play-along clock against the audio heard, in virtual time: a fake device plays the
// written buffers back to back at 44.1 frames per millisecond and reports each done when it has
// been played, or some milliseconds before (as a device with its own buffer does). Every
// millisecond the clock is read and compared with the song position being heard: the output
// frame played then, mapped back through the block that rendered it (frame j of a block rendered
// from p at speed s sounds at p + j x s / 100).
#include "tests/audio/MixerTestRig.h"

#include <cmath>

namespace marqo::mixertest {
namespace {

struct DriftCase {
    int32_t speed;
    int64_t leadMs;  // the device reports a buffer done this long before it has been played
};

std::string driftName(const ::testing::TestParamInfo<DriftCase>& info) {
    return "Speed" + std::to_string(info.param.speed) + "Lead" + std::to_string(info.param.leadMs);
}

class PlaybackDriftThread : public ::testing::TestWithParam<DriftCase> {};

TEST_P(PlaybackDriftThread, TheClockStaysWithTheAudioHeard) {
    const DriftCase c = GetParam();
    MixerRig rig;
    rig.speed->setSpeed(c.speed);
    rig.mixer->play(0);
    const int64_t anchor = rig.clock->baseTimeMs;

    constexpr int64_t kSeconds = 45;
    int64_t reported = 0;  // buffers the device has reported done
    double worst = 0;
    int64_t previousClock = 0;
    auto blocks = rig.player->recorded();
    for (int64_t t = 0; t <= kSeconds * 1000; ++t) {
        rig.timer->now = t;
        const int64_t played = t * 44100 / 1000;  // output frames played so far
        while ((reported + 1) * kBufferFrames <= played + c.leadMs * 44100 / 1000) {
            rig.devices.last().setPositionBytes(static_cast<uint64_t>(played) * 4);
            ASSERT_TRUE(rig.devices.last().completeNext()) << "at " << t << " ms";
            rig.mixer->waitForRefills();
            ++reported;
            blocks = rig.player->recorded();
        }
        const auto k = static_cast<size_t>(played / kBufferFrames);
        ASSERT_LT(k, blocks.size());
        const double heardFrame = static_cast<double>(blocks[k].position) +
                                  static_cast<double>(played % kBufferFrames) * c.speed / 100.0;
        const double heardMs = heardFrame * 1000.0 / 44100.0;

        rig.clock->tick();
        const int64_t clock = rig.clock->position();
        // The clock counts whole milliseconds, truncated: it stands within one below the audio.
        worst = std::max(worst, std::abs(static_cast<double>(clock) + 0.5 - heardMs) - 0.5);
        // It only moves forward, by no more than the speed allows per millisecond.
        ASSERT_GE(clock, previousClock) << "at " << t << " ms";
        ASSERT_LE(clock - previousClock, c.speed / 100 + 1) << "at " << t << " ms";
        previousClock = clock;
    }
    EXPECT_LE(worst, 1.0);
    // Never re-anchored: the reports never parted from the clock's own extrapolation.
    EXPECT_EQ(rig.clock->baseTimeMs, anchor);

    // Each block starts where the one before it ends on the timeline, to within a frame.
    blocks = rig.player->recorded();
    ASSERT_GT(blocks.size(), static_cast<size_t>(kSeconds * 10));
    for (size_t k = 1; k < blocks.size(); ++k) {
        const double expected = static_cast<double>(blocks[k - 1].position) + kBufferFrames * c.speed / 100.0;
        EXPECT_NEAR(static_cast<double>(blocks[k].position), expected, 1.0) << "block " << k;
    }
    rig.mixer->stopLocked();
}

INSTANTIATE_TEST_SUITE_P(Speeds, PlaybackDriftThread,
                         ::testing::Values(DriftCase{50, 0}, DriftCase{75, 0}, DriftCase{85, 0},
                                           DriftCase{100, 0}, DriftCase{125, 0}, DriftCase{200, 0},
                                           DriftCase{33, 0}, DriftCase{75, 20}, DriftCase{85, 20},
                                           DriftCase{125, 20}, DriftCase{50, 100}, DriftCase{75, 100},
                                           DriftCase{85, 100}, DriftCase{100, 100}, DriftCase{125, 100},
                                           DriftCase{200, 100}),
                         driftName);

}  // namespace
}  // namespace marqo::mixertest
