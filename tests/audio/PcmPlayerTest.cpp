#include "audio/PcmPlayer.h"

#include "AudioTestFiles.h"
#include "ToneAnalysis.h"
#include "app/context/AppContext.h"
#include "audio/GrainPlan.h"
#include "document/model/PcmTrack.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <stdexcept>
#include <string>
#include <tuple>

namespace marqo {
namespace {

constexpr int32_t kOutRate = 44100;
constexpr int32_t kOutChannels = 2;

std::shared_ptr<PcmTrack> makeTrack(uint64_t channels, uint32_t rate, std::vector<int16_t> samples,
                                    int32_t offsetFrames = 0) {
    auto track = PcmTrack::create();
    track->setSamples(channels, rate, std::move(samples));
    track->offsetFrames = offsetFrames;
    return track;
}

PcmPlayer::GrainMsSource grainOf(int32_t ms) {
    return [ms] { return ms; };
}

std::shared_ptr<DataBuffer> block(int64_t frames, int32_t channels = kOutChannels, int32_t rate = kOutRate) {
    return DataBuffer::create(rate, channels, frames, 16);
}

bool allZero(const std::vector<int16_t>& samples, size_t from = 0, size_t to = SIZE_MAX) {
    to = std::min(to, samples.size());
    for (size_t i = from; i < to; ++i) {
        if (samples[i] != 0) return false;
    }
    return true;
}

// Plays a track the way the mixer does: blocks of `blockFrames` from timeline frame 0, each
// moving the position by blockFrames x speed / 100 (the fraction of a frame carried on), until
// the player has nothing more.
struct Rendered {
    std::vector<int16_t> samples;  // interleaved at the block's channel count
    int64_t blockFrames = 0;
};

Rendered renderAll(PcmPlayer& player, int32_t speed, int64_t blockFrames, int32_t channels = kOutChannels) {
    Rendered out;
    out.blockFrames = blockFrames;
    auto buffer = block(blockFrames, channels);
    for (int64_t k = 0; k < 100000; ++k) {
        if (player.fill(buffer, k * blockFrames * speed / 100, speed) == 0) break;
        out.samples.insert(out.samples.end(), buffer->samples.begin(), buffer->samples.end());
    }
    return out;
}

// ---- Normal speed -------------------------------------------------------------------------

TEST(PcmPlayer, NormalSpeedCopiesTheTrackFramesWithItsOffset) {
    std::vector<int16_t> ramp(200);
    std::iota(ramp.begin(), ramp.end(), int16_t{1});  // 100 stereo frames: 1, 2, 3, ...
    auto track = makeTrack(2, kOutRate, ramp, 10);
    auto player = PcmPlayer::create(grainOf(100), track);
    auto buffer = block(50);

    // Starts 5 frames before the track: 5 silent frames, then data frames 0..44.
    EXPECT_EQ(player->fill(buffer, 5, 100), 50);
    EXPECT_TRUE(allZero(buffer->samples, 0, 10));
    EXPECT_EQ(buffer->samples[10], 1);
    EXPECT_EQ(buffer->samples[99], 90);

    // Near the end: w = 20 frames of data, then silence; the result is w.
    EXPECT_EQ(player->fill(buffer, 90, 100), 20);
    EXPECT_EQ(buffer->samples[0], 161);
    EXPECT_EQ(buffer->samples[39], 200);
    EXPECT_TRUE(allZero(buffer->samples, 40));
}

TEST(PcmPlayer, NothingAfterTheEndOrWithoutTrack) {
    auto track = makeTrack(2, kOutRate, std::vector<int16_t>(200, 500));
    auto player = PcmPlayer::create(grainOf(100), track);
    auto buffer = block(64);
    for (int32_t speed : {100, 50, 150}) {
        buffer->samples.assign(buffer->samples.size(), 7);
        EXPECT_EQ(player->fill(buffer, 100, speed), 0) << speed;
        EXPECT_TRUE(allZero(buffer->samples));
    }
    EXPECT_EQ(player->sourceId(), track->id);
    EXPECT_TRUE(player->hasSource());

    EXPECT_EQ(player->fill(block(0), 0, 75), 0);  // an empty block holds nothing

    track.reset();
    buffer->samples.assign(buffer->samples.size(), 7);
    EXPECT_EQ(player->fill(buffer, 0, 100), 0);
    EXPECT_TRUE(allZero(buffer->samples));
    EXPECT_EQ(player->sourceId(), 0u);
    EXPECT_FALSE(player->hasSource());
}

TEST(PcmPlayer, MutedOrSilentVolumeLeavesTheBlockSilent) {
    auto track = makeTrack(2, kOutRate, std::vector<int16_t>(2 * 10000, 500));
    auto player = PcmPlayer::create(grainOf(100), track);
    auto buffer = block(4410);
    player->setMuted(true);
    EXPECT_EQ(player->fill(buffer, 0, 50), 2205);
    EXPECT_TRUE(allZero(buffer->samples));
    player->setMuted(false);
    player->setVolume(0);
    EXPECT_EQ(player->fill(buffer, 0, 100), 4410);
    EXPECT_TRUE(allZero(buffer->samples));
    player->setVolume(1);
    player->fill(buffer, 0, 100);
    EXPECT_FALSE(allZero(buffer->samples));
}

// ---- The grain plan -----------------------------------------------------------------------

TEST(GrainPlan, HalfSpeedBlockWithHundredMsGrains) {
    // 100 ms grains at 44.1 kHz: g = 4410, h = 2205. A block of 8,820 frames at timeline frame
    // 88,200 at 50 % starts at stretched frame 176,400. Over silence no start matches better
    // than another, so every grain stays at its nominal start.
    const std::vector<int16_t> silence(44100 * 4, 0);
    const SourceFrames source{silence.data(), 44100 * 4, 1, 0};
    GrainPlan plan;
    plan.plan(source, 176400, 8820, 50, 4410, 44100);
    EXPECT_EQ(plan.hop(), 2205);
    const auto& grains = plan.grains();
    ASSERT_EQ(grains.size(), 6u);
    // The chain starts one grain before the first that sounds in the block (that one ends
    // after stretched frame 176,400).
    EXPECT_EQ(grains.front().stretchedStart, 171990);
    for (size_t k = 0; k < grains.size(); ++k) {
        const int64_t stretched = 171990 + int64_t(k) * 2205;
        EXPECT_EQ(grains[k].stretchedStart, stretched);
        // The grain's centre reads the song position of its centre: (s + 2205) / 2 - 2205.
        EXPECT_EQ(grains[k].sourceStart, (stretched + 2205) / 2 - 2205);
    }
    // The last grain begins before the block's last frame: every frame is covered by two.
    EXPECT_EQ(grains.back().stretchedStart, 183015);
}

TEST(PcmPlayer, GrainWindowsAddUpToOne) {
    // A constant source comes out constant once the first grains have faded in. Each of the two
    // contributions is truncated toward zero, so the sum may be up to 2 below the input.
    auto track = makeTrack(1, kOutRate, std::vector<int16_t>(44100, 10000));
    auto player = PcmPlayer::create(grainOf(100), track);
    for (int32_t speed : {50, 80, 150, 200}) {
        SCOPED_TRACE(speed);
        auto buffer = block(4410, 1);
        EXPECT_EQ(player->fill(buffer, 8820, speed), 4410 * speed / 100);
        for (int16_t sample : buffer->samples) {
            ASSERT_LE(sample, 10000);
            ASSERT_GE(sample, 9998);
        }
    }
}

TEST(PcmPlayer, StretchedBlockFadesInAtZeroAndEndsWithTheTrack) {
    auto track = makeTrack(1, kOutRate, std::vector<int16_t>(10000, 10000));
    auto player = PcmPlayer::create(grainOf(100), track);  // h = 2205
    auto buffer = block(30000, 1);
    // At 50 % the 10,000 source frames last 20,000 output frames; the block is longer.
    EXPECT_EQ(player->fill(buffer, 0, 50), 10000);
    const auto& s = buffer->samples;
    EXPECT_EQ(s[0], 0);                     // fades in from silence
    EXPECT_NEAR(s[1102], 5000, 3);          // half-way up the first grain's rise
    EXPECT_GE(s[15000], 9998);              // inside: full level
    EXPECT_TRUE(allZero(s, 20000 + 4410));  // after the last grain: silence
}

TEST(PcmPlayer, GrainSumsSaturateInsteadOfWrapping) {
    // An odd grain (11 frames at 11,025 Hz) weighs its middle frame by 6/5, so two full-scale
    // grains add up beyond the 16-bit range there.
    for (int16_t level : {int16_t(32767), int16_t(-32768)}) {
        auto track = makeTrack(1, 11025, std::vector<int16_t>(11025, level));
        auto player = PcmPlayer::create(grainOf(1), track);
        auto buffer = block(2000, 1, 11025);
        ASSERT_GT(player->fill(buffer, 500, 50), 0);
        for (size_t i = 100; i < buffer->samples.size(); ++i) {
            ASSERT_EQ(buffer->samples[i] > 0, level > 0)
                << "sample " << i << " wrapped: " << buffer->samples[i];
        }
    }
}

// ---- Units: the timeline counts frames at the block's rate --------------------------------

TEST(PcmPlayer, OtherRatesAndChannelCountsPlayAtTheirOwnSpeed) {
    struct Case {
        const char* name;
        uint64_t channels;
        uint32_t rate;
        int32_t outChannels;
    };
    const Case cases[] = {
        {"mono 44.1 kHz to stereo", 1, 44100, 2},        {"stereo 48 kHz to stereo", 2, 48000, 2},
        {"mono 22.05 kHz to stereo", 1, 22050, 2},       {"stereo 44.1 kHz to mono", 2, 44100, 1},
        {"four channels 32 kHz to stereo", 4, 32000, 2},
    };
    for (const Case& c : cases) {
        for (int32_t speed : {100, 75}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(speed) + " %");
            // One second of 440 Hz on every channel.
            auto track = makeTrack(c.channels, c.rate,
                                   test::sineFrames(c.rate, c.rate, std::vector<double>(c.channels, 440.0)));
            auto player = PcmPlayer::create(grainOf(200), track);
            const Rendered out = renderAll(*player, speed, 4410, c.outChannels);
            for (int32_t ch = 0; ch < c.outChannels; ++ch) {
                const auto signal = test::channelOf(out.samples, c.outChannels, ch, 9000, 20000);
                // Interpolation of a 440 Hz sine between frames costs far less than 0.1 %.
                EXPECT_NEAR(test::zeroCrossingFrequency(signal, kOutRate), 440.0, 0.44) << "channel " << ch;
            }
            // One second of audio lasts 44,100 x 100 / speed output frames; the blocks round up.
            const int64_t frames = static_cast<int64_t>(out.samples.size()) / c.outChannels;
            const int64_t expected = 44100LL * 100 / speed;
            EXPECT_GE(frames, expected - 4410);
            EXPECT_LE(frames, expected + 4410);
        }
    }
}

// ---- Pitch, length and seams --------------------------------------------------------------

TEST(PcmPlayer, StretchKeepsThePitchScalesTheLengthAndHasNoSeams) {
    // 200 ms grains, so the hop is 100 ms. Neighbouring grains read the source 100 ms x
    // (1 - speed) apart, which at 440 Hz is a whole number of periods at each speed tested, so
    // the overlap-add is phase-coherent and the pitch must stay 440 Hz. (At other grain lengths
    // this overlap-add without a search for the best-matching position drifts in phase by up to
    // half a period per hop, which moves the apparent pitch by up to 1 / (2 hop).)
    constexpr int64_t kSourceFrames = 2 * 44100;
    for (uint32_t rate : {44100u, 48000u}) {
        auto track = makeTrack(2, rate, test::sineFrames(kSourceFrames * rate / 44100, rate, {440.0, 440.0}));
        auto player = PcmPlayer::create(grainOf(200), track);
        for (int32_t speed : {50, 75, 125, 200}) {
            SCOPED_TRACE(std::to_string(rate) + " Hz at " + std::to_string(speed) + " %");
            const Rendered out = renderAll(*player, speed, 4410);
            const auto left = test::channelOf(out.samples, 2, 0);

            // The length scales with 100 / speed: the last sounding frame lies within one grain
            // (8,820 frames) of where the source's end falls.
            int64_t lastSounding = static_cast<int64_t>(left.size()) - 1;
            while (lastSounding > 0 && left[static_cast<size_t>(lastSounding)] == 0) --lastSounding;
            const int64_t expected = kSourceFrames * 100 / speed;
            EXPECT_NEAR(static_cast<double>(lastSounding), static_cast<double>(expected), 8820.0);

            // Pitch between the fade-in and the fade-out within 1 % (17 cents; a semitone is 6 %). With a
            // coherent grid the measured error is below 0.02 %: truncated contributions and the one frame a
            // block may repeat where the mixer rounded its position.
            const std::vector<double> middle(left.begin() + 8820, left.begin() + (expected - 8820));
            EXPECT_NEAR(test::zeroCrossingFrequency(middle, 44100), 440.0, 4.4);

            // No seam: the largest step between the last frame of a block and the first of the
            // next is no larger than the largest step inside the blocks.
            double inside = 0, across = 0;
            for (size_t j = 8821; j < static_cast<size_t>(expected - 8820); ++j) {
                const double step = std::abs(left[j] - left[j - 1]);
                if (j % static_cast<size_t>(out.blockFrames) == 0) {
                    across = std::max(across, step);
                } else {
                    inside = std::max(inside, step);
                }
            }
            EXPECT_GT(inside, 0.0);
            EXPECT_LE(across, inside);
        }
    }
}

// ---- At the shipped grain (40 ms) ---------------------------------------------------------

constexpr int32_t kShippedGrainMs = 40;
const int32_t kStretchSpeeds[] = {50, 75, 125, 150, 200};

// Left channel of `seconds` of the track stretched at `speed`, without the first and last grain.
std::vector<double> stretchedMiddle(const std::shared_ptr<PcmTrack>& track, int32_t speed, double seconds) {
    auto player = PcmPlayer::create(grainOf(kShippedGrainMs), track);
    const Rendered out = renderAll(*player, speed, 4410);
    const auto left = test::channelOf(out.samples, 2, 0);
    const auto length = static_cast<size_t>(seconds * 44100 * 100 / speed);
    return std::vector<double>(left.begin() + 1764,
                               left.begin() + static_cast<std::ptrdiff_t>(length - 1764));
}

TEST(PcmPlayerShippedGrain, APureToneKeepsItsPitch) {
    // 4 seconds of 440 Hz. Without aligned grains the peak moved to 420-460 Hz and almost
    // nothing stayed within 2 % of 440 Hz.
    for (uint32_t rate : {44100u, 48000u}) {
        auto track = makeTrack(2, rate, test::sineFrames(4 * rate, rate, {440.0, 440.0}));
        for (int32_t speed : kStretchSpeeds) {
            SCOPED_TRACE(std::to_string(rate) + " Hz at " + std::to_string(speed) + " %");
            const auto spectrum = test::powerSpectrum(stretchedMiddle(track, speed, 4.0), 44100);
            EXPECT_NEAR(spectrum.peakHz(), 440.0, 2.2);
            EXPECT_GE(spectrum.shareNear(440.0, 0.02), 0.9);
        }
    }
}

TEST(PcmPlayerShippedGrain, ATwoNoteChordKeepsBothNotes) {
    // A and the C sharp above it, one in each channel's mix.
    auto track = makeTrack(2, kOutRate, test::sineFrames(4 * 44100, 44100, {440.0, 554.37}));
    for (auto& sample : track->samples) sample = static_cast<int16_t>(sample / 2);
    const auto both = track->samples;
    std::vector<int16_t> mixed(both.size());
    for (size_t f = 0; f + 1 < both.size(); f += 2)
        mixed[f] = mixed[f + 1] = static_cast<int16_t>(both[f] + both[f + 1]);
    track = makeTrack(2, kOutRate, mixed);
    for (int32_t speed : kStretchSpeeds) {
        SCOPED_TRACE(std::to_string(speed) + " %");
        const auto spectrum = test::powerSpectrum(stretchedMiddle(track, speed, 4.0), 44100);
        EXPECT_NEAR(spectrum.peakHz(400, 500), 440.0, 2.2);
        EXPECT_NEAR(spectrum.peakHz(500, 600), 554.37, 2.8);
        const double low = spectrum.shareNear(440.0, 0.02);
        const double high = spectrum.shareNear(554.37, 0.02);
        EXPECT_GE(low, 0.3);
        EXPECT_GE(high, 0.3);
        EXPECT_GE(low + high, 0.9);
    }
}

TEST(PcmPlayerShippedGrain, ASlowSweepHasNoClicks) {
    // 4 seconds rising from 200 Hz to 800 Hz. A step between grains that did not meet would be
    // larger than any step of the sweep itself.
    constexpr int64_t kFrames = 4 * 44100;
    std::vector<int16_t> samples(kFrames * 2);
    double phase = 0, largest = 0;
    for (int64_t f = 0; f < kFrames; ++f) {
        const double hz = 200.0 + 600.0 * static_cast<double>(f) / kFrames;
        phase += 2 * M_PI * hz / 44100;
        samples[f * 2] = samples[f * 2 + 1] = static_cast<int16_t>(std::lround(16000 * std::sin(phase)));
        if (f > 0) largest = std::max(largest, std::abs(double(samples[f * 2]) - samples[f * 2 - 2]));
    }
    auto track = makeTrack(2, kOutRate, samples);
    for (int32_t speed : kStretchSpeeds) {
        SCOPED_TRACE(std::to_string(speed) + " %");
        const auto middle = stretchedMiddle(track, speed, 4.0);
        double step = 0;
        size_t at = 0;
        for (size_t i = 1; i < middle.size(); ++i) {
            if (std::abs(middle[i] - middle[i - 1]) > step) {
                step = std::abs(middle[i] - middle[i - 1]);
                at = i;
            }
        }
        // Each grain's contribution is truncated: two frames of rounding.
        EXPECT_LE(step, largest + 2) << "at output frame " << at + 1764;
    }
}

// A chord with a little noise: something the alignment has to work on.
std::shared_ptr<PcmTrack> busyTrack(int64_t frames) {
    auto samples = test::sineFrames(frames, 44100, {220.0, 330.0}, 8000.0);
    uint32_t noise = 1;
    for (auto& sample : samples) {
        noise = noise * 1664525u + 1013904223u;
        sample = static_cast<int16_t>(sample + static_cast<int16_t>(noise >> 16) / 16);
    }
    return makeTrack(2, kOutRate, std::move(samples));
}

TEST(PcmPlayerShippedGrain, BlockBoundariesChangeNothing) {
    // The grains and their alignment carry over from block to block, so the audio does not
    // depend on where the mixer's blocks begin and end.
    auto track = busyTrack(3 * 44100);
    for (int32_t speed : {50, 75, 85, 125, 200}) {
        SCOPED_TRACE(std::to_string(speed) + " %");
        auto whole = PcmPlayer::create(grainOf(kShippedGrainMs), track);
        auto halves = PcmPlayer::create(grainOf(kShippedGrainMs), track);
        const Rendered a = renderAll(*whole, speed, 4410);
        const Rendered b = renderAll(*halves, speed, 2205);
        const size_t common = std::min(a.samples.size(), b.samples.size()) - 4410 * 2;
        ASSERT_GT(common, 44100u);
        EXPECT_TRUE(std::equal(a.samples.begin(), a.samples.begin() + static_cast<std::ptrdiff_t>(common),
                               b.samples.begin()));
    }
}

TEST(PcmPlayerShippedGrain, APositionChangeStartsAfresh) {
    // After a jump the player sounds as a new player started there: nothing of the chain before
    // the jump is carried over.
    auto track = busyTrack(4 * 44100);
    for (int32_t speed : {75, 150}) {
        SCOPED_TRACE(std::to_string(speed) + " %");
        auto played = PcmPlayer::create(grainOf(kShippedGrainMs), track);
        auto fresh = PcmPlayer::create(grainOf(kShippedGrainMs), track);
        auto a = block(4410);
        auto b = block(4410);
        for (int64_t k = 0; k < 5; ++k) played->fill(a, k * 4410 * speed / 100, speed);
        const int64_t jump = 2 * 44100 + 123;
        played->fill(a, jump, speed);
        fresh->fill(b, jump, speed);
        EXPECT_EQ(a->samples, b->samples);
        // And so does the block after it.
        played->fill(a, jump + 4410 * speed / 100, speed);
        fresh->fill(b, jump + 4410 * speed / 100, speed);
        EXPECT_EQ(a->samples, b->samples);
    }
}

TEST(PcmPlayer, GrainLengthComesFromTheConfiguration) {
    // Output of a player whose grain length comes from the application context equals that of a
    // player given the same length directly; without the key the shipped 40 ms serve, logged once.
    auto track = makeTrack(2, kOutRate, test::sineFrames(44100, kOutRate, {440.0, 330.0}));
    auto render = [&](const std::shared_ptr<PcmPlayer>& player) {
        auto buffer = block(4410);
        std::vector<int16_t> out;
        for (int i = 0; i < 4; ++i) {
            player->fill(buffer, 3307 * i, 75);
            out.insert(out.end(), buffer->samples.begin(), buffer->samples.end());
        }
        return out;
    };
    for (const auto& [configText, expectedMs, warned] :
         {std::tuple{R"({"pcmPlayback": {"timeScale": {"frameTime": 60}}})", 60, false},
          std::tuple{R"({"pcmPlayback": {"bufferTime": 100}})", 40, true}}) {
        SCOPED_TRACE(configText);
        test::TempFolder folder;
        std::filesystem::create_directories(folder.path() / "assets/config");
        std::filesystem::create_directories(folder.path() / "assets/i18n");
        folder.write("assets/config/playback.json", test::Bytes().text(configText).data);
        testing::LogCapture log;
        auto assets = std::make_shared<brisel::AssetManager>((folder.path() / "assets").wstring());
        auto context = std::make_shared<AppContext>(assets, std::filesystem::path());
        const auto fromConfig = render(PcmPlayer::create(context, track));
        EXPECT_EQ(fromConfig, render(PcmPlayer::create(grainOf(expectedMs), track)));
        size_t warnings = 0;
        for (const auto& line : log.lines)
            warnings += line.rfind("Strumvane W: PcmPlayer: grain length", 0) == 0;
        EXPECT_EQ(warnings, warned ? 1u : 0u);
    }
}

// ---- Values the callers should not give ---------------------------------------------------

TEST(PcmPlayer, BadSpeedOrGrainFallsBackOnceWithoutHanging) {
    auto track = makeTrack(2, kOutRate, test::sineFrames(44100, kOutRate, {440.0, 440.0}));
    struct Case {
        const char* name;
        PcmPlayer::GrainMsSource grain;
        int32_t speed;
        const char* logged;
    };
    const Case cases[] = {
        {"speed 0", grainOf(100), 0, "Strumvane W: PcmPlayer: speed 0 % is below 1 %, playing at 1 %"},
        {"negative speed", grainOf(100), -50,
         "Strumvane W: PcmPlayer: speed -50 % is below 1 %, playing at 1 %"},
        {"grain of 0 ms", grainOf(0), 50,
         "Strumvane W: PcmPlayer: grain of 0 ms is shorter than two frames, using two"},
        {"negative grain", grainOf(-5), 150,
         "Strumvane W: PcmPlayer: grain of -5 ms is shorter than two frames, using two"},
        {"grain not configured", []() -> int32_t { throw std::out_of_range("missing key"); }, 50,
         "Strumvane W: PcmPlayer: grain length \"pcmPlayback/timeScale/frameTime\" not available "
         "(missing key), using 40 ms"},
        {"no configuration", nullptr, 75,
         "Strumvane W: PcmPlayer: grain length \"pcmPlayback/timeScale/frameTime\" not available "
         "(no configuration), using 40 ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::LogCapture log;
        auto player = PcmPlayer::create(c.grain, track);
        auto buffer = block(4410);
        for (int i = 0; i < 3; ++i) EXPECT_GT(player->fill(buffer, 4410 * i, c.speed), 0);
        EXPECT_EQ(log.lines, std::vector<std::string>{c.logged});
    }
}

TEST(PcmPlayer, StretchedPositionsBeforeTheSongStartAreSilent) {
    auto track = makeTrack(2, kOutRate, std::vector<int16_t>(2 * 44100, 1000), -22050);
    auto player = PcmPlayer::create(grainOf(100), track);
    auto buffer = block(4410);
    // 8,820 frames before the origin at 50 %: the whole block lies before stretched frame 0.
    EXPECT_GT(player->fill(buffer, -8820, 50), 0);
    EXPECT_TRUE(allZero(buffer->samples));
}

TEST(PcmPlayer, NeverWritesPastAShortBlock) {
    auto track = makeTrack(1, 48000, std::vector<int16_t>(48000, 1000));
    auto player = PcmPlayer::create(grainOf(100), track);
    auto buffer = block(4410);
    buffer->samples.resize(100);  // a header that promises more than the block holds
    EXPECT_GT(player->fill(buffer, 0, 75), 0);
    EXPECT_EQ(buffer->samples.size(), 100u);
}

TEST(DataBuffer, MixAddSaturates) {
    auto a = DataBuffer::create(44100, 2, 2, 16);
    auto b = DataBuffer::create(44100, 2, 2, 16);
    a->samples = {30000, -30000, 100, 32767};
    b->samples = {10000, -10000, -300, 1};
    a->mixAdd(*b);
    EXPECT_EQ(a->samples, (std::vector<int16_t>{32767, -32768, -200, 32767}));
    a->zero();
    EXPECT_TRUE(allZero(a->samples));
    EXPECT_THROW(DataBuffer::create(44100, 0, 10, 16), std::invalid_argument);
    EXPECT_THROW(DataBuffer::create(44100, 2, -1, 16), std::invalid_argument);
}

}  // namespace
}  // namespace marqo
