// The command set the application registers: every name, alias and help text as the listing
// shows them, and the state each command reports before its behaviour is written.
#include <gtest/gtest.h>

#include <set>

#include "app/commands/DialogCommands.h"
#include "app/commands/FileCommands.h"
#include "app/commands/PlaybackCommands.h"
#include "app/commands/ViewCommands.h"
#include "app/core/DocumentWrapper.h"
#include "audio/PlaybackPosController.h"
#include "audio/PlaybackSpeedController.h"
#include "audio/SelectedTrackController.h"
#include "document/model/Document.h"
#include "tests/support/CommandNames.h"
#include "tests/support/GpFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/app/TestApplication.h"

namespace marqo {
namespace {

using testing::TestApplication;

// The listing after an unknown word: every name of every command, one line each.
std::vector<std::string> listing(TestApplication& app) {
    // The capture starts after the application is built, so start-up lines stay out and the error
    // line is the first one caught.
    testing::LogCapture capture;
    // No command is named "?", so the registry answers with its error line, a heading and then one
    // line for each name.
    app.executeCommand("?");
    std::vector<std::string> lines = capture.snapshot();
    // at() throws on a missing line, so a listing that is too short ends the test here and never
    // reaches the iterator arithmetic below.
    EXPECT_EQ(lines.at(0), "Strumvane E: Error Invalid command: ?");
    EXPECT_EQ(lines.at(1), "Available commands:");
    // Drops the two lines just checked, so callers see only entries of the form "Name [arguments]
    // - help".
    return {lines.begin() + 2, lines.end()};
}

// The count of 46 lines is 43 commands plus three aliases with lines of their own: Play and Pause
// after PlayPause, and DebugHud after ToggleDebugHud. Sorting goes by the primary name and an
// alias follows its command, which is why Pause stands between PlayPause and PrintSections. Byte
// order puts Marqo25d before Marqo2d, as the digit 5 sorts before the letter d.
TEST(CommandTable, ListsTheFortyThreeCommandsWithTheirAliasesInByteOrder) {
    TestApplication app;
    const std::vector<std::string> lines = listing(app);
    // Checked before the contents, so an added or lost command shows up first as a plain
    // difference in number.
    ASSERT_EQ(lines.size(), 46u);
    // Texts are compared byte for byte, including spelling and the two blanks after Language and
    // Move, so an edited help text must be changed here too. Neighbouring literals without a comma
    // between them form one entry.
    const std::vector<std::string> expected = {
        "About - Shows about dialog.",
        "AddBackingTrack - Opens File dialog, allows user to choose mp3 file for backing track. Adds backing "
        "track to the current document.",
        "AddCoverImage - Opens file open dialog to choose album cover image for the document. Sets album "
        "cover "
        "image for the current document.",
        "AddLibrary - Allows selecting a library directory, that will be listed in Library View",
        "CamPos [fret] - Fix camera on given fret in Marqo3d view.",
        "CheckUpdate [showNoUpdateDlg] - Checks for update.",
        "CloseDocument - Closes current documet. Can prompt for save if modified.",
        "DocInfo - Edit document meta-data.",
        "Exit - Exits application.",
        "FFmpegSettings - Shows FFMpeg settings dialog.",
        "ImportTab - Creates new document basing on TAB (*.gp?) file. Shows open file dialog.",
        "ImportToLibrary - Select file that will be copied to library",
        "Language  [lang] - Get/Set the program language.",
        "Library - Opens Library.",
        "Marqo25d - Opens Marqo 2.5D view for the current document.",
        "Marqo2d - Opens Marqo 2D view for the current document.",
        "Marqo3d - Opens Marqo 3D view for the current document.",
        "Move  [current/start/stop] [by/to] [number/playback] [ms/measure] - Moves the playback position.",
        "Open - Opens document file. Shows Open document dialog.",
        "OpenDocUuid [uuid] - Opens document file basing on its uuid.",
        "OpenInBrowser [url] - Opens given url in default system browser.",
        "Overview - Opens Overview view for the current document.",
        "PlayPause - Play / Pause toggle.",
        "Play - Play / Pause toggle.",
        "Pause - Play / Pause toggle.",
        "PrintSections - Prints section present in the document.",
        "Redo - Executes again last undone action on the document.",
        "Reimport - Reimports *.gp? file applaying all the changes made in Strumvane.",
        "ReimportFrom - Reimports *.gp? file applaying all the changes made in Strumvane. Allows to choose "
        "file "
        "to reimport.",
        "ReloadConfig - Reloads config.",
        "RemoveBackingTrack - Removes backing track from the current document.",
        "RemoveCoverImage - Remove album cover image from current document.",
        "RepeatModeToggle - Switch on/off repeat mode.",
        "Restart - Restarts playback.",
        "RewindToBegin - Set Playback start position to the beginning and restarts playback if playing.",
        "RunUpToggle - Toggles Run-up mode. If Run-up mode is on, playback starts x ms ealier, where x is "
        "set in "
        "confing: playback/RunUpTimeMs",
        "Save - Saves the current documet.",
        "SaveAs - Save a document under new file name.",
        "SelectLyricLine [number] - Select lyric line to use.",
        "SetSection [num] - Sets start and stop playback markers to given section. For num = 0 whole song is "
        "selected.",
        "Speed [ Up [value] | Down [value] | [value] ] - Changes playback speed.",
        "Stop - Stops playback.",
        "ToggleDebugHud - Shows/hides debug Dud.",
        "DebugHud - Shows/hides debug Dud.",
        "Track [ Up | Down | <track number> ] - Changes current track for Marqo View.",
        "Undo - Reverts last change on the document.",
    };
    // Comparing whole vectors checks the order along with the texts.
    EXPECT_EQ(lines, expected);
}

// The list of command names that the tests of shipped configuration check lines against.
TEST(CommandTable, SharedListOfNamesIsTheRegistrysOwn) {
    // A set is enough here, because the order and the number of lines are checked by the listing
    // test above.
    TestApplication app;
    std::set<std::string> names;
    // A name ends at the first blank, whether arguments or the dash follow: "CamPos [fret] - ..."
    // gives "CamPos".
    for (const std::string& line : listing(app)) names.insert(line.substr(0, line.find(' ')));
    EXPECT_EQ(names, testing::applicationCommandNames());
    // The shell's own names are kept in a separate list, and none of them may also be registered
    // by the application.
    for (const std::string& shell : testing::shellCommandNames()) EXPECT_FALSE(names.count(shell)) << shell;
}

// The primary names of the commands that need a document.
const std::vector<std::string> kDocumentCommands = {"PlayPause",
                                                    "Play",
                                                    "Pause",
                                                    "Restart",
                                                    "Stop",
                                                    "RewindToBegin",
                                                    "Move",
                                                    "RepeatModeToggle",
                                                    "RunUpToggle",
                                                    "Undo",
                                                    "Redo",
                                                    "Overview",
                                                    "Marqo2d",
                                                    "Marqo25d",
                                                    "Marqo3d",
                                                    "AddBackingTrack",
                                                    "AddCoverImage",
                                                    "RemoveBackingTrack",
                                                    "RemoveCoverImage",
                                                    "Save",
                                                    "SaveAs",
                                                    "Reimport",
                                                    "ReimportFrom",
                                                    "CloseDocument",
                                                    "PrintSections",
                                                    "SetSection",
                                                    "DocInfo",
                                                    "SelectLyricLine"};

// Asks the state of every listed name, aliases included, first without a document and then with an
// empty one. The names come from the registry itself, so a newly registered command is covered at
// once and is expected to be always enabled until it is entered in one of the lists.
TEST(CommandTable, DocumentCommandsAreEnabledOnlyWithADocumentApplicationCommandsAlways) {
    TestApplication app;
    std::vector<std::string> names;
    for (const std::string& line : listing(app)) names.push_back(line.substr(0, line.find(' ')));
    // The state arrives through a callback. The optional tells "never answered" apart from
    // "disabled": without an answer the check fails, and false is returned only so that the loop
    // can go on. The word 1 gives commands that read a number something to read.
    auto enabled = [&](const std::string& name) {
        std::optional<bool> answer;
        app.context->commands->queryState(name + " 1", [&](CommandState s) { answer = s.enabled; });
        EXPECT_TRUE(answer.has_value()) << name;
        return answer.value_or(false);
    };
    // The round without a document must come first, since both rounds use the same application and
    // the document added in the second one stays.
    for (bool withDocument : {false, true}) {
        if (withDocument) app.documents.findOrAdd(Document::create());
        for (const std::string& name : names) {
            const bool needsDocument = std::find(kDocumentCommands.begin(), kDocumentCommands.end(), name) !=
                                       kDocumentCommands.end();
            // Enabled only over a tablature view (the 3D one for CamPos); none is current here.
            const bool needsTablatureView = name == "CamPos" || name == "Track";
            // Own states that also need something in the document: an empty one has no undo
            // step, backing track, cover, section or lyric line.
            const std::vector<std::string> needsContent = {
                "Undo", "Redo", "RemoveBackingTrack", "RemoveCoverImage", "SetSection", "SelectLyricLine"};
            // Does not depend on the round: these commands are disabled without a document and
            // stay disabled with an empty one.
            const bool emptyDocumentDisables =
                std::find(needsContent.begin(), needsContent.end(), name) != needsContent.end();
            // Save gives false and then true, About gives true twice, while Undo and CamPos give
            // false twice.
            const bool expected =
                !needsTablatureView && !emptyDocumentDisables && (!needsDocument || withDocument);
            EXPECT_EQ(enabled(name), expected)
                << name << (withDocument ? " with" : " without") << " a document";
        }
    }
}

// The registry runs a command whatever its state: without a document the document commands ask
// nothing (an unscripted question fails the test), show nothing, log nothing and change nothing,
// and the listener hears of each line.
TEST(CommandTable, DocumentCommandsWithoutADocumentDoNothingAndNotify) {
    TestApplication app;
    int notified = 0;
    app.context->commands->setListener([&] { ++notified; });
    // Declared after the application is built, so that only lines logged by the commands can make
    // the list non-empty.
    testing::LogCapture capture;
    // As above, the word 1 lets commands that take a number get past reading their argument.
    for (const std::string& name : kDocumentCommands) app.executeCommand(name + " 1");
    // Commands may queue work for later, so a few rounds of the queues run before the test claims
    // that nothing happened.
    for (int i = 0; i < 3; ++i) app.pumpOnce();
    // The listener holds a reference to the local counter, which is destroyed before the
    // application, so it is removed while both still exist.
    app.context->commands->setListener(nullptr);
    // At least once per line; some (Undo and Redo from their rendering-queue task) once more.
    EXPECT_GE(notified, static_cast<int>(kDocumentCommands.size()));
    EXPECT_TRUE(capture.lines.empty());
    EXPECT_TRUE(app.viewsSet.empty());
    EXPECT_TRUE(app.dialogs.empty());
    EXPECT_FALSE(app.hasDocument());
    EXPECT_EQ(app.unsavedPrompts, 0);
}

// Probes registered under the command names record the lines they receive. This shows the exact
// text each static run function builds, in the order of the calls.
TEST(CommandTable, StaticRunsExecuteTheirLinesThroughTheRegistry) {
    TestApplication app;
    for (const char* name : {"Library", "Overview", "PlayPause", "ReimportFrom", "Save", "SaveAs", "Stop",
                             "FFmpegSettings", "CheckUpdate", "Exit"})
        app.addProbe(name);
    CmdLibrary::run(&app);
    CmdOverview::run(&app);
    CmdPlayPause::run(&app);
    CmdReimportFrom::run(&app);
    CmdSave::run(&app);
    CmdSaveAs::run(&app);
    CmdStop::run(&app);
    CmdFFmpegSettings::run(&app);
    // The flag becomes a word in the line: true gives "CheckUpdate showNoUpdateDlg", while false
    // leaves "CheckUpdate " with its trailing blank.
    CmdCheckUpdate::run(&app, true);
    CmdCheckUpdate::run(&app, false);
    CmdExit::run(&app);
    // A null application is accepted and yields no line, so Stop appears only once in the expected
    // list.
    CmdStop::run(nullptr);
    EXPECT_EQ(app.probeLines(),
              (std::vector<std::string>{"Library", "Overview", "PlayPause", "ReimportFrom", "Save", "SaveAs",
                                        "Stop", "FFmpegSettings", "CheckUpdate showNoUpdateDlg",
                                        "CheckUpdate ", "Exit Quit"}));
}

// Every command that takes a number, with the extreme numbers a line can hold: each is read
// into the int it is meant for, or the line is refused with the command's own error line (or,
// for the commands whose number converts as std::stoi does, fails at the command boundary) and
// changes nothing.
TEST(CommandTable, NumberWordsAtAndBeyondTheIntLimitsAreReadOrRefused) {
    // Runs means no error line. Refused means exactly the row's own error line, and Fails means
    // one error line that quotes the command; both must leave the snapshot unchanged.
    enum Outcome { Runs, Refused, Fails };
    struct Row {
        std::string line;
        Outcome outcome;
        std::string error;  // the refused line's error line
    };
    const std::string speedError =
        "Strumvane E: Invalid speed params, expedted: Speed [Up|Down] value | Speed value";
    // Kept as text because the words are pasted into command lines; these are the smallest and
    // largest values of a 32-bit int.
    const std::string intMin = "-2147483648", intMax = "2147483647";
    // The first two lie just one past each limit. The third has twenty digits and does not fit 64
    // bits either, so reading into a wider type and narrowing afterwards would not be enough.
    const std::vector<std::string> beyond = {"-2147483649", "2147483648", "99999999999999999999"};
    std::vector<Row> rows;
    for (const std::string& n : {intMin, intMax}) {
        rows.push_back({"Speed " + n, Runs, ""});
        rows.push_back({"Speed Up " + n, Runs, ""});
        rows.push_back({"CamPos " + n, Runs, ""});
        rows.push_back({"SetSection " + n, Runs, ""});
        rows.push_back({"Move to " + n + " ms", Runs, ""});
        rows.push_back({"Move by " + n + " ms", Runs, ""});
        rows.push_back({"Move to " + n + " measure", Runs, ""});
        rows.push_back({"Move by " + n + " measure", Runs, ""});
        rows.push_back({"Move start to " + n + " measure", Runs, ""});
        rows.push_back({"Move stop by " + n + " ms", Runs, ""});
    }
    // Its negation is no int.
    rows.push_back({"Speed Down " + intMin, Refused, speedError});
    // Here the negation fits: -2147483647 is one above the smallest int.
    rows.push_back({"Speed Down " + intMax, Runs, ""});
    rows.push_back({"Track " + intMax, Runs, ""});
    // A track word must begin with a digit.
    rows.push_back({"Track " + intMin, Refused, "Strumvane E: Invalid argument: " + intMin});
    // The same overflowing word has three different outcomes depending on how a command reads it,
    // so a command that changes its way of reading must change its row here.
    for (const std::string& n : beyond) {
        rows.push_back({"Speed " + n, Refused, speedError});
        rows.push_back({"Speed Up " + n, Refused, speedError});
        rows.push_back({"Speed Down " + n, Refused, speedError});
        rows.push_back({"Track " + n, Refused, "Strumvane E: Invalid argument: " + n});
        rows.push_back({"CamPos " + n, Refused, "Strumvane E: Invalid argument: " + n});
        rows.push_back({"SetSection " + n, Fails, ""});
        rows.push_back({"SelectLyricLine " + n, Fails, ""});
        // A word that is no int is no amount: the move goes by or to 0.
        rows.push_back({"Move by " + n + " ms", Runs, ""});
        rows.push_back({"Move to " + n + " measure", Runs, ""});
    }

    TestApplication app;
    // An imported song gives the commands real content to act on, and the later snapshots need the
    // wrapper to exist.
    std::shared_ptr<DocumentWrapper> wrapper = app.importAndWait(testing::gpFixture("song.gp5"));
    ASSERT_TRUE(wrapper);
    // Track is enabled only over a tablature view and CamPos only over the 3D one, so this view is
    // opened before the rows run.
    app.executeCommand("Marqo3d");
    ASSERT_TRUE(app.currentView);
    // The values a wrongly accepted number could change. The defaulted comparison covers all
    // members, so one added later is compared without further code.
    struct Snapshot {
        int speed;
        int32_t track;
        int64_t position, start, stop;
        bool operator==(const Snapshot&) const = default;
    };
    auto snapshot = [&] {
        return Snapshot{app.speedController->speedPercent.load(), wrapper->selectedTrack->trackIndex.load(),
                        wrapper->playbackPos->position(), wrapper->startMarker->position(),
                        wrapper->stopMarker->position()};
    };
    // The rows share one application and their effects carry over, so each row is compared with a
    // snapshot taken just before it, not with the initial state.
    for (const Row& row : rows) {
        // Earlier rows leave the speed at a limit, where a wrongly accepted change could go
        // unseen: at 200, a "Speed Up" that got through would still read 200. Starting from 100
        // leaves room in both directions.
        app.speedController->speedPercent = 100;
        const Snapshot before = snapshot();
        testing::LogCapture capture;
        app.executeCommand(row.line);
        // Lets queued effects and their log lines arrive before the errors are collected and the
        // second snapshot is taken.
        for (int i = 0; i < 3; ++i) app.pumpOnce();
        // Only error lines count; information and warnings do not decide the outcome.
        const std::vector<std::string> errors = capture.withPrefix("Strumvane E: ");
        switch (row.outcome) {
            case Runs:
                // The values reached are not compared for these rows; the limits of the speed are
                // checked after the loop.
                EXPECT_TRUE(errors.empty()) << row.line << ": " << (errors.empty() ? "" : errors[0]);
                break;
            case Refused:
                EXPECT_EQ(errors, std::vector<std::string>{row.error}) << row.line;
                EXPECT_EQ(snapshot(), before) << row.line;
                break;
            case Fails:
                // Must stop the test on a mismatch, because the next line reads the first element.
                ASSERT_EQ(errors.size(), 1u) << row.line;
                // Only the beginning is compared, with the full line in quotes; the text after it
                // is left open.
                EXPECT_TRUE(errors[0].starts_with("Strumvane E: Command \"" + row.line + "\"")) << errors[0];
                EXPECT_EQ(snapshot(), before) << row.line;
                break;
        }
    }
    // The speeds at the limits are clamped into the configured range.
    app.executeCommand("Speed " + intMin);
    EXPECT_EQ(app.speedController->speedPercent, 25);
    // From 25 the plain sum would be 2147483672, which is more than an int holds, so the result
    // must be the upper limit and not a wrapped negative number.
    app.executeCommand("Speed Up " + intMax);
    EXPECT_EQ(app.speedController->speedPercent, 200);
    app.executeCommand("Speed Down " + intMax);
    EXPECT_EQ(app.speedController->speedPercent, 25);
}

// Spelled out as literals because command lines are typed as text, like "Marqo3d" above; renaming
// a view would otherwise break such lines unnoticed.
TEST(CommandTable, TheViewCommandsAreNamedByTheViewNames) {
    EXPECT_EQ(CmdLibrary::NAME, "Library");
    EXPECT_EQ(CmdOverview::NAME, "Overview");
    EXPECT_EQ(CmdMarqo25d::NAME, "Marqo25d");
    EXPECT_EQ(CmdMarqo2d::NAME, "Marqo2d");
    EXPECT_EQ(CmdMarqo3d::NAME, "Marqo3d");
}

}  // namespace
}  // namespace marqo
