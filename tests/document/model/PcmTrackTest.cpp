#include "document/model/PcmTrack.h"

#include <gtest/gtest.h>

#include <numeric>

namespace marqo {
namespace {

// 44100 Hz stereo, 220500 frames; sample (frame, channel) holds a value that names it.
std::shared_ptr<PcmTrack> makeTrack(int32_t offsetFrames) {
    std::vector<int16_t> samples(220500 * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        const auto frame = static_cast<int32_t>(i / 2);
        samples[i] = static_cast<int16_t>((i % 2 == 0) ? frame % 30000 : -(frame % 30000));
    }
    auto track = PcmTrack::create();
    track->setSamples(2, 44100, std::move(samples));
    track->offsetFrames = offsetFrames;
    return track;
}

TEST(PcmTrackTest, TimesOfAnOffsetTrack) {
    auto track = makeTrack(44100);
    EXPECT_EQ(track->getFrameCount(), 220500);
    EXPECT_EQ(track->getOffsetMs(), 1000);
    EXPECT_EQ(track->getEndMs(), 6000);
    EXPECT_EQ(track->msToFrames(1500), 66150);
    track->offsetFrames = -22050;
    EXPECT_EQ(track->getOffsetMs(), -500);
    EXPECT_EQ(track->getEndMs(), 4500);
}

TEST(PcmTrackTest, SetSamplesSwapsTheVectors) {
    auto track = PcmTrack::create();
    std::vector<int16_t> first{1, 2, 3, 4};
    track->setSamples(2, 8000, std::move(first));
    std::vector<int16_t> second{9, 9};
    track->setSamples(1, 8000, std::move(second));
    EXPECT_EQ(track->samples, (std::vector<int16_t>{9, 9}));
    EXPECT_EQ(second, (std::vector<int16_t>{1, 2, 3, 4}));  // NOLINT: the argument gets the old samples
}

TEST(PcmTrackTest, RefusesAFormatItCannotPlaceOnTheTimeline) {
    auto track = PcmTrack::create();
    EXPECT_THROW(track->setSamples(0, 44100, std::vector<int16_t>{1}), std::invalid_argument);
    EXPECT_THROW(track->setSamples(2, 0, std::vector<int16_t>{1}), std::invalid_argument);
    EXPECT_THROW(track->setSamples(PcmTrack::kMaxChannels + 1, 44100, std::vector<int16_t>{1}),
                 std::invalid_argument);
    // An empty track answers every query without dividing by zero.
    EXPECT_EQ(track->channels, 0U);
    EXPECT_EQ(track->getOffsetMs(), 0);
    EXPECT_EQ(track->getEndMs(), 0);
    EXPECT_EQ(track->getMinMax(0, 1000, 0), (std::pair<int16_t, int16_t>{0, 0}));
    int16_t out[4] = {7, 7, 7, 7};
    EXPECT_EQ(track->readFrames(out, 0, 2), 2);
}

TEST(PcmTrackTest, ReadFramesAtTheEdges) {
    auto track = makeTrack(44100);
    std::vector<int16_t> out(400, 123);

    // Starts 100 frames before the track: 100 silent frames, then data frames 0..99.
    EXPECT_EQ(track->readFrames(out.data(), 44000, 200), 200);
    for (int f = 0; f < 100; ++f) {
        EXPECT_EQ(out[f * 2], 0);
        EXPECT_EQ(out[f * 2 + 1], 0);
    }
    for (int f = 100; f < 200; ++f) {
        EXPECT_EQ(out[f * 2], f - 100) << f;
        EXPECT_EQ(out[f * 2 + 1], -(f - 100)) << f;
    }

    // Runs 100 frames past the end: the last 100 data frames, then silence.
    std::fill(out.begin(), out.end(), 123);
    EXPECT_EQ(track->readFrames(out.data(), 264500, 200), 200);
    for (int f = 0; f < 100; ++f) EXPECT_EQ(out[f * 2], (220400 + f) % 30000) << f;
    for (int f = 100; f < 200; ++f) EXPECT_EQ(out[f * 2 + 1], 0) << f;

    // Wholly before and wholly after.
    std::fill(out.begin(), out.end(), 123);
    track->readFrames(out.data(), -5000, 200);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t s) { return s == 0; }));
    std::fill(out.begin(), out.end(), 123);
    track->readFrames(out.data(), 10'000'000, 200);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t s) { return s == 0; }));
}

TEST(PcmTrackTest, NegativeOffsetStartsInsideTheData) {
    auto track = makeTrack(-22050);
    int16_t out[2];
    track->readFrames(out, 0, 1);
    EXPECT_EQ(out[0], 22050);
    EXPECT_EQ(track->getSample(0), 22050);
    EXPECT_EQ(track->getSample(1), -22050);
}

TEST(PcmTrackTest, GetSampleOutsideTheDataIsSilence) {
    auto track = makeTrack(44100);
    EXPECT_EQ(track->getSample(0), 0);
    EXPECT_EQ(track->getSample(44100 * 2 - 1), 0);
    EXPECT_EQ(track->getSample(44100 * 2 + 4), 2);
    EXPECT_EQ(track->getSample(INT32_MAX), 0);
    EXPECT_EQ(track->getSample(INT32_MIN), 0);
}

TEST(PcmTrackTest, MinMaxOverRanges) {
    auto track = makeTrack(44100);
    // Wholly before the track's start: silence.
    EXPECT_EQ(track->getMinMax(0, 900, 0), (std::pair<int16_t, int16_t>{0, 0}));
    // Straddling the start: the silence counts.
    EXPECT_EQ(track->getMinMax(900, 1001, 0), (std::pair<int16_t, int16_t>{0, 44}));
    EXPECT_EQ(track->getMinMax(900, 1001, 1), (std::pair<int16_t, int16_t>{-44, 0}));
    // Past the end: cut at the last frame (data frame 220499).
    EXPECT_EQ(track->getMinMax(5999, 9000, 0), (std::pair<int16_t, int16_t>{10455, 10499}));
    EXPECT_EQ(track->getMinMax(9000, 9500, 0), (std::pair<int16_t, int16_t>{220499 % 30000, 220499 % 30000}));
    // A reversed range gives the first frame's sample.
    EXPECT_EQ(track->getMinMax(1001, 1000, 0), (std::pair<int16_t, int16_t>{44, 44}));
}

}  // namespace
}  // namespace marqo
