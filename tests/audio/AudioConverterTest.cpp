/*
 * Tests the conversion of an audio file by an external ffmpeg, from the argument template to the
 * finished file. The template is split into words first and the paths are put in afterwards, so no
 * path can break into several arguments. A conversion then runs on a worker thread, which collects
 * the child's output as progress text and calls a callback only on success. Most tests use a
 * script in place of ffmpeg and wait until the converter stops running before they look at
 * results. The last ones cover the child process by itself.
 */
#include "audio/AudioConverter.h"
#include "audio/SpawnProcess.h"

#include "app/context/AppContext.h"
#include "app/context/ApplicationBase.h"
#include "audio/AudioLoader.h"
#include "document/model/PcmTrack.h"
#include "foundation/base/Log.h"
#include "foundation/base/TextConversion.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <future>
#include <thread>
#include <utility>

namespace marqo {
namespace {

namespace fs = std::filesystem;

// The first word of the template tells the script what to do: ok, big, stdin, fail or empty.
const std::string kFakeFfmpeg = SV_SOURCE_DIR "/tests/audio/fixtures/fake-ffmpeg.sh";

// Quotes in the template group words and are then dropped, while quotes inside a path are kept,
// since the path goes in after the splitting.
TEST(AudioConverterArguments, SplitsTheTemplateOnceAndReplacesPlaceholdersInsideTheirWords) {
    struct Case {
        const char* name;
        std::wstring argsTemplate;
        std::vector<std::wstring> expected;
    };
    // Holds blanks, quotes and something that looks like an option, each of which would show if
    // the path were split.
    const std::wstring in = L"/music/my song \"live\" -y.wav";
    const std::wstring out = L"/home/u/converted.mp3";
    // Each placeholder is replaced once: in the third case the second ${input} stays as text. In
    // the fourth, the quotes keep title=x and the path together as one word. An empty pair of
    // quotes still makes an argument, an empty one.
    const std::vector<Case> cases = {
        {"bare placeholders", L"-i ${input} -ar 44100 ${output}", {L"-i", in, L"-ar", L"44100", out}},
        {"quoted placeholders", L"-y -i \"${input}\" \"${output}\"", {L"-y", L"-i", in, out}},
        {"only the first input", L"-i ${input} ${input} ${output}", {L"-i", in, L"${input}", out}},
        {"placeholder inside a word",
         L"-metadata title=\"x ${input}\" ${output}",
         {L"-metadata", L"title=x " + in, out}},
        {"no placeholders", L"-version", {L"-version"}},
        {"blanks collapse, empty quotes stay", L"  a   \"\"  b ", {L"a", L"", L"b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(buildConverterArguments(c.argsTemplate, in, out), c.expected) << c.name;
}

// Text put in for one placeholder is never searched for the other: each path arrives unchanged.
TEST(AudioConverterArguments, PathsHoldingPlaceholdersArriveUnchanged) {
    struct Case {
        const char* name;
        std::wstring argsTemplate;
        std::wstring input;
        std::wstring output;
        std::vector<std::wstring> expected;
    };
    const std::wstring shipped = L"-y -i \"${input}\" -vn \"${output}\"";
    const std::wstring outHome = L"/home/u/converted.mp3";
    // Replacing one placeholder after the other over the whole text would fail here. With
    // /m/${output} as input and /o/${input} as output, --map=${input}:${output} has to give
    // --map=/m/${output}:/o/${input}; a second pass would also replace the ${output} that came in
    // with the input path.
    const std::vector<Case> cases = {
        {"input holds ${output}",
         shipped,
         L"/music/${output}.wav",
         outHome,
         {L"-y", L"-i", L"/music/${output}.wav", L"-vn", outHome}},
        {"input holds ${input}",
         shipped,
         L"/music/${input}.wav",
         outHome,
         {L"-y", L"-i", L"/music/${input}.wav", L"-vn", outHome}},
        {"output holds ${input}",
         shipped,
         L"/music/a.wav",
         L"/home/${input}/converted.mp3",
         {L"-y", L"-i", L"/music/a.wav", L"-vn", L"/home/${input}/converted.mp3"}},
        {"both hold both, quotes, blanks, leading dashes",
         shipped,
         L"-${output} \"x\" ${input}.wav",
         L"--${input} ${output}.mp3",
         {L"-y", L"-i", L"-${output} \"x\" ${input}.wav", L"-vn", L"--${input} ${output}.mp3"}},
        {"output placeholder first",
         L"${output} -i ${input}",
         L"/m/${output}",
         L"/o/${input}",
         {L"/o/${input}", L"-i", L"/m/${output}"}},
        {"both in one word",
         L"--map=${input}:${output}",
         L"/m/${output}",
         L"/o/${input}",
         {L"--map=/m/${output}:/o/${input}"}},
        {"both in one word, output first",
         L"--map=${output}:${input}",
         L"/m/${output}",
         L"/o/${input}",
         {L"--map=/o/${input}:/m/${output}"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(buildConverterArguments(c.argsTemplate, c.input, c.output), c.expected) << c.name;
}

// Runs conversions against the fake ffmpeg with a real scheduler.
class AudioConverterThread : public ::testing::Test {
  protected:
    void SetUp() override {
        // The output file and the user configuration both go into this folder, so it must exist
        // first.
        fs::create_directories(base_ / "user");
        input_ = base_ / "my track -y.wav";
        // Not real audio, which is enough for the script; tests with the real ffmpeg write a tone
        // over it.
        std::ofstream(input_) << "wav";
        output_ = base_ / "user" / "converted.mp3";
        // Discards log lines during the test; TearDown puts the default sink back.
        setLogSink([](std::string_view) {});
        context_ = std::make_shared<AppContext>(
            std::make_shared<brisel::AssetManager>(wideFromUtf8(SV_SOURCE_DIR "/assets")),
            base_ / "user/config.json");
    }
    void TearDown() override {
        // The context goes first, so that anything logged while it shuts down still meets the
        // silent sink.
        context_.reset();
        setLogSink({});
    }

    // What one conversion left behind, gathered after it has ended so that tests can read it
    // without regard to threads.
    struct Result {
        bool started;
        bool doneCalled;
        fs::path donePath;
        std::string progress;
        int shown;
    };

    // Runs one conversion to its end. The converter starts the child and returns; the callback
    // delivers the path later through a promise, and the running flag tells when everything is
    // over.
    Result run(const std::wstring& argsTemplate, const std::string& program = kFakeFfmpeg) {
        auto converter = std::make_shared<WinAudioConverter>();
        // Shared with the callback, so the promise lives as long as either side needs it.
        auto donePromise = std::make_shared<std::promise<fs::path>>();
        auto doneFuture = donePromise->get_future();
        int shown = 0;
        const bool started = converter->start(
            *context_, program, argsTemplate, input_, output_,
            [donePromise](const fs::path& p) { donePromise->set_value(p); }, [&] { ++shown; });
        // The dialog count is copied here, so it covers only the calls made before start returned.
        Result r{started, false, {}, {}, shown};
        if (started) {
            // The reader task ends by clearing the running flag; done (if any) comes before that.
            for (int i = 0; i < 1000 && converter->isRunning(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // The loop above gives up after 1000 rounds of 10 ms, about 10 seconds; this tells a
            // finished run from one that was given up.
            EXPECT_FALSE(converter->isRunning());
            // No waiting is needed: the callback comes before the flag is cleared, so a future
            // that is not ready now means that it was never called.
            if (doneFuture.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready) {
                r.doneCalled = true;
                r.donePath = doneFuture.get();
            }
        }
        // Read for a failed start too, since the reason for the failure is in this text.
        r.progress = converter->getProgressText();
        return r;
    }

    // Declared before the context, so the folder is removed only after the context is gone.
    testing::TempDir base_{"sv_converter"};
    fs::path input_, output_;
    std::shared_ptr<AppContext> context_;
};

TEST_F(AudioConverterThread, PathsWithBlanksQuotesAndDashesArriveAsSingleArguments) {
    const Result r = run(L"ok -i \"${input}\" ${output}");
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.shown, 1);
    EXPECT_TRUE(r.doneCalled);
    EXPECT_EQ(r.donePath, output_);
    // The script prints each argument in brackets on its own line, so four lines mean four
    // arguments, and a path split at a blank would add more.
    EXPECT_EQ(r.progress, "[ok]\n[-i]\n[" + input_.string() + "]\n[" + output_.string() + "]\n");
}

TEST_F(AudioConverterThread, LargeOutputArrivesWholeAndInOrder) {
    const Result r = run(L"big ${output}");
    ASSERT_TRUE(r.doneCalled);
    std::string digits;
    for (int i = 0; i < 1000; ++i) digits += "0123456789";
    // The 10,000 digits are more than one read of at most 4096 bytes can bring, so the text must
    // be joined from several pieces in the right order.
    EXPECT_EQ(r.progress, "[big]\n[" + output_.string() + "]\n" + digits);
}

TEST_F(AudioConverterThread, FfmpegNeverWaitsOnItsInput) {
    // If the child's input stayed open, it would wait for more and the callback would not come
    // before the time limit.
    const Result r = run(L"stdin ${output}");
    EXPECT_TRUE(r.doneCalled);
}

TEST_F(AudioConverterThread, FailureIsReportedAndLeavesNoStaleResult) {
    struct Case {
        const char* name;
        std::wstring argsTemplate;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"exit status 1", L"fail ${output}", "Conversion failed: ffmpeg ended with status 1."},
        {"no output written", L"empty ${output}", "Conversion failed: ffmpeg wrote no output file."},
    };
    for (const auto& c : cases) {
        // An old result is put in place before each case. If it stayed, the case that writes
        // nothing would find a file and look like a success.
        std::ofstream(output_) << "stale result of an earlier conversion";
        const Result r = run(c.argsTemplate);
        EXPECT_TRUE(r.started) << c.name;
        EXPECT_FALSE(r.doneCalled) << c.name;
        EXPECT_NE(r.progress.find(c.says), std::string::npos) << c.name << ": " << r.progress;
        // After a failure nothing may be left that a caller could take for the converted file.
        EXPECT_FALSE(fs::exists(output_)) << c.name;
    }
}

TEST_F(AudioConverterThread, MissingProgramSaysCommandFailed) {
    const Result r = run(L"-i ${input} ${output}", "/nonexistent/ffmpeg");
    EXPECT_FALSE(r.started);
    // The dialog is shown although nothing started, because it is where the user reads the reason.
    EXPECT_EQ(r.shown, 1);
    // Searching backwards from position 0 can match only at the very start, so this is a test of
    // the prefix.
    EXPECT_EQ(r.progress.rfind("Command failed:\r\n", 0), 0u) << r.progress;
}

TEST_F(AudioConverterThread, SecondConversionWhileOneRunsIsRefused) {
    auto converter = std::make_shared<WinAudioConverter>();
    // "stdin" with an input that never ends would hang; a slow child is made with sleep instead.
    // The template knows no escapes: the child writes to the output, not to a stray file here.
    const bool first = converter->start(*context_, "sh", L"-c \"sleep 0.3; printf mp3 > $0\" ${output}",
                                        input_, output_, nullptr, [] {});
    // For sh -c the word after the command text becomes $0, so the child writes to the output path
    // after its sleep. That leaves about 0.3 seconds to try the second start.
    ASSERT_TRUE(first);
    int shown = 0;
    EXPECT_FALSE(converter->start(*context_, kFakeFfmpeg, L"ok ${output}", input_, output_, nullptr,
                                  [&] { ++shown; }));
    // The refused start shows the dialog as well, so the user sees why nothing new began.
    EXPECT_EQ(shown, 1);
    for (int i = 0; i < 1000 && converter->isRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Read after the first conversion has ended, so its end must not wipe out the message.
    EXPECT_NE(converter->getProgressText().find("refused"), std::string::npos);
    // The first conversion still delivered its file, so the refused start did not disturb it.
    EXPECT_TRUE(fs::exists(output_));
}

// Until `done` has taken the result, no other conversion may start and remove it.
TEST_F(AudioConverterThread, ConversionCountsAsRunningUntilDoneHasTheResult) {
    auto converter = std::make_shared<WinAudioConverter>();
    std::promise<std::pair<bool, bool>> seen;  // running, refused a second start
    auto seenFuture = seen.get_future();
    ASSERT_TRUE(converter->start(
        *context_, kFakeFfmpeg, L"ok ${output}", input_, output_,
        [&](const fs::path&) {
            // Runs on the worker thread, inside the callback, so the flag must still be set here.
            const bool running = converter->isRunning();
            const bool refused =
                !converter->start(*context_, kFakeFfmpeg, L"ok ${output}", input_, output_, nullptr, [] {});
            // The second value also asks for the file, because a start that was let through, or
            // refused too late, would have removed it.
            seen.set_value({running, refused && fs::exists(output_)});
        },
        [] {}));
    ASSERT_EQ(seenFuture.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(seenFuture.get(), std::make_pair(true, true));
    // The future is ready while the callback may still be running, and the callback uses local
    // variables by reference, so the test must not end before the flag is cleared.
    for (int i = 0; i < 1000 && converter->isRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(converter->isRunning());
}

// The application side of a conversion: counts the progress dialogs it was asked to show.
class TestApplication final : public ApplicationBase {
  public:
    using ApplicationBase::ApplicationBase;
    void showFFmpegProgress(const std::shared_ptr<AudioConverter>&) override { ++shown; }
    void wakeUpUiThread() override {}
    int shown = 0;
};

TEST_F(AudioConverterThread, WithoutAConfiguredProgramNothingStarts) {
    TestApplication app(std::make_shared<brisel::AssetManager>(wideFromUtf8(SV_SOURCE_DIR "/assets")),
                        base_ / "user/config.json");
    // An empty path means that no program is set. convert then returns false before it shows a
    // dialog or starts a child.
    app.context->config.setString("ffmpeg/path", "");
    bool doneCalled = false;
    auto converter = std::make_shared<WinAudioConverter>();
    EXPECT_FALSE(converter->convert(&app, input_, [&](const fs::path&) { doneCalled = true; }));
    EXPECT_EQ(app.shown, 0);
    EXPECT_FALSE(doneCalled);
}

// The application may be gone before ffmpeg ends (the workers live in the context, which
// outlives it). The converter keeps nothing of the application after convert: the end reaches
// the caller only through `done`, which the application guards; here the guard is a flag.
TEST_F(AudioConverterThread, AConversionEndingAfterTheApplicationIsGoneTouchesNothing) {
    // Shared by the application, the callback and the test, so it can still be written and read
    // after the application is destroyed.
    struct Record {
        std::atomic<int> shown{0};
        std::atomic<bool> gone{false};
        std::atomic<int> touchedAfterGone{0};
    };
    // Both ways in which a converter could reach the application are recorded, so a late call of
    // either kind would be noticed.
    class RecordingApplication final : public ApplicationBase {
      public:
        RecordingApplication(std::shared_ptr<brisel::AssetManager> assets, const fs::path& userFile,
                             std::shared_ptr<Record> record)
            : ApplicationBase(std::move(assets), userFile), record(std::move(record)) {}
        // Set at the start of destruction, so even a call that arrives while the base class is
        // being destroyed counts as too late.
        ~RecordingApplication() override { record->gone = true; }
        void showFFmpegProgress(const std::shared_ptr<AudioConverter>&) override { touch(); }
        void wakeUpUiThread() override { touch(); }

      private:
        void touch() {
            ++record->shown;
            // The total counts every call, this one only those made after destruction began.
            if (record->gone) ++record->touchedAfterGone;
        }
        std::shared_ptr<Record> record;
    };
    const std::string dataHome = (base_ / "data").string();
    // Set before the application is made and kept to the end of the test, since convert builds its
    // output path below this folder.
    testing::ScopedEnv dataHomeSet("XDG_DATA_HOME", dataHome.c_str());

    auto record = std::make_shared<Record>();
    auto app = std::make_unique<RecordingApplication>(
        std::make_shared<brisel::AssetManager>(wideFromUtf8(SV_SOURCE_DIR "/assets")),
        base_ / "user/app.json", record);
    // A slow child, so the application is gone while it runs.
    app->context->config.setString("ffmpeg/path", "sh");
    app->context->config.setString("ffmpeg/args", "-c \"sleep 0.3; printf mp3 > $0\" ${output}");
    // The workers belong to the context, so this copy keeps them running when the application
    // goes.
    const std::shared_ptr<AppContext> context = app->context;
    auto converter = std::make_shared<WinAudioConverter>();
    std::promise<std::pair<fs::path, bool>> finished;  // the result, and whether the flag was down
    auto finishedFuture = finished.get_future();
    // The promise is captured by reference, so the test has to wait for the result before it
    // returns. The record is captured by value.
    ASSERT_TRUE(converter->convert(app.get(), input_, [&finished, record](const fs::path& converted) {
        finished.set_value({converted, record->gone.load()});
    }));
    EXPECT_EQ(record->shown, 1);  // the progress dialog, while the application is there
    // Destroys the application while the child is still in its sleep of 0.3 seconds.
    app.reset();
    ASSERT_EQ(finishedFuture.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const auto [converted, gone] = finishedFuture.get();
    EXPECT_EQ(converted, fs::path(dataHome) / "Strumvane" / "converted.mp3");
    // True shows that the conversion really ended after the application was gone; otherwise the
    // checks below would prove nothing.
    EXPECT_TRUE(gone);
    for (int i = 0; i < 1000 && converter->isRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(converter->isRunning());
    // Still the one dialog from the start: the end of the conversion neither showed another nor
    // woke the UI thread.
    EXPECT_EQ(record->shown, 1);
    EXPECT_EQ(record->touchedAfterGone, 0);
}

// Writes one second of a 440 Hz tone as a 16-bit stereo WAV at 22,050 Hz.
void writeToneWav(const fs::path& path) {
    const uint32_t rate = 22050, frames = rate;
    std::vector<int16_t> samples;
    for (uint32_t i = 0; i < frames; ++i) {
        // The peak of 8000 is well inside the 16-bit range, so the conversion cannot overflow.
        const auto v = static_cast<int16_t>(8000 * std::sin(2 * 3.14159265358979 * 440 * i / rate));
        // The same value twice, for the left and the right channel.
        samples.push_back(v);
        samples.push_back(v);
    }
    const auto put = [](std::ofstream& f, uint32_t v, int bytes) {
        // Lowest byte first, as WAV requires: 22050 is 0x5622 and is written as 22 56 00 00 in
        // four bytes.
        for (int i = 0; i < bytes; ++i) f.put(static_cast<char>(v >> (8 * i)));
    };
    std::ofstream f(path, std::ios::binary);
    // A frame is two channels of two bytes, so 22050 frames take 88200 bytes. The RIFF size adds
    // the 36 header bytes that follow it, which gives 88236.
    const uint32_t dataBytes = frames * 4;
    f << "RIFF";
    put(f, 36 + dataBytes, 4);
    f << "WAVEfmt ";
    // The format block in its fixed order: its size of 16, PCM as 1, two channels, the sample
    // rate, 88200 bytes per second, 4 bytes per frame and 16 bits per sample.
    put(f, 16, 4), put(f, 1, 2), put(f, 2, 2), put(f, rate, 4), put(f, rate * 4, 4), put(f, 4, 2),
        put(f, 16, 2);
    f << "data";
    put(f, dataBytes, 4);
    // Written as the samples lie in memory, which is the order WAV wants on a little-endian
    // machine.
    f.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
}

TEST_F(AudioConverterThread, RealFfmpegMakesAnMp3TheLoaderReads) {
    if (!fs::exists("/usr/bin/ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed (scripts/setup.sh installs it)";
    // Replaces the three letters from SetUp, which a real ffmpeg could not decode.
    writeToneWav(input_);
    // The shipped default arguments, as the settings hold them.
    const std::wstring args = context_->config.getWString("ffmpeg/args", L"");
    // Without arguments ffmpeg would convert nothing, so a missing default is reported here and
    // not as a failed conversion.
    ASSERT_FALSE(args.empty());
    const Result r = run(args, "/usr/bin/ffmpeg");
    ASSERT_TRUE(r.doneCalled) << r.progress;
    const auto track = AudioLoader::loadFromFile(r.donePath);
    ASSERT_TRUE(track);
    // The source has 22050 Hz, so this rate shows that the file went through the conversion.
    EXPECT_EQ(track->sampleRate, 44100u);
    EXPECT_EQ(track->channels, 2u);
    // One second of audio, give or take the encoder's padding.
    EXPECT_NEAR(static_cast<double>(track->getFrameCount()), 44100.0, 4410.0);
}

// A source file whose name holds both placeholders reaches the real ffmpeg as one unchanged
// argument, and the output lands where it was asked for.
TEST_F(AudioConverterThread, RealFfmpegConvertsAFileNamedWithPlaceholders) {
    if (!fs::exists("/usr/bin/ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed (scripts/setup.sh installs it)";
    // Changed before the tone is written, so the file exists under the difficult name.
    input_ = base_ / "${output} -y ${input}.wav";
    writeToneWav(input_);
    const std::wstring args = context_->config.getWString("ffmpeg/args", L"");
    const Result r = run(args, "/usr/bin/ffmpeg");
    ASSERT_TRUE(r.doneCalled) << r.progress;
    EXPECT_EQ(r.donePath, output_);
    EXPECT_TRUE(AudioLoader::loadFromFile(output_));
    // Nothing was written under a name taken from the template.
    EXPECT_FALSE(fs::exists("${output}"));
    // A template filled in wrongly could have made such a file in the working directory or next to
    // the input, so both places are checked.
    EXPECT_FALSE(fs::exists(base_ / "${output}"));
}

TEST(SpawnProcess, ReadsInChunksOfAtMost4096Bytes) {
    setLogSink([](std::string_view) {});
    // The output goes to /dev/null, since only the text the child prints matters here.
    auto process = SpawnProcess::spawn(wideFromUtf8(kFakeFfmpeg), {L"big", L"/dev/null"});
    process->closeInput();
    std::string all;
    // An empty piece marks the end of the output, so the loop stops there.
    for (std::string chunk = process->read(); !chunk.empty(); chunk = process->read()) {
        EXPECT_LE(chunk.size(), 4096u);
        all += chunk;
    }
    // Waiting comes after all output is read; a child whose pipe is full could not end.
    EXPECT_EQ(process->wait(), 0);
    // The two argument lines have 18 bytes, 10,018 with the digits, so at least three reads are
    // needed.
    EXPECT_EQ(all.size(), std::string("[big]\n[/dev/null]\n").size() + 10000);
    setLogSink({});
}

TEST(SpawnProcess, LogsTheCommandLineForDisplay) {
    std::vector<std::string> lines;
    setLogSink([&](std::string_view line) { lines.emplace_back(line); });
    auto process = SpawnProcess::spawn(L"true", {L"a b", L"c"});
    process->wait();
    // The sink holds a reference to the local list, so it is taken out before the list goes.
    setLogSink({});
    ASSERT_EQ(lines.size(), 1u);
    // Quotes are added only where an argument holds a blank. They belong to the logged text, not
    // to the arguments the child receives.
    EXPECT_EQ(lines[0], "Strumvane I: true \"a b\" c");
}

}  // namespace
}  // namespace marqo
