// The commands of screens, tracks, sections, lyric lines and the debug overlay on the test
// application: the screen each view command shows and the value it stores, the check marks (for
// the slot's own view only), track choices and their states, the markers a section sets, the
// states and captions a menu shows, the lyric line as one undo step and the log lines of the
// failures.
#include "app/commands/ViewCommands.h"

#include <gtest/gtest.h>

#include "app/core/DocumentWrapper.h"
#include "audio/AudioMixer.h"
#include "audio/PlaybackPosController.h"
#include "document/edit/UndoRedo.h"
#include "document/model/Document.h"
#include "library/LibraryView.h"
#include "tests/document/model/ModelBuilders.h"
#include "tests/support/GpFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/app/TestApplication.h"
#include "tests/views/TestTablatureView.h"
#include "views/Marqo3dView.h"

namespace marqo {
namespace {

using testing::LogCapture;
using testing::stateOf;
using testing::TestApplication;
using testing::TestTablatureView;

// Twelve measures of one second; Intro holds measures 0-3, Verse 4-11.
std::shared_ptr<DocumentWrapper> openWithSections(TestApplication& app) {
    // Each measure lasts 1000, so a measure's start is its index times 1000. Both section bounds
    // are inclusive.
    auto document = testing::makeDocument(std::vector<int64_t>(12, 1000));
    document->sections = {Section::create("Intro", 0, 3), Section::create("Verse", 4, 11)};
    // The model is filled in first, then prepared for sharing, and only then handed to the
    // document store; the other helpers keep the same order.
    document->prepareForSharing();
    return app.documents.findOrAdd(document);
}

// Two lyric lines, the first selected.
std::shared_ptr<DocumentWrapper> openWithLyrics(TestApplication& app) {
    auto document = testing::makeDocument({1000});
    document->lyrics = Lyrics::create();
    // Line indices in the model start at 0 while the commands count from 1, so "SelectLyricLine 2"
    // means index 1.
    document->lyrics->setLine(0, LyricLine::create());
    document->lyrics->setLine(1, LyricLine::create());
    document->prepareForSharing();
    return app.documents.findOrAdd(document);
}

// A document of `tracks` tracks with a test view in each of its four slots.
std::shared_ptr<DocumentWrapper> openWithViews(TestApplication& app, int tracks = 1) {
    auto document = testing::makeDocument({1000, 1000}, 0, tracks);
    document->prepareForSharing();
    auto wrapper = app.documents.findOrAdd(document);
    // The position in this array is the slot number. The slot column of the view command table
    // relies on that order, with the overview in slot 3.
    const char* names[] = {"marqo3d", "marqo25d", "marqo2d", "overview"};
    for (int slot = 0; slot < 4; ++slot)
        app.documents.setView(document, slot,
                              TestTablatureView::createFor(app.context, *wrapper, names[slot]));
    return wrapper;
}

// Gives an empty string when nothing, or something other than a string, is stored under "view". A
// comparison with a command name then fails as a normal expectation instead of reading a value of
// the wrong type.
std::string storedView(TestApplication& app, const DocumentWrapper& wrapper) {
    const nimbjson::json value = app.context->config.getDocumentValue(wrapper.document->getUuid(), "view");
    return value.type() == nimbjson::Type::String ? value.asString() : "";
}

// Runs the four commands one after another on the same document. After each one the states of all
// four are queried, so a check mark left over from the preceding view would show up.
TEST(ViewCommands, EachViewCommandShowsItsSlotStoresItsNameAndIsCheckedForThatViewOnly) {
    TestApplication app;
    auto wrapper = openWithViews(app);
    struct Row {
        const char* line;
        int slot;
        bool invalidates;
    };
    const std::vector<std::string> lines = {"Marqo3d", "Marqo25d", "Marqo2d", "Overview"};
    for (const Row& row : {Row{"Marqo3d", 0, false}, Row{"Marqo25d", 1, false}, Row{"Marqo2d", 2, false},
                           Row{"Overview", 3, true}}) {
        // The counter keeps growing over the rows, so each row compares with the count taken just
        // before its command. Only the "Overview" row expects it to rise, by one.
        const int invalidations = app.invalidations;
        app.executeCommand(row.line);
        EXPECT_EQ(app.currentView, wrapper->views[static_cast<size_t>(row.slot)]) << row.line;
        EXPECT_EQ(storedView(app, *wrapper), row.line);
        EXPECT_EQ(app.invalidations, invalidations + (row.invalidates ? 1 : 0)) << row.line;
        for (const std::string& other : lines) {
            const CommandState state = stateOf(app, other);
            EXPECT_TRUE(state.enabled) << other;
            EXPECT_EQ(state.checked, other == row.line) << row.line << " shown, state of " << other;
            EXPECT_EQ(state.value, other == row.line ? 1 : 0) << other;
        }
        EXPECT_FALSE(stateOf(app, "Library").checked);
    }
    // Another document's view of the same kind is not this document's view.
    app.setCurrentView(TestTablatureView::createFor(app.context, *wrapper, "overview"));
    // The view on screen was built from the same wrapper and is also called "overview", but it was
    // never put in slot 3. The check mark therefore depends on the identity of the slot's object
    // and not on its name.
    EXPECT_FALSE(stateOf(app, "Overview").checked);
}

TEST(ViewCommands, LibraryStopsPlaybackAndKeepsTheDocumentAndItsStoredView) {
    TestApplication app;
    auto wrapper = openWithViews(app);
    app.executeCommand("Marqo2d");
    app.executeCommand("PlayPause");
    // An assertion and not an expectation: if playback had never started, finding the mixer
    // stopped after "Library" would prove nothing.
    ASSERT_EQ(app.mixer->state.load(), AudioMixer::Playing);
    app.executeCommand("Library");
    EXPECT_EQ(app.mixer->state.load(), AudioMixer::Stopped);
    EXPECT_EQ(app.currentView, app.getLibraryView());
    EXPECT_TRUE(app.hasDocument());
    // "Library" is not written as the document's view, so the value left by the last view command
    // survives the visit to the library.
    EXPECT_EQ(storedView(app, *wrapper), "Marqo2d");
    const CommandState library = stateOf(app, "Library");
    EXPECT_TRUE(library.checked);
    EXPECT_EQ(library.value, 1);
    EXPECT_FALSE(stateOf(app, "Marqo2d").checked);
}

TEST(ViewCommands, WithoutADocumentTheViewCommandsDoNothingAndAreDisabled) {
    TestApplication app;
    for (const char* line : {"Overview", "Marqo2d", "Marqo25d", "Marqo3d"}) {
        app.executeCommand(line);
        const CommandState state = stateOf(app, line);
        EXPECT_FALSE(state.enabled) << line;
        EXPECT_FALSE(state.checked) << line;
    }
    EXPECT_TRUE(app.viewsSet.empty());
    // "Overview" raises this counter by one when a document is open. Zero shows that it skips this
    // step too, and not just the change of view.
    EXPECT_EQ(app.invalidations, 0);
    // Before any view was shown nothing is checked, the library included.
    EXPECT_FALSE(stateOf(app, "Library").checked);
    EXPECT_TRUE(stateOf(app, "Library").enabled);
}

// Numbers given to "Track" are indices from 0: "Track 3" selects index 3, the fourth track. With
// five tracks the range is 0 to 4, so "Track Down" at 4 would ask for 5; it stays at 4 and is
// disabled. "Track 99" does run and ends at 4, but its state is disabled because 99 itself is out
// of range.
TEST(ViewCommands, TrackMovesWithinTheTracksAndReportsWhereItCanGo) {
    TestApplication app;
    auto wrapper = openWithViews(app, 5);
    app.executeCommand("Marqo2d");
    struct Row {
        const char* line;
        int32_t before;
        int32_t after;
        bool enabledBefore;  // the line's state before it runs
    };
    for (const Row& row : {
             Row{"Track Up", 0, 0, false},  // the first track stays; -1 is out of range
             Row{"Track -", 0, 0, false}, Row{"Track Down", 0, 1, true}, Row{"Track +", 1, 2, true},
             Row{"Track 3", 2, 3, true}, Row{"Track 3abc", 0, 3, true},  // digits first, the rest ignored
             Row{"Track Down", 4, 4, false},
             Row{"Track 99", 1, 4, false},  // the last track; the state is not clamped
         }) {
        // The starting track is set directly, so a row does not depend on where the one before it
        // ended. The state has to be read before the command runs, because "Track Down" from 3,
        // for example, would be enabled before and disabled after.
        wrapper->selectedTrack->setTrack(row.before);
        const CommandState state = stateOf(app, row.line);
        EXPECT_TRUE(state.visible) << row.line;
        EXPECT_EQ(state.enabled, row.enabledBefore) << row.line;
        EXPECT_FALSE(state.checked) << row.line;
        app.executeCommand(row.line);
        EXPECT_EQ(wrapper->selectedTrack->trackIndex.load(), row.after) << row.line;
    }
}

TEST(ViewCommands, TrackRefusesOtherWordsAndWordCountsWithItsErrorLines) {
    TestApplication app;
    auto wrapper = openWithViews(app, 5);
    app.executeCommand("Marqo25d");
    // Track 2 lies in the middle of the five, so a wrong step up, a step down, or a clamp to
    // either end would each be noticed.
    wrapper->selectedTrack->setTrack(2);
    struct Row {
        const char* line;
        const char* error;
    };
    // "Track Up " has three words, the last one empty; "up" is no keyword (case counts).
    for (const Row& row : {Row{"Track x1", "Strumvane E: Invalid argument: x1"},
                           Row{"Track up", "Strumvane E: Invalid argument: up"},
                           Row{"Track", "Strumvane E: invalid number of parameters for command Track"},
                           Row{"Track Up ", "Strumvane E: invalid number of parameters for command Track"},
                           Row{"track 1 2", "Strumvane E: invalid number of parameters for command track"}}) {
        // A new capture for each row, so the comparison with a single line also proves that the
        // command logged its error exactly once. The last row shows that the message repeats the
        // command word as it was typed.
        LogCapture log;
        app.executeCommand(row.line);
        EXPECT_EQ(log.withPrefix("Strumvane E: "), std::vector<std::string>{row.error}) << row.line;
        EXPECT_EQ(wrapper->selectedTrack->trackIndex.load(), 2) << row.line;
        // The state keeps its default: disabled, visible.
        const CommandState state = stateOf(app, row.line);
        EXPECT_FALSE(state.enabled) << row.line;
        EXPECT_TRUE(state.visible) << row.line;
    }
}

TEST(ViewCommands, TrackOutsideATablatureViewDoesNothingAndIsHidden) {
    TestApplication app;
    auto wrapper = openWithViews(app, 5);
    app.executeCommand("Library");
    LogCapture log;
    app.executeCommand("Track Down");
    // Inside a tablature view a bare "Track" logs an error about its parameters. The silence here
    // shows that the view is checked before the words are.
    app.executeCommand("Track");
    EXPECT_TRUE(log.withPrefix("Strumvane ").empty());
    EXPECT_EQ(wrapper->selectedTrack->trackIndex.load(), 0);
    const CommandState state = stateOf(app, "Track Down");
    EXPECT_FALSE(state.enabled);
    EXPECT_FALSE(state.visible);
}

// There is no valid index here, and a clamp to the last track would give 0 - 1 = -1. Both the step
// and the number leave the index at 0.
TEST(ViewCommands, TrackInASongWithoutTracksSelectsNothing) {
    TestApplication app;
    auto wrapper = openWithViews(app, 0);
    app.executeCommand("Marqo2d");
    app.executeCommand("Track Down");
    app.executeCommand("Track 3");
    EXPECT_EQ(wrapper->selectedTrack->trackIndex.load(), 0);
    EXPECT_FALSE(stateOf(app, "Track Down").enabled);
}

// The 3D camera through "CamPos" on an imported song with its real views. The view applies the
// change on the rendering thread, so the queue is pumped before looking.
class CamPos : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(app.importAndWait(testing::gpFixture("song.gp5")));
        app.executeCommand("Marqo3d");
        // The application holds its current view by a base type. The camera fields belong to the
        // 3D view, so the cast both gives access to them and confirms which view is showing.
        view = std::dynamic_pointer_cast<Marqo3dView>(app.currentView);
        ASSERT_TRUE(view);
        // The fret board gets its frets only while the queues are pumped. The tests compare with
        // the centre of fret 5, so they must not start before more than five frets exist.
        ASSERT_TRUE(app.pumpUntil([&] { return view->fretBoard.numFrets > 5; }));
    }
    void run(const std::string& line) {
        app.executeCommand(line);
        // A fixed number of passes and no condition to wait for, because several tests expect that
        // nothing changes and a condition could not tell that from a change still waiting in the
        // queue.
        for (int i = 0; i < 3; ++i) app.pumpOnce();
    }

    TestApplication app;
    // Declared after the application, so this reference is released before the application is
    // destroyed.
    std::shared_ptr<Marqo3dView> view;
};

TEST_F(CamPos, AFretFixesTheCameraAndZeroOrAWordWithoutANumberLetsItFollow) {
    EXPECT_TRUE(stateOf(app, "CamPos 5").enabled);
    run("CamPos 5");
    EXPECT_FALSE(view->followCamera);
    // Compared for exact equality: the camera takes the fret's centre as it is, with no offset and
    // no gradual movement left over after the passes.
    EXPECT_EQ(view->cameraX, view->fretBoard.fretCenter(5));
    run("CamPos 0");
    EXPECT_TRUE(view->followCamera);
    // The camera is fixed again first. Otherwise it would still be following from "CamPos 0", and
    // "abc" would pass without having done anything.
    run("CamPos 3");
    ASSERT_FALSE(view->followCamera);
    run("CamPos abc");
    EXPECT_TRUE(view->followCamera);
}

// The camera starts out fixed at fret 5. "CamPos 0 1" begins with the number that would set it
// free, so its staying fixed shows that the word count is checked before the number is used.
TEST_F(CamPos, WithoutExactlyOneNumberWordNothingChanges) {
    run("CamPos 5");
    // "CamPos 2 " has three words, the last one empty.
    for (const char* line : {"CamPos", "CamPos 2 ", "CamPos 0 1"}) {
        run(line);
        EXPECT_FALSE(view->followCamera) << line;
        EXPECT_EQ(view->cameraX, view->fretBoard.fretCenter(5)) << line;
    }
}

TEST_F(CamPos, OutsideThe3dViewNothingChangesAndTheCommandIsDisabled) {
    app.executeCommand("Marqo2d");
    EXPECT_FALSE(stateOf(app, "CamPos 5").enabled);
    // Unlike "Track", which is hidden outside the views it applies to, this command stays visible
    // and is merely disabled.
    EXPECT_TRUE(stateOf(app, "CamPos 5").visible);
    run("CamPos 5");
    // The pointer still refers to the 3D view from the set-up although the 2D view is on screen,
    // so this proves that the hidden view was not changed behind the scenes.
    EXPECT_TRUE(view->followCamera);
}

TEST(ViewCommands, TrackReachesTheRealViewOnTheRenderingQueue) {
    TestApplication app;
    auto document = testing::makeDocument({2000, 2000}, 0, 3);
    document->prepareForSharing();
    app.setupDocument(document);
    // The document is not open as soon as setupDocument returns; the queues must be pumped until
    // it is. A command sent earlier would find no document and do nothing.
    ASSERT_TRUE(app.pumpUntil([&] { return app.hasDocument(); }));
    app.executeCommand("Marqo2d");
    app.executeCommand("Track Down");
    // The view hears of the choice on the rendering thread and remembers it for the document.
    EXPECT_TRUE(app.pumpUntil([&] {
        const nimbjson::json stored =
            app.context->config.getDocumentValue(document->getUuid(), "selected-track");
        // Until the view has handled the change there may be no integer under this key, so the
        // type is tested before the value is read. The document has three tracks and starts at
        // index 0, so one step down stores 1.
        return stored.type() == nimbjson::Type::Integer && stored.asInt() == 1;
    }));
}

TEST(ViewCommands, SetSectionMovesTheMarkersAndLoopsTheSectionAfterStoppingPlayback) {
    TestApplication app;
    auto wrapper = openWithSections(app);
    app.executeCommand("PlayPause");
    // Section numbers in the command start at 1, so 2 is Verse, measures 4 to 11. The start marker
    // goes to 4 x 1000 = 4000, and the stop marker to the end of measure 11, 12 x 1000 = 12000.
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

// Section 3 does not exist, so the markers keep the range of Intro, 0 to 4000, and the loop stays
// on. Playback is started in between to show that the command stops it before it finds out that
// there is no such section.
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
        // Empty for the whole song, with or without the 0: that state carries no caption, whereas
        // a real section brings its own name.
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
        // Even a checked section reports 0 here, while a checked view command reports 1. Code that
        // reads these states has to look at the check mark and not at the value.
        EXPECT_EQ(state.value, 0) << row.line;
    }
    app.executeCommand("SetSection 2");
    EXPECT_TRUE(stateOf(app, "SetSection 2").checked);
    EXPECT_FALSE(stateOf(app, "SetSection 1").checked);
    EXPECT_FALSE(stateOf(app, "SetSection 0").checked);
    // Back to the whole song: repeat is off, so the left stop marker does not matter.
    app.executeCommand("SetSection 0");
    EXPECT_TRUE(stateOf(app, "SetSection 0").checked);
    // A negative number is treated like one past the last section: the entry is hidden.
    EXPECT_FALSE(stateOf(app, "SetSection -1").visible);
}

// The opposite order to a section number that is too large: a word that is no number fails while
// it is being read, before playback is stopped or a marker is moved.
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
    // The failed command left playback running, so the test has to end it itself.
    app.executeCommand("Stop");
}

TEST(ViewCommands, WithoutADocumentSetSectionIsHiddenAndTheOthersDoNothing) {
    TestApplication app;
    const CommandState state = stateOf(app, "SetSection 1");
    EXPECT_FALSE(state.enabled);
    EXPECT_FALSE(state.visible);
    LogCapture log;
    // With a document open but no lyrics in it, "SelectLyricLine 2" logs an error. Without a
    // document all three commands stay silent.
    for (const char* line : {"SetSection 1", "SelectLyricLine 1", "PrintSections"}) app.executeCommand(line);
    EXPECT_TRUE(log.withPrefix("Strumvane ").empty());
    EXPECT_FALSE(stateOf(app, "SelectLyricLine 1").enabled);
}

// The leading number counts from 1 and is the one "SetSection" takes. The measures in brackets are
// the model's own inclusive indices from 0.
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
    // The version goes from 0 to 1, so the selection is made by a single edit.
    EXPECT_EQ(wrapper->document->version.load(), 1u);
    const CommandState two = stateOf(app, "SelectLyricLine 2");
    EXPECT_TRUE(two.enabled);
    EXPECT_TRUE(two.checked);
    EXPECT_FALSE(stateOf(app, "SelectLyricLine 1").checked);
    // Only two lines exist, so a third cannot be chosen.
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
        // A command that fails must not leave an empty step behind, or the next undo would appear
        // to do nothing.
        EXPECT_FALSE(wrapper->undoRedo->canUndo()) << line;
    }
    LogCapture log;
    // Run once more because the captures of the loop are gone. The line ends in a number and a
    // space, and the message shows that it is refused for its word count.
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
    // The two flags are decided separately. Being enabled needs an existing line, while the check
    // mark only compares 1 - 1 = 0 with the selected index, so an entry can be checked and
    // disabled at once.
    EXPECT_FALSE(state.enabled);
    EXPECT_TRUE(state.checked);
}

TEST(ViewCommands, ToggleDebugHudAndItsAliasFlipTheOverlay) {
    TestApplication app;
    app.executeCommand("ToggleDebugHud");
    app.executeCommand("DebugHud");
    // The test application counts the toggles and not whether the overlay is showing, so 2 proves
    // that both names reached it.
    EXPECT_EQ(app.debugHudToggles, 2);
    EXPECT_TRUE(stateOf(app, "ToggleDebugHud").enabled);
}

}  // namespace
}  // namespace marqo
