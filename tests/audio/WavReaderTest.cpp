/*
 * Builds WAV files byte by byte in memory and checks what the reader makes of them: a PcmTrack
 * when the file can be used, nullptr when it is refused. Each test joins chunk bodies with Bytes,
 * wraps them with riffWave and passes the result through readBytes to WavReader::read. Accepted
 * files are compared sample by sample, so a chunk walk that starts at a wrong byte or stops too
 * early shows up in the values. Only the last test goes through the disk and AudioLoader.
 */
#include "audio/WavReader.h"

#include "AudioTestFiles.h"
#include "audio/AudioLoader.h"
#include "document/model/PcmTrack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace marqo {
namespace {

using test::Bytes;
using test::float32Body;
using test::fmtBody;
using test::pcm16Body;
using test::riffWave;

// The stream carries only content, so the byte count and the name are passed beside it. A refusal
// comes back as nullptr, which callers must test before they use the track.
std::shared_ptr<PcmTrack> readBytes(const std::vector<uint8_t>& bytes) {
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    return WavReader::read(in, bytes.size(), "memory.wav");
}

// Three interleaved stereo frames holding both ends of the 16-bit range, so a mistake in sign,
// byte order or channel order changes the comparison.
const std::vector<int16_t> kStereo = {1, -1, 1000, -1000, 32767, -32768};

TEST(WavReader, ReadsPcm16WithOtherChunksAround) {
    struct Case {
        const char* name;
        std::vector<uint8_t> chunks;
    };
    // The fmt and data chunks are built once, so the cases differ only in what stands around them
    // and all expect the same track.
    const auto fmt = Bytes().chunk("fmt ", fmtBody(1, 2, 44100, 16)).data;
    const auto data = Bytes().chunk("data", pcm16Body(kStereo)).data;
    const Case cases[] = {
        {"data last", Bytes().raw(fmt).raw(data).data},
        {"list between fmt and data",
         Bytes().raw(fmt).chunk("LIST", std::vector<uint8_t>(10, 'x')).raw(data).data},
        {"chunk after data", Bytes().raw(fmt).raw(data).chunk("cue ", std::vector<uint8_t>(24, 0)).data},
        {"fact before data", Bytes().raw(fmt).chunk("fact", {3, 0, 0, 0}).raw(data).data},
        // RIFF pads an odd-sized chunk with a zero byte; a writer that leaves it out is read too.
        {"odd chunk with pad", Bytes().raw(fmt).chunk("LIST", {'a', 'b', 'c'}).raw({0}).raw(data).data},
        {"odd chunk without pad", Bytes().raw(fmt).chunk("LIST", {'a', 'b', 'c'}).raw(data).data},
        {"trailing odd byte", Bytes().raw(fmt).raw(data).raw({7}).data},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto track = readBytes(riffWave(c.chunks));
        // ASSERT ends the whole test at the first null track, because the lines below dereference
        // it; the trace then names the case that failed.
        ASSERT_NE(track, nullptr);
        EXPECT_EQ(track->channels, 2u);
        EXPECT_EQ(track->sampleRate, 44100u);
        EXPECT_EQ(track->samples, kStereo);
    }
}

TEST(WavReader, FloatSamplesScaleByPeakAndSaturate) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Samples are scaled by 32767 and cut towards zero: 0.5 gives 16383.5, stored as 16383, and
    // 0.25 gives 8191. 1.5 would be 49150 and is held at 32767, while -2.0 is held at -32768. NaN
    // becomes 0.
    const std::vector<float> input = {0.5f, -1.0f, 0.25f, 1.5f, -2.0f, nan, 0.0f, 1.0f};
    // Without PEAK full scale is 1.0; above it the value saturates instead of wrapping.
    const std::vector<int16_t> withoutPeak = {16383, -32767, 8191, 32767, -32768, 0, 0, 32767};
    // With a PEAK chunk whose loudest entry is 0.5 (a NaN entry does not count): 0.5 -> 32767.
    const std::vector<int16_t> withPeak = {32767, -32768, 16383, 32767, -32768, 0, 0, 32767};

    const auto fmt = Bytes().chunk("fmt ", fmtBody(3, 2, 48000, 32)).data;
    const auto data = Bytes().chunk("data", float32Body(input)).data;
    // After two leading words the body has one value and position pair per channel. The second
    // channel's NaN must not spoil the maximum, which stays 0.5 and so doubles every sample: 0.25
    // becomes 16383 and -1.0 saturates.
    const auto peak = Bytes().chunk("PEAK", Bytes().u32(1).u32(0).f32(0.5f).u32(0).f32(nan).u32(1).data).data;

    auto plain = readBytes(riffWave(Bytes().raw(fmt).raw(data).data));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->sampleRate, 48000u);
    EXPECT_EQ(plain->samples, withoutPeak);

    auto peaked = readBytes(riffWave(Bytes().raw(fmt).raw(peak).raw(data).data));
    ASSERT_NE(peaked, nullptr);
    EXPECT_EQ(peaked->samples, withPeak);
}

TEST(WavReader, RefusesUnsupportedOrMalformedFilesWithoutHanging) {
    const auto data = Bytes().chunk("data", pcm16Body({1, 2})).data;
    // A good data chunk follows the fmt under test, so the format alone can be the reason for the
    // refusal.
    auto withFmt = [&](std::vector<uint8_t> fmt) {
        return riffWave(Bytes().chunk("fmt ", fmt).raw(data).data);
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The PEAK and fact cases carry no data chunk, but that alone is accepted elsewhere in these
    // tests, so their nullptr comes from the chunk's size. The last two cases end inside a header
    // or a fmt body, where nothing usable has been read yet.
    const Case cases[] = {
        {"pcm 8 bit", withFmt(fmtBody(1, 1, 8000, 8))},
        {"pcm 24 bit", withFmt(fmtBody(1, 1, 8000, 24))},
        {"float 64 bit", withFmt(fmtBody(3, 1, 8000, 64))},
        {"extensible", withFmt(fmtBody(0xFFFE, 1, 8000, 16))},
        {"fmt of 18 bytes", withFmt(Bytes().raw(fmtBody(1, 1, 8000, 16)).u16(0).data)},
        {"zero channels", withFmt(fmtBody(1, 0, 8000, 16))},
        {"zero rate", withFmt(fmtBody(1, 1, 0, 16))},
        {"too many channels", withFmt(fmtBody(1, 9, 8000, 16))},
        {"data before fmt", riffWave(Bytes().raw(data).chunk("fmt ", fmtBody(1, 1, 8000, 16)).data)},
        {"wrong PEAK size",
         riffWave(
             Bytes().chunk("fmt ", fmtBody(3, 1, 8000, 32)).chunk("PEAK", std::vector<uint8_t>(8)).data)},
        {"wrong fact size",
         riffWave(Bytes().chunk("fmt ", fmtBody(1, 1, 8000, 16)).chunk("fact", {0, 0}).data)},
        {"not RIFF", Bytes().text("RIFX").u32(4).text("WAVE").data},
        {"not WAVE", Bytes().text("RIFF").u32(4).text("AVI ").data},
        {"header cut short", Bytes().text("RIFF").u32(4).data},
        {"fmt cut short", riffWave(Bytes().text("fmt ").u32(16).u16(1).data)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readBytes(c.bytes), nullptr);
    }
}

TEST(WavReader, SizesBeyondTheFileEndTheWalk) {
    const auto fmt = Bytes().chunk("fmt ", fmtBody(1, 1, 8000, 16)).data;
    // A "data" size larger than the file (a recording cut short): the samples present are kept.
    auto truncated =
        readBytes(riffWave(Bytes().raw(fmt).text("data").u32(0xFFFFFFFF).raw(pcm16Body({5, 6, 7})).data));
    ASSERT_NE(truncated, nullptr);
    // The claimed size is cut to the six bytes present, which gives three mono samples.
    EXPECT_EQ(truncated->samples, (std::vector<int16_t>{5, 6, 7}));

    // An unknown chunk claiming 4 GiB (negative as a signed size) finishes the walk.
    auto huge =
        readBytes(riffWave(Bytes().raw(fmt).chunk("data", pcm16Body({9})).text("junk").u32(0x80000000).data));
    ASSERT_NE(huge, nullptr);
    // The samples read before the oversized chunk stay in the track; the bad size ends the walk
    // without turning it into a refusal.
    EXPECT_EQ(huge->samples, (std::vector<int16_t>{9}));

    // Thousands of empty chunks: every step moves forward.
    Bytes many;
    many.raw(fmt);
    for (int i = 0; i < 5000; ++i) many.text("zero").u32(0);
    // The only samples stand behind 5000 bare chunk headers, so the value 4 proves that the walk
    // passed them all.
    auto walked = readBytes(riffWave(many.raw(Bytes().chunk("data", pcm16Body({4})).data).data));
    ASSERT_NE(walked, nullptr);
    EXPECT_EQ(walked->samples, (std::vector<int16_t>{4}));
}

// A valid fmt chunk is enough for a track; callers must expect one with no samples.
TEST(WavReader, WithoutDataChunkGivesTrackWithoutSamples) {
    auto track = readBytes(riffWave(Bytes().chunk("fmt ", fmtBody(1, 2, 44100, 16)).data));
    ASSERT_NE(track, nullptr);
    EXPECT_TRUE(track->samples.empty());
}

TEST(WavReader, LaterDataChunkReplacesEarlierAndPartialFrameIsDropped) {
    auto track = readBytes(riffWave(Bytes()
                                        .chunk("fmt ", fmtBody(1, 2, 44100, 16))
                                        .chunk("data", pcm16Body({1, 2, 3, 4}))
                                        .chunk("data", pcm16Body({5, 6, 7}))
                                        .data));
    ASSERT_NE(track, nullptr);
    // The second chunk's samples replace the first four instead of following them. Its three
    // values make one stereo frame, 5 and 6, and the lone 7 is dropped, so the sample count stays
    // a multiple of the channels.
    EXPECT_EQ(track->samples, (std::vector<int16_t>{5, 6}));
}

TEST(WavReader, LoadsFromFileNamedAfterThePath) {
    test::TempFolder folder;
    const auto path = folder.write(
        "take.wav",
        riffWave(Bytes().chunk("fmt ", fmtBody(1, 1, 22050, 16)).chunk("data", pcm16Body({3, -3})).data));
    auto track = AudioLoader::loadFromFile(path);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->sourcePath, path);
    EXPECT_EQ(track->samples, (std::vector<int16_t>{3, -3}));
    EXPECT_TRUE(track->mp3Data.empty());

    // A missing file and a file that is no audio both give nullptr, not an exception.
    EXPECT_EQ(WavReader::read(folder.path() / "missing.wav"), nullptr);
    EXPECT_EQ(AudioLoader::loadFromFile(folder.write("notes.txt", Bytes().text("hello").data)), nullptr);
}

}  // namespace
}  // namespace marqo
