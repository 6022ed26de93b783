// The commands of sections, lyric lines and the debug overlay on the test application: the
// markers a section sets, the states and captions a menu shows, the lyric line as one undo step
// and the log lines of the failures.
#include "app/commands/ViewCommands.h"

#include <gtest/gtest.h>

#include "app/core/DocumentWrapper.h"
#include "audio/AudioMixer.h"
#include "audio/PlaybackPosController.h"
#include "document/edit/UndoRedo.h"
#include "document/model/Document.h"
#include "tests/document/model/ModelBuilders.h"
#include "tests/support/LogCapture.h"
#include "tests/support/app/TestApplication.h"

namespace marqo {
namespace {

using testing::LogCapture;
using testing::TestApplication;

CommandState stateOf(TestApplication& app, const std::string& line) {
    CommandState result;
    app.context->commands->queryState(line, [&](CommandState s) { result = s; });
    return result;
}

// Twelve measures of one second; Intro holds measures 0-3, Verse 4-11.
std::shared_ptr<DocumentWrapper> openWithSections(TestApplication& app) {
    auto document = testing::makeDocument(std::vector<int64_t>(12, 1000));
    document->sections = {Section::create("Intro", 0, 3), Section::create("Verse", 4, 11)};
    document->prepareForSharing();
    return app.documents.findOrAdd(document);
}

// Two lyric lines, the first selected.
std::shared_ptr<DocumentWrapper> openWithLyrics(TestApplication& app) {
    auto document = testing::makeDocument({1000});
    document->lyrics = Lyrics::create();
    document->lyrics->setLine(0, LyricLine::create());
    document->lyrics->setLine(1, LyricLine::create());
    document->prepareForSharing();
    return app.documents.findOrAdd(document);
}

TEST(ViewCommands, SetSectionMovesTheMarkersAndLoopsTheSectionAfterStoppingPlayback) {
    TestApplication app;
    auto wrapper = openWithSections(app);
    app.executeCommand("PlayPause");
    app.executeCommand("SetSection 2");
    EXPECT_EQ(app.mixer->state.load(), AudioMixer::Stopped);
    EXPECT_EQ(wrapper->startMarker->position(), 4000);
    EXPECT_EQ(wrapper->stopMarker->position(), 12000);
    EXPECT_TRUE(wrapper->stopMarker->enabled);
    EXPECT_EQ(wrapper->playbackPos->position(), 4000);

    // The whole song: start and position to 0, no loop, the stop marker stays.
    app.executeCommand("SetSection 0");
    EXPECT_EQ(wrapper->startMarker->position(), 0);
    EXPECT_EQ(wrapper->playbackPos->position(), 0);
    EXPECT_FALSE(wrapper->stopMarker->enabled);
    EXPECT_EQ(wrapper->stopMarker->position(), 12000);
}

TEST(ViewCommands, SetSectionPastTheLastSectionOnlyStopsAndIsHidden) {
    TestApplication app;
    auto wrapper = openWithSections(app);
    app.executeCommand("SetSection 1");
    app.executeCommand("PlayPause");
    app.executeCommand("SetSection 3");
    EXPECT_EQ(app.mixer->state.load(), AudioMixer::Stopped);
    EXPECT_EQ(wrapper->startMarker->position(), 0);
    EXPECT_EQ(wrapper->stopMarker->position(), 4000);
    EXPECT_TRUE(wrapper->stopMarker->enabled);
    const CommandState state = stateOf(app, "SetSection 3");
    EXPECT_FALSE(state.enabled);
    EXPECT_FALSE(state.visible);
}

TEST(ViewCommands, SetSectionStatesCarryTheNamesAndCheckTheEnclosedSection) {
    TestApplication app;
    auto wrapper = openWithSections(app);
    struct Row {
        const char* line;
        bool checked;
        std::optional<std::string> caption;
    };
    // Fresh document: markers at 0, repeat off: the whole song is checked.
    for (const Row& row : {Row{"SetSection 0", true, {}}, Row{"SetSection", true, {}},
                           Row{"SetSection 1", false, "Intro"}, Row{"SetSection 2", false, "Verse"}}) {
        const CommandState state = stateOf(app, row.line);
        EXPECT_TRUE(state.enabled) << row.line;
        EXPECT_TRUE(state.visible) << row.line;
        EXPECT_EQ(state.checked, row.checked) << row.line;
        EXPECT_EQ(state.caption, row.caption) << row.line;
        EXPECT_EQ(state.value, 0) << row.line;
    }
    app.executeCommand("SetSection 2");
    EXPECT_TRUE(stateOf(app, "SetSection 2").checked);
    EXPECT_FALSE(stateOf(app, "SetSection 1").checked);
    EXPECT_FALSE(stateOf(app, "SetSection 0").checked);
    // Back to the whole song: repeat is off, so the left stop marker does not matter.
    app.executeCommand("SetSection 0");
    EXPECT_TRUE(stateOf(app, "SetSection 0").checked);
    EXPECT_FALSE(stateOf(app, "SetSection -1").visible);
}

TEST(ViewCommands, SetSectionWithoutANumberFailsBeforeChangingAnything) {
    TestApplication app;
    auto wrapper = openWithSections(app);
    app.executeCommand("SetSection 2");
    app.executeCommand("PlayPause");
    LogCapture log;
    app.executeCommand("SetSection x");
    EXPECT_EQ(app.mixer->state.load(), AudioMixer::Playing);
    EXPECT_EQ(wrapper->startMarker->position(), 4000);
    EXPECT_EQ(log.countWithPrefix("Strumvane E: "), 1u);
    app.executeCommand("Stop");
}

TEST(ViewCommands, WithoutADocumentSetSectionIsHiddenAndTheOthersDoNothing) {
    TestApplication app;
    const CommandState state = stateOf(app, "SetSection 1");
    EXPECT_FALSE(state.enabled);
    EXPECT_FALSE(state.visible);
    LogCapture log;
    for (const char* line : {"SetSection 1", "SelectLyricLine 1", "PrintSections"}) app.executeCommand(line);
    EXPECT_TRUE(log.withPrefix("Strumvane ").empty());
    EXPECT_FALSE(stateOf(app, "SelectLyricLine 1").enabled);
}

TEST(ViewCommands, PrintSectionsLogsOneLinePerSection) {
    TestApplication app;
    openWithSections(app);
    LogCapture log;
    app.executeCommand("PrintSections");
    EXPECT_EQ(log.withPrefix("Strumvane I: "),
              (std::vector<std::string>{"Strumvane I: 1: Intro (0-3)", "Strumvane I: 2: Verse (4-11)"}));
}

TEST(ViewCommands, SelectLyricLineIsOneUndoStepAndRedraws) {
    TestApplication app;
    auto wrapper = openWithLyrics(app);
    EXPECT_TRUE(stateOf(app, "SelectLyricLine 1").checked);
    app.executeCommand("SelectLyricLine 2");
    EXPECT_EQ(wrapper->document->getSelectedLyricLine(), 1u);
    EXPECT_EQ(app.invalidations, 1);
    EXPECT_EQ(wrapper->document->version.load(), 1u);
    const CommandState two = stateOf(app, "SelectLyricLine 2");
    EXPECT_TRUE(two.enabled);
    EXPECT_TRUE(two.checked);
    EXPECT_FALSE(stateOf(app, "SelectLyricLine 1").checked);
    EXPECT_FALSE(stateOf(app, "SelectLyricLine 3").enabled);

    wrapper->undoRedo->undo(wrapper->document);
    EXPECT_EQ(wrapper->document->getSelectedLyricLine(), 0u);
}

TEST(ViewCommands, SelectLyricLineFailuresLogOneLineAndChangeNothing) {
    TestApplication app;
    auto wrapper = openWithLyrics(app);
    // "SelectLyricLine 2 " has three words, the last one empty.
    for (const char* line : {"SelectLyricLine 2 ", "SelectLyricLine", "SelectLyricLine x"}) {
        LogCapture log;
        app.executeCommand(line);
        EXPECT_EQ(log.countWithPrefix("Strumvane E: "), 1u) << line;
        EXPECT_EQ(wrapper->document->getSelectedLyricLine(), 0u) << line;
        EXPECT_FALSE(wrapper->undoRedo->canUndo()) << line;
    }
    LogCapture log;
    app.executeCommand("SelectLyricLine 2 ");
    EXPECT_TRUE(log.contains("Parameter required"));
    EXPECT_EQ(app.invalidations, 0);
}

TEST(ViewCommands, SelectLyricLineInASongWithoutLyricsLogsOneLineAndChangesNothing) {
    TestApplication app;
    auto document = testing::makeDocument({1000});
    document->prepareForSharing();
    auto wrapper = app.documents.findOrAdd(document);
    LogCapture log;
    app.executeCommand("SelectLyricLine 2");
    EXPECT_EQ(log.countWithPrefix("Strumvane E: "), 1u);
    EXPECT_FALSE(wrapper->undoRedo->canUndo());
    EXPECT_EQ(document->version.load(), 0u);
    // The selected line of a document without lyrics counts as 0.
    const CommandState state = stateOf(app, "SelectLyricLine 1");
    EXPECT_FALSE(state.enabled);
    EXPECT_TRUE(state.checked);
}

TEST(ViewCommands, ToggleDebugHudAndItsAliasFlipTheOverlay) {
    TestApplication app;
    app.executeCommand("ToggleDebugHud");
    app.executeCommand("DebugHud");
    EXPECT_EQ(app.debugHudToggles, 2);
    EXPECT_TRUE(stateOf(app, "ToggleDebugHud").enabled);
}

}  // namespace
}  // namespace marqo
