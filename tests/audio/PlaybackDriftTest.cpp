// The play-along clock against the audio heard, in virtual time: a fake device plays the
// written buffers back to back at 44.1 frames per millisecond and reports each done when it has
// been played, or some milliseconds before (as a device with its own buffer does). Every
// millisecond the clock is read and compared with the song position being heard: the output
// frame played then, mapped back through the block that rendered it (frame j of a block rendered
// from p at speed s sounds at p + j x s / 100).
#include "tests/audio/MixerTestRig.h"

#include <cstring>

#include "audio/GrainPlan.h"
#include "audio/PcmPlayer.h"
#include "document/model/PcmTrack.h"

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

// Every speed with a device that reports a buffer done when it has been played, 20 ms before
// and 100 ms before (a whole buffer, as ALSA's own buffer does); 33 % as well.
std::vector<DriftCase> driftCases() {
    std::vector<DriftCase> cases;
    for (int64_t lead : {0, 20, 100}) {
        for (int32_t speed : {50, 75, 85, 100, 125, 200}) cases.push_back({speed, lead});
    }
    cases.push_back({33, 0});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Speeds, PlaybackDriftThread, ::testing::ValuesIn(driftCases()), driftName);

}  // namespace
}  // namespace marqo::mixertest

namespace marqo::mixertest {
namespace {

// Renders through `inner` and records the position and speed of every block.
class RecordingPlayer : public PlayerBase {
  public:
    explicit RecordingPlayer(std::shared_ptr<PlayerBase> inner) : inner(std::move(inner)) {}
    int64_t fill(std::shared_ptr<DataBuffer> buffer, int64_t position, int32_t speed) override {
        calls.push_back({position, speed});
        return inner->fill(std::move(buffer), position, speed);
    }
    uint64_t sourceId() override { return inner->sourceId(); }
    bool hasSource() override { return inner->hasSource(); }

    std::vector<ConstantPlayer::Call> calls;  // written on the refill thread, read after it is idle

  private:
    std::shared_ptr<PlayerBase> inner;
};

class ClickPlacementThread : public ::testing::TestWithParam<int32_t> {};

// A click track through the stretch and the mixer: every click is heard where the blocks put it
// (within the stretch's seek window) and at half its level at least.
TEST_P(ClickPlacementThread, ClicksSoundAtTheirPlaceAndLevel) {
    const int32_t speed = GetParam();
    constexpr int64_t kClickLevel = 16000;
    // Clicks of one frame, 250 ms apart and a little more each time, so that they meet the
    // grains at every phase.
    std::vector<int64_t> clicks;
    for (int64_t i = 0, at = 4410; i < 40; ++i, at += 11025 + 97 * i) clicks.push_back(at);
    std::vector<int16_t> samples(static_cast<size_t>(clicks.back() + 44100) * 2, 0);
    for (int64_t at : clicks) samples[at * 2] = samples[at * 2 + 1] = kClickLevel;
    auto track = PcmTrack::create();
    track->setSamples(2, 44100, std::move(samples));

    MixerRig rig;
    rig.player->alive = false;  // dropped by the next addPlayer
    auto recorder = std::make_shared<RecordingPlayer>(PcmPlayer::create([] { return 40; }, track));
    rig.mixer->addPlayer(recorder);
    rig.speed->setSpeed(speed);
    rig.mixer->setEndPosition(track->getEndMs());
    rig.mixer->play(0);
    while (rig.mixer->state == AudioMixer::Playing) rig.complete(0);
    rig.mixer->waitForRefills();

    // The output, each frame with the timeline frame its block puts it at.
    std::vector<double> output, place;
    const auto history = rig.devices.last().history();
    ASSERT_LE(history.size(), recorder->calls.size());
    for (size_t k = 0; k < history.size(); ++k) {
        const auto& bytes = history[k].bytes;
        for (size_t j = 0; j * 4 < bytes.size(); ++j) {
            int16_t left;
            std::memcpy(&left, bytes.data() + j * 4, 2);
            output.push_back(left);
            place.push_back(static_cast<double>(recorder->calls[k].position) +
                            static_cast<double>(j) * speed / 100.0);
        }
    }
    // The seek window may move a grain by up to 15 ms; a little more is the frame rounding.
    const double kWithin = (GrainPlan::kSeekMs + 0.5) * 44.1;
    for (int64_t at : clicks) {
        double peak = 0, peakPlace = 0;
        for (size_t i = 0; i < output.size(); ++i) {
            if (std::abs(place[i] - static_cast<double>(at)) > 0.05 * 44100) continue;
            if (std::abs(output[i]) > peak) {
                peak = std::abs(output[i]);
                peakPlace = place[i];
            }
        }
        EXPECT_GE(peak, 0.5 * kClickLevel) << "click at frame " << at;
        EXPECT_LE(std::abs(peakPlace - static_cast<double>(at)), kWithin) << "click at frame " << at;
    }
    rig.mixer->stopLocked();
}

INSTANTIATE_TEST_SUITE_P(Speeds, ClickPlacementThread, ::testing::Values(50, 75, 100, 125, 150, 200));

}  // namespace
}  // namespace marqo::mixertest
