// The playback commands on the null sound device: the play/pause state machine, the run-up,
// stop, rewind, the repeat switch, the speed grammar and the commands' states.
#include "app/commands/PlaybackCommands.h"

#include <gtest/gtest.h>

#include "audio/AudioMixer.h"
#include "audio/PlaybackPosController.h"
#include "audio/PlaybackSpeedController.h"
#include "document/model/Document.h"
#include "tests/document/model/ModelBuilders.h"
#include "tests/support/LogCapture.h"
#include "tests/support/app/TestApplication.h"

namespace marqo {
namespace {

using testing::stateOf;
using testing::TestApplication;

// Runs the playback commands by name and reads the results from the mixer, from the playback
// position and the two markers of the open document, and from the speed controller. The null
// device really lets time pass, so positions of a running playback are checked against ranges and
// exact values only when it is paused or stopped. Positions are in milliseconds, while the mixer
// counts samples and msToSamples links the two. Tests that start playback stop it again before the
// application is destroyed.
const char* const kSpeedError =
    "Strumvane E: Invalid speed params, expedted: Speed [Up|Down] value | Speed value";

// Ten measures of one second each.
std::shared_ptr<DocumentWrapper> openTenSeconds(TestApplication& app) {
    // The round brackets matter: they make ten entries of 1000, while braces would make the two
    // entries 10 and 1000.
    auto document = testing::makeDocument(std::vector<int64_t>(10, 1000));
    document->prepareForSharing();
    return app.documents.findOrAdd(document);
}

// Reads the atomic state once into a plain number that can be compared and printed.
int32_t mixerState(TestApplication& app) {
    return app.mixer->state;
}

TEST(PlaybackCommands, PlayPauseAndItsAliasesStepThroughPlayingPausedAndPlayingAgain) {
    TestApplication app;
    openTenSeconds(app);
    struct Step {
        const char* line;
        int32_t state;
        int value;  // of the PlayPause state
    };
    // "Play" and "Pause" do the same as "PlayPause": "Play" pauses a running playback and "Pause"
    // resumes a paused one. Only "Stop" has a fixed result. Each step relies on the state left by
    // the one before, so their order cannot be changed.
    const Step steps[] = {{"PlayPause", AudioMixer::Playing, 1}, {"Play", AudioMixer::Paused, 0},
                          {"Pause", AudioMixer::Playing, 1},     {"PlayPause", AudioMixer::Paused, 0},
                          {"Stop", AudioMixer::Stopped, 0},      {"Play", AudioMixer::Playing, 1}};
    for (const Step& step : steps) {
        app.executeCommand(step.line);
        EXPECT_EQ(mixerState(app), step.state) << step.line;
        const CommandState state = stateOf(app, "PlayPause");
        EXPECT_TRUE(state.enabled);
        EXPECT_FALSE(state.checked);
        // The value is 1 only while playing; paused and stopped both give 0.
        EXPECT_EQ(state.value, step.value) << step.line;
    }
    app.executeCommand("Stop");
}

TEST(PlaybackCommands, AfterTheEndPlayPauseStartsAnewFromTheStartMarker) {
    TestApplication app;
    // A single measure of 300 ms keeps the wait for the end short.
    auto document = testing::makeDocument({300});
    document->prepareForSharing();
    auto wrapper = app.documents.findOrAdd(document);
    app.executeCommand("PlayPause");
    // The mixer reaches Finished by itself, a state distinct from Stopped, and "PlayPause" has to
    // treat it as a start and not as a resume.
    ASSERT_TRUE(app.pumpUntil([&] { return mixerState(app) == AudioMixer::Finished; }));
    EXPECT_EQ(stateOf(app, "PlayPause").value, 0);
    app.executeCommand("PlayPause");
    EXPECT_EQ(mixerState(app), AudioMixer::Playing);
    // The marker is at 0, so a fresh start lies below 100, while going on from the end would give
    // about 300.
    EXPECT_LT(wrapper->playbackPos->basePosMs, 100);
    app.executeCommand("Stop");
}

TEST(PlaybackCommands, WithRunUpPlaybackStartsEarlierByTheRunUpEvenBeforeZero) {
    // The start marker is at 0, so a run-up of 2000 ms puts the start at -2000.
    TestApplication app{TestApplication::Options{
        .userConfig = R"({"playback": {"RunUpEnabled": true, "RunUpTimeMs": 2000}})"}};
    auto wrapper = openTenSeconds(app);
    app.executeCommand("PlayPause");
    // The mixer re-anchors the clock only when the device drifts by more than 50 ms.
    EXPECT_GE(wrapper->playbackPos->basePosMs, -2000);
    // Leaves 500 ms for the time that passes between the start and this check.
    EXPECT_LT(wrapper->playbackPos->basePosMs, -1500);
    app.executeCommand("Pause");
    // A resume applies no run-up.
    const int64_t paused = wrapper->playbackPos->position();
    app.executeCommand("PlayPause");
    // With a second run-up the base would be 2000 ms below the paused position.
    EXPECT_GE(wrapper->playbackPos->basePosMs, paused);
    app.executeCommand("Stop");
}

TEST(PlaybackCommands, StopReturnsThePositionToTheStartMarkerWhereTheNextStartBegins) {
    TestApplication app;
    auto wrapper = openTenSeconds(app);
    // Different from 0, so that a return to the marker can be told from a return to the beginning.
    wrapper->startMarker->update(3000, 100, false);
    app.executeCommand("PlayPause");
    // Moves the position well away from the marker; without it the playback would still be close
    // to 3000 when "Stop" comes.
    wrapper->playbackPos->update(6000, 100, false);
    app.executeCommand("Stop");
    EXPECT_EQ(mixerState(app), AudioMixer::Stopped);
    EXPECT_EQ(wrapper->playbackPos->position(), 3000);
    // Stopping also takes the players out of the mixer; it does not merely silence them.
    EXPECT_EQ(app.mixer->playerCount(), 0u);
    app.executeCommand("Restart");
    EXPECT_EQ(mixerState(app), AudioMixer::Playing);
    EXPECT_GE(wrapper->playbackPos->basePosMs, 3000);
    // "Restart" begins at the marker, and the 500 ms allow for the time played since.
    EXPECT_LT(wrapper->playbackPos->basePosMs, 3500);
    app.executeCommand("Stop");
}

TEST(PlaybackCommands, StopWithoutADocumentOnlyStopsTheMixer) {
    testing::LogCapture capture;
    TestApplication app;
    openTenSeconds(app);
    app.executeCommand("PlayPause");
    // The document is closed while its playback is still running, so "Stop" has only the mixer to
    // work on.
    app.documents.remove(app.getDocument()->document);
    app.executeCommand("Stop");
    // With no document there is nothing to start, so the mixer must still be stopped afterwards.
    app.executeCommand("Restart");
    EXPECT_EQ(mixerState(app), AudioMixer::Stopped);
    EXPECT_EQ(capture.countWithPrefix("Strumvane E: "), 0u);
}

TEST(PlaybackCommands, RewindToBeginWhilePausedStaysPausedAtZero) {
    TestApplication app;
    auto wrapper = openTenSeconds(app);
    wrapper->startMarker->update(3000, 100, false);
    app.executeCommand("PlayPause");
    // The second call pauses what the first one started.
    app.executeCommand("PlayPause");
    app.executeCommand("RewindToBegin");
    EXPECT_EQ(mixerState(app), AudioMixer::Paused);
    EXPECT_EQ(wrapper->startMarker->position(), 0);
    EXPECT_EQ(wrapper->playbackPos->position(), 0);
    // The mixer's own place has to move as well, otherwise the next resume would go on from the
    // old sample.
    EXPECT_EQ(app.mixer->getCurrentSample(), 0);
    app.executeCommand("Stop");
}

TEST(PlaybackCommands, RewindToBeginWhileStoppedMovesBothAndLeavesTheMixerAlone) {
    TestApplication app;
    auto wrapper = openTenSeconds(app);
    wrapper->startMarker->update(3000, 100, false);
    // Marker and position get different values, so the checks show that each of them is moved to
    // 0.
    wrapper->playbackPos->update(5000, 100, false);
    app.executeCommand("RewindToBegin");
    EXPECT_EQ(mixerState(app), AudioMixer::Stopped);
    EXPECT_EQ(wrapper->startMarker->position(), 0);
    EXPECT_EQ(wrapper->playbackPos->position(), 0);
    // Nothing was loaded into the mixer just to rewind it.
    EXPECT_EQ(app.mixer->playerCount(), 0u);
}

TEST(PlaybackCommands, RepeatModeToggleMovesTheRunningPlaybacksEndAtOnce) {
    TestApplication app;
    auto wrapper = openTenSeconds(app);
    wrapper->stopMarker->update(2000, 100, false);
    app.executeCommand("PlayPause");
    // Repeat is off, so the stop marker is ignored and the end is that of the song, ten times 1000
    // ms.
    EXPECT_EQ(app.mixer->getEndSample(), app.mixer->msToSamples(10000));
    EXPECT_FALSE(stateOf(app, "RepeatModeToggle").checked);
    app.executeCommand("RepeatModeToggle");
    EXPECT_TRUE(wrapper->isRepeatEnabled());
    // With repeat on, the running playback ends at the stop marker, 2000 ms, without being started
    // again.
    EXPECT_EQ(app.mixer->getEndSample(), app.mixer->msToSamples(2000));
    const CommandState on = stateOf(app, "RepeatModeToggle");
    EXPECT_TRUE(on.checked);
    EXPECT_EQ(on.value, 1);
    app.executeCommand("RepeatModeToggle");
    EXPECT_EQ(app.mixer->getEndSample(), app.mixer->msToSamples(10000));
    app.executeCommand("Stop");
}

TEST(PlaybackCommands, RunUpToggleStoresTheDocumentsFlagAndShowsIt) {
    TestApplication app;
    auto wrapper = openTenSeconds(app);
    EXPECT_FALSE(stateOf(app, "RunUpToggle").checked);
    app.executeCommand("RunUpToggle");
    EXPECT_TRUE(app.isRunUpEnabled());
    // The flag is stored under the document's uuid, so it applies to this document and not to the
    // whole application.
    EXPECT_TRUE(app.context->config.getDocumentBool(wrapper->document->getUuid(), "RunUpEnabled", false));
    const CommandState state = stateOf(app, "RunUpToggle");
    EXPECT_TRUE(state.checked);
    EXPECT_EQ(state.value, 1);
    // No run-up time is configured in this test, so this is the default.
    EXPECT_EQ(app.getRunUpTimeMs(), 2000);
}

TEST(PlaybackCommands, WithoutADocumentTheDocumentCommandsDoNothing) {
    TestApplication app;
    for (const char* line : {"PlayPause", "RewindToBegin", "RepeatModeToggle", "RunUpToggle"}) {
        app.executeCommand(line);
        // Without a document "PlayPause" has nothing to play and must not start the mixer.
        EXPECT_EQ(mixerState(app), AudioMixer::Stopped) << line;
    }
    EXPECT_FALSE(app.isRunUpEnabled());
}

// One line to run, with the speed in percent before and after it; the flag tells whether the usage
// message has to appear.
struct SpeedCase {
    const char* line;
    int start;
    int expected;
    bool error;
};

class SpeedCommand : public ::testing::TestWithParam<SpeedCase> {};

// A plain value is limited to the range, so 10 gives 25, and "abc" reads as 0 and gives 25 too. Up
// and Down go to the next multiple of the step: from 95 with step 10, Up gives 100 and not 105,
// Down gives 90, and from 100 Up gives 110. Unlike command names, the direction word must match in
// case, so "up" is refused.
TEST_P(SpeedCommand, ReadsItsGrammar) {
    const SpeedCase& c = GetParam();
    testing::LogCapture capture;
    TestApplication app;
    // Set directly, so that a row can start from a value such as 95 that is no multiple of the
    // step.
    app.speedController->speedPercent = c.start;
    app.executeCommand(c.line);
    EXPECT_EQ(app.speedController->speedPercent, c.expected);
    // Compared both ways: a missing message fails the row, and so does one that should not be
    // there.
    EXPECT_EQ(capture.contains(kSpeedError), c.error);
}

// The configured range is 25 % to 200 %.
INSTANTIATE_TEST_SUITE_P(
    Lines, SpeedCommand,
    ::testing::Values(SpeedCase{"Speed 80", 100, 80, false}, SpeedCase{"Speed 10", 100, 25, false},
                      SpeedCase{"Speed 80abc", 100, 80, false}, SpeedCase{"Speed abc", 100, 25, false},
                      // A trailing blank makes a third, empty word.
                      SpeedCase{"Speed 80 ", 100, 100, true}, SpeedCase{"Speed", 100, 100, true},
                      SpeedCase{"Speed 1 2 3", 100, 100, true}, SpeedCase{"Speed up 10", 100, 100, true},
                      // Two words: "Up" is read as the value, 0.
                      SpeedCase{"Speed Up", 100, 25, false}, SpeedCase{"Speed Up 10", 95, 100, false},
                      SpeedCase{"Speed Down 10", 95, 90, false}, SpeedCase{"Speed Up 10", 100, 110, false},
                      SpeedCase{"Speed Down 10", 30, 25, false},
                      // A step of 0 keeps the speed.
                      SpeedCase{"Speed Up 0", 95, 95, true}, SpeedCase{"Speed Down abc", 95, 95, true}));

}  // namespace
}  // namespace marqo
