#include "audio/Mp3Loader.h"

#include "AudioTestFiles.h"
#include "ToneAnalysis.h"
#include "audio/AudioLoader.h"
#include "document/model/PcmTrack.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace marqo {
namespace {

std::vector<uint8_t> readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The fixtures are half a second of 440 Hz (left) and 660 Hz (right) made by
// fixtures/make_fixtures.sh.
TEST(Mp3Loader, DecodesFixturesAtTheirRateAndChannels) {
    struct Case {
        const char* file;
        uint32_t rate;
        uint64_t channels;
        int64_t minFrames, maxFrames;
    };
    // The Info frame names the encoder's delay and padding, which the decoder drops: exactly the
    // encoded length. Without it, the delay (576 + 529 frames) and padding to whole 1152-frame
    // frames stay in.
    const Case cases[] = {
        {"tone_stereo_44k_id3.mp3", 44100, 2, 22050, 22050},
        {"tone_stereo_44k_noid3.mp3", 44100, 2, 22050, 22050},
        {"tone_mono_44k.mp3", 44100, 1, 22050, 22050},
        {"tone_stereo_48k.mp3", 48000, 2, 24000, 24000},
        {"tone_stereo_44k_tags.mp3", 44100, 2, 22050, 22050},  // APEv2 and ID3v1 at the end
        {"tone_stereo_44k_noinfo.mp3", 44100, 2, 22050, 22050 + 1105 + 1152},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto path = test::fixturePath(c.file);
        auto track = AudioLoader::loadFromFile(path);
        ASSERT_NE(track, nullptr);
        EXPECT_EQ(track->sampleRate, c.rate);
        EXPECT_EQ(track->channels, c.channels);
        EXPECT_GE(track->getFrameCount(), c.minFrames);
        EXPECT_LE(track->getFrameCount(), c.maxFrames);
        EXPECT_EQ(track->mp3Data, readAll(path));
        EXPECT_EQ(track->sourcePath, path);

        // The tones come out at their own pitch on their own channel, measured inside the tone
        // (after the encoder's start-up, before its padding). 1 % allows for the lossy coding;
        // a wrong rate or swapped channels is off by 8 % or more.
        const auto left = test::channelOf(track->samples, c.channels, 0, 2048, 16000);
        EXPECT_NEAR(test::zeroCrossingFrequency(left, c.rate), 440.0, 4.4);
        if (c.channels == 2) {
            const auto right = test::channelOf(track->samples, c.channels, 1, 2048, 16000);
            EXPECT_NEAR(test::zeroCrossingFrequency(right, c.rate), 660.0, 6.6);
        }
    }
}

TEST(Mp3Loader, DecodesFromMemoryAndKeepsTheBytes) {
    const auto bytes = readAll(test::fixturePath("tone_stereo_48k.mp3"));
    auto track = AudioLoader::loadFromMemory(FileTypeRecognizer::FileType::Mp3, bytes);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->sampleRate, 48000u);
    EXPECT_EQ(track->mp3Data, bytes);
    EXPECT_TRUE(track->sourcePath.empty());

    EXPECT_EQ(AudioLoader::loadFromMemory(FileTypeRecognizer::FileType::Wav, bytes), nullptr);
    EXPECT_EQ(AudioLoader::loadFromMemory(FileTypeRecognizer::FileType::Unrecognised, bytes), nullptr);
}

TEST(Mp3Loader, TakesTheBytesOverOnlyWhenTheyDecode) {
    const auto original = readAll(test::fixturePath("tone_stereo_44k_id3.mp3"));
    std::vector<uint8_t> bytes = original;
    auto track = AudioLoader::loadFromMemory(FileTypeRecognizer::FileType::Mp3, std::move(bytes));
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->mp3Data, original);
    EXPECT_EQ(track->getFrameCount(), 22050);

    std::vector<uint8_t> tagOnly = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Mp3Loader::loadFromMemory(std::move(tagOnly)), nullptr);
    EXPECT_EQ(tagOnly.size(), 10u);  // still the caller's after a failure
}

TEST(Mp3Loader, StreamsLongerOrShorterThanTheirHeaderSaysDecodeWhole) {
    // The samples are sized from the stream's length before decoding; what the decoder gives
    // beyond it is still kept, and a cut stream keeps what it holds.
    const auto one = readAll(test::fixturePath("tone_stereo_44k_noid3.mp3"));
    std::vector<uint8_t> twice = one;
    twice.insert(twice.end(), one.begin(), one.end());
    auto track = Mp3Loader::loadFromMemory(twice);
    ASSERT_NE(track, nullptr);
    EXPECT_GE(track->getFrameCount(), 2 * 22050 - 1152);
    EXPECT_LE(track->getFrameCount(), 2 * 22050 + 2 * 2257);

    const std::vector<uint8_t> half(one.begin(), one.begin() + static_cast<std::ptrdiff_t>(one.size() / 2));
    track = Mp3Loader::loadFromMemory(half);
    ASSERT_NE(track, nullptr);
    EXPECT_GE(track->getFrameCount(), 22050 / 2 - 2304);
    EXPECT_LE(track->getFrameCount(), 22050 / 2 + 2304);
}

TEST(Mp3Loader, UndecodableBytesGiveNull) {
    std::vector<uint8_t> noise(4096);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>((i * 7919u) >> 3);
    std::vector<uint8_t> tagOnly = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0};
    const std::vector<std::vector<uint8_t>> inputs = {{}, noise, tagOnly};
    for (const auto& bytes : inputs) {
        EXPECT_EQ(Mp3Loader::loadFromMemory(bytes), nullptr) << bytes.size() << " bytes";
    }
    test::TempFolder folder;
    EXPECT_EQ(Mp3Loader::loadFromFile(folder.path() / "missing.mp3"), nullptr);
    EXPECT_EQ(AudioLoader::loadFromFile(folder.write("fake.mp3", tagOnly)), nullptr);
}

}  // namespace
}  // namespace marqo
