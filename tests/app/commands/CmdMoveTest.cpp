// The Move command: its words, the places it computes in milliseconds and measures, and what it
// does to the mixer.
#include "app/commands/CmdMove.h"

#include <gtest/gtest.h>

#include "audio/AudioMixer.h"
#include "audio/PlaybackPosController.h"
#include "document/model/Document.h"
#include "tests/document/model/ModelBuilders.h"
#include "tests/support/app/TestApplication.h"

namespace marqo {
namespace {

using testing::TestApplication;

// Ten measures of one second, the first beginning at 500 ms: measure k spans
// [500 + 1000 k, 1500 + 1000 k); the song ends at 10500 ms.
std::shared_ptr<DocumentWrapper> openSong(TestApplication& app) {
    auto document = testing::makeDocument(std::vector<int64_t>(10, 1000), 500);
    document->prepareForSharing();
    return app.documents.findOrAdd(document);
}

struct MoveCase {
    const char* line;
    int64_t current;   // the current position before
    int64_t start;     // the start marker before
    int64_t stop;      // the stop marker before (repeat off)
    int target;        // the controller looked at after
    int64_t expected;  // its position after
    bool repeat;       // the repeat flag after
};

class MoveLine : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveLine, MovesItsTarget) {
    const MoveCase& c = GetParam();
    TestApplication app;
    auto wrapper = openSong(app);
    wrapper->playbackPos->update(c.current, 100, false);
    wrapper->startMarker->update(c.start, 100, false);
    wrapper->stopMarker->update(c.stop, 100, false);
    app.executeCommand(c.line);
    const auto& controller = c.target == CmdMove::kStart  ? wrapper->startMarker
                             : c.target == CmdMove::kStop ? wrapper->stopMarker
                                                          : wrapper->playbackPos;
    EXPECT_EQ(controller->position(), c.expected);
    EXPECT_EQ(wrapper->isRepeatEnabled(), c.repeat);
    // A stopped mixer was started and paused.
    EXPECT_EQ(app.mixer->state, AudioMixer::Paused);
    app.executeCommand("Stop");
}

constexpr int kCur = CmdMove::kCurrent;
constexpr int kStart = CmdMove::kStart;
constexpr int kStop = CmdMove::kStop;

INSTANTIATE_TEST_SUITE_P(
    TheElevenLines, MoveLine,
    ::testing::Values(MoveCase{"Move", 3700, 0, 0, kCur, 500, false},
                      MoveCase{"Move by 1", 3700, 0, 0, kCur, 4500, false},
                      MoveCase{"Move by -1", 3700, 0, 0, kCur, 2500, false},
                      MoveCase{"Move by 0", 3700, 0, 0, kCur, 3500, false},
                      MoveCase{"Move to 4", 3700, 0, 0, kCur, 4500, false},
                      MoveCase{"Move by 500 ms", 3700, 0, 0, kCur, 4200, false},
                      MoveCase{"Move to 0 ms", 3700, 0, 0, kCur, 0, false},
                      MoveCase{"Move start to playback", 3700, 0, 0, kStart, 3500, false},
                      MoveCase{"Move start to playback ms", 3700, 0, 0, kStart, 3700, false},
                      MoveCase{"Move stop to playback", 3700, 0, 0, kStop, 4500, true},
                      MoveCase{"Move end to 7", 3700, 0, 0, kStop, 8500, true}));

INSTANTIATE_TEST_SUITE_P(EdgeCases, MoveLine,
                         ::testing::Values(
                             // Not a keyword and not a number: an absolute move to measure 1.
                             MoveCase{"Move BY 1", 3700, 0, 0, kCur, 1500, false},
                             // Before the first measure, the next measure is measure 0.
                             MoveCase{"Move by 1", 200, 0, 0, kCur, 500, false},
                             MoveCase{"Move by -1", 200, 0, 0, kCur, 0, false},
                             // A marker at a measure's end lies in the next measure.
                             MoveCase{"Move stop by 1", 3700, 0, 6500, kStop, 8500, true},
                             // Marker moves of at most 50 ms at the same speed leave the marker.
                             MoveCase{"Move start by 20 ms", 3700, 3000, 0, kStart, 3000, false},
                             MoveCase{"Move start by -50 ms", 3700, 3000, 0, kStart, 3000, false},
                             MoveCase{"Move start by 51 ms", 3700, 3000, 0, kStart, 3051, false},
                             MoveCase{"Move to 999", 3700, 0, 0, kCur, 10500, false},
                             MoveCase{"Move to -1", 3700, 0, 0, kCur, 0, false},
                             MoveCase{"Move start to 2", 3700, 0, 0, kStart, 2500, false},
                             MoveCase{"Move stop to 2", 3700, 0, 0, kStop, 3500, true},
                             MoveCase{"Move begin 3 current", 3700, 0, 0, kCur, 3500, false},
                             // Numbers read as std::stoi reads them; what does not read is ignored.
                             MoveCase{"Move to 2abc", 3700, 0, 0, kCur, 2500, false},
                             MoveCase{"Move to 3 99999999999 x", 3700, 0, 0, kCur, 3500, false},
                             // Of a number and "playback", the later one decides.
                             MoveCase{"Move start ms playback 300", 3700, 0, 0, kStart, 300, false},
                             MoveCase{"Move start ms 300 playback", 3700, 0, 0, kStart, 3700, false},
                             // In relative mode "playback" plays no part.
                             MoveCase{"Move by 2 playback", 3700, 0, 0, kCur, 5500, false}));

TEST(CmdMove, WhileStoppedItPausesSoTheNextPlayResumesFromTheMovedPosition) {
    TestApplication app;
    auto wrapper = openSong(app);
    wrapper->playbackPos->update(3700, 100, false);
    app.executeCommand("Move by 1");
    EXPECT_EQ(app.mixer->state, AudioMixer::Paused);
    EXPECT_EQ(wrapper->playbackPos->position(), 4500);
    app.executeCommand("PlayPause");
    EXPECT_EQ(app.mixer->state, AudioMixer::Playing);
    EXPECT_GE(wrapper->playbackPos->basePosMs, 4500);
    EXPECT_LT(wrapper->playbackPos->basePosMs, 5000);
    app.executeCommand("Stop");
}

TEST(CmdMove, AStartMarkerMoveWhileStoppedLeavesTheMixerPausedAtTheOldStart) {
    TestApplication app;
    auto wrapper = openSong(app);
    app.executeCommand("Move start to 3");
    EXPECT_EQ(wrapper->startMarker->position(), 3500);
    EXPECT_EQ(app.mixer->state, AudioMixer::Paused);
    EXPECT_LT(wrapper->playbackPos->position(), 500);
    app.executeCommand("Stop");
}

TEST(CmdMove, AStopMarkerMoveWhilePlayingKeepsTheRunningEnd) {
    TestApplication app;
    auto wrapper = openSong(app);
    app.executeCommand("PlayPause");
    app.executeCommand("Move stop to 2");
    EXPECT_TRUE(wrapper->isRepeatEnabled());
    EXPECT_EQ(app.mixer->getEndSample(), app.mixer->msToSamples(10500));
    app.executeCommand("PlayPause");
    app.executeCommand("PlayPause");
    // The resume takes the new end.
    EXPECT_EQ(app.mixer->getEndSample(), app.mixer->msToSamples(3500));
    app.executeCommand("Stop");
}

TEST(CmdMove, ApplyWithoutADocumentOrApplicationDoesNothing) {
    TestApplication app;
    CmdMove::apply(&app, false, true, CmdMove::kCurrent, false, 3);
    CmdMove::apply(nullptr, false, true, CmdMove::kCurrent, false, 3);
    EXPECT_EQ(app.mixer->state, AudioMixer::Stopped);
}

TEST(CmdMove, ADocumentWithoutMeasuresMovesToItsEnds) {
    TestApplication app;
    auto document = Document::create();
    document->prepareForSharing();
    auto wrapper = app.documents.findOrAdd(document);
    wrapper->playbackPos->update(3000, 100, false);
    app.executeCommand("Move by 1");
    EXPECT_EQ(wrapper->playbackPos->position(), 0);
    app.executeCommand("Stop");
}

}  // namespace
}  // namespace marqo
