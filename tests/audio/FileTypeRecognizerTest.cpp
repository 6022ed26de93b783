#include "audio/FileTypeRecognizer.h"

#include "AudioTestFiles.h"
#include "audio/AudioLoader.h"
#include "audio/Mp3Loader.h"
#include "audio/WavReader.h"
#include "document/model/PcmTrack.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace marqo {
namespace {

using FileType = FileTypeRecognizer::FileType;
using test::Bytes;

TEST(FileTypeRecognizer, DecidesByTheFirstBytesTryingTheOwnExtensionFirst) {
    const std::vector<uint8_t> id3 = Bytes().text("ID3").u16(4).data;
    const std::vector<uint8_t> mpegFrame = {0xFF, 0xFB, 0x90,
                                            0x64, 0x00, 0x00};  // layer III, 128 kbit/s, 44.1 kHz
    const std::vector<uint8_t> riff = Bytes().text("RIFF").u32(100).text("WAVE").text("fmt ").data;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        FileType expected;
    };
    const Case cases[] = {
        {"capitals.MP3", id3, FileType::Mp3},
        {"untagged.mp3", mpegFrame, FileType::Mp3},  // an MP3 without a leading ID3 tag
        {"riff.mp3", riff, FileType::Wav},           // the MP3 rule fails, the WAV rule answers
        {"riff.Wav", riff, FileType::Wav},
        {"tagged.wav", id3, FileType::Mp3},
        {"noextension", riff, FileType::Wav},
        {"short.wav", Bytes().text("RIFF1234WAV").data, FileType::Unrecognised},  // 11 bytes
        {"empty.mp3", {}, FileType::Unrecognised},
        {"text.mp3", Bytes().text("just some text, not audio").data, FileType::Unrecognised},
        {"badrate.mp3", {0xFF, 0xFB, 0x9C, 0x64}, FileType::Unrecognised},     // sampling-rate index 11
        {"badbitrate.mp3", {0xFF, 0xFB, 0xF0, 0x64}, FileType::Unrecognised},  // bit-rate index 1111
        {"badlayer.mp3", {0xFF, 0xF9, 0x90, 0x64}, FileType::Unrecognised},    // layer 00
        {"riffnotwave.wav", Bytes().text("RIFF").u32(100).text("AVI ").data, FileType::Unrecognised},
    };
    test::TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileTypeRecognizer::check(folder.write(c.name, c.bytes)), c.expected);
    }
}

TEST(FileTypeRecognizer, MissingFileIsUnrecognised) {
    test::TempFolder folder;
    EXPECT_EQ(FileTypeRecognizer::check(folder.path() / "missing.mp3"), FileType::Unrecognised);
    EXPECT_EQ(FileTypeRecognizer::check(folder.path()), FileType::Unrecognised);
}

// Opening a named pipe for reading waits for a writer; a pipe given as a backing track must be
// refused at once instead of blocking the loader for ever.
TEST(FileTypeRecognizer, NamedPipeIsRefusedWithoutWaitingForAWriter) {
    test::TempFolder folder;
    for (const char* name : {"pipe.wav", "pipe.mp3"}) {
        SCOPED_TRACE(name);
        const auto pipe = folder.path() / name;
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        EXPECT_EQ(FileTypeRecognizer::check(pipe), FileType::Unrecognised);
        EXPECT_EQ(AudioLoader::loadFromFile(pipe), nullptr);
        EXPECT_EQ(WavReader::read(pipe), nullptr);
        EXPECT_EQ(Mp3Loader::loadFromFile(pipe), nullptr);
    }
}

}  // namespace
}  // namespace marqo
