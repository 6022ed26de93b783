// The document edit commands on the test application: the backing track (directly from an MP3,
// with the cover of its tag, or through the fake ffmpeg of the audio tests), the cover, undo and
// redo applied on the rendering queue with their notices, the two "Remove" commands and the
// song-information callback.
#include "app/commands/EditCommands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/core/DocumentWrapper.h"
#include "audio/AudioMixer.h"
#include "audio/DocChangeController.h"
#include "document/edit/UndoRedo.h"
#include "document/model/Document.h"
#include "tests/document/model/ModelBuilders.h"
#include "tests/support/LogCapture.h"
#include "tests/support/app/TestApplication.h"

namespace marqo {
namespace {

namespace fs = std::filesystem;
using testing::LogCapture;
using testing::stateOf;
using testing::TestApplication;

// Runs the edit commands by name on a test application and checks the document, its undo history,
// the stored folders and the counted redraws. Answers to file questions are queued in the
// application before executeCommand, because the command takes them while it runs. Results that
// arrive through a queue are awaited with pumpUntil, so a check placed before the pumping shows
// what the command did by itself. The version counter starts at 0 and rises by one for an undo
// step, which is why version 1 stands for "exactly one step" throughout.
std::shared_ptr<DocumentWrapper> openDocument(TestApplication& app, bool withTrackAndCover) {
    auto document = testing::makeDocument({1000, 1000});
    // Track and cover are set directly on the document, not by a command, so they leave the
    // version at 0 and the undo history empty. The three bytes are no real picture; the tests only
    // compare the cover's pointer.
    if (withTrackAndCover) {
        document->setPcmTrack(PcmTrack::create());
        document->setCoverImg(CoverImg::create({1, 2, 3}, "cover.png", CoverImg::kPng));
    }
    document->prepareForSharing();
    return app.documents.findOrAdd(document);
}

// SV_SOURCE_DIR must expand to a string literal, since the compiler joins it with the literal that
// follows.
const fs::path kToneWithCover = SV_SOURCE_DIR "/tests/document/storage/fixtures/tone-cover.mp3";
const fs::path kCoverPng = SV_SOURCE_DIR "/tests/document/storage/fixtures/cover.png";
const std::string kFakeFfmpeg = SV_SOURCE_DIR "/tests/audio/fixtures/fake-ffmpeg.sh";

// The backing-track commands with the per-user folder (where the converter writes) inside the
// test application's folder, and "Overview" as a probe.
class BackingTrack : public ::testing::Test {
  protected:
    // The application is a member and so already exists here, which makes its folder available as
    // the new value. The variable belongs to the whole process and would leak into later tests
    // without TearDown.
    void SetUp() override {
        const char* previous = std::getenv("XDG_DATA_HOME");
        // The value is copied before setenv runs, because the pointer from getenv may no longer be
        // valid once the environment changes.
        if (previous) savedDataHome = previous;
        ::setenv("XDG_DATA_HOME", app.folder.c_str(), 1);
        app.addProbe("Overview");
    }
    // Runs even when an ASSERT ends the test early, so the environment is put back in that case
    // too. A variable that was unset at the start is removed again, not left behind as an empty
    // one.
    void TearDown() override {
        if (savedDataHome)
            ::setenv("XDG_DATA_HOME", savedDataHome->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }
    // A copy of `source` in the test folder under `name`.
    fs::path copyAs(const fs::path& source, const std::string& name) {
        const fs::path target = app.folder / name;
        // Without overwrite_existing, copy_file would throw when the name is already taken in the
        // folder.
        fs::copy_file(source, target, fs::copy_options::overwrite_existing);
        return target;
    }
    // The mode becomes the script's first argument: "copy" gives the setting "copy ${input}
    // ${output}". The two placeholders are stored as they stand and are filled in only for a
    // conversion.
    void useFakeFfmpeg(const std::string& mode) {
        app.context->config.setString("ffmpeg/path", kFakeFfmpeg);
        app.context->config.setString("ffmpeg/args", mode + " ${input} ${output}");
    }

    // Empty means the variable was not set before the test, which is a different case from being
    // set to an empty text.
    std::optional<std::string> savedDataHome;
    // Destroyed after TearDown has run, so the environment is already restored when the
    // application goes away.
    TestApplication app;
};

TEST_F(BackingTrack, AnMp3WithAPictureSetsTrackAndCoverAsOneUndoStep) {
    auto wrapper = openDocument(app, false);
    app.backingTrackFiles = {kToneWithCover};
    app.executeCommand("AddBackingTrack");
    // Checked before any pumping: the command itself has run "Overview" by the time executeCommand
    // returns.
    EXPECT_EQ(app.probeLines(), std::vector<std::string>{"Overview"});
    // The track arrives only while the queues are pumped. The ASSERT stops the test here if it
    // never comes, as the checks below all depend on it.
    ASSERT_TRUE(app.pumpUntil([&] { return wrapper->document->getPcmTrack() != nullptr; }));
    EXPECT_NE(wrapper->document->getCoverImg(), nullptr);
    EXPECT_EQ(wrapper->document->version.load(), 1u);
    // What is stored is the folder of the chosen file, not the file.
    EXPECT_EQ(app.context->config.getText("folders/backingTrack", ""), kToneWithCover.parent_path().string());
    EXPECT_GE(app.invalidations, 1);

    // The history is called directly, not through the "Undo" command, so the outcome can be
    // checked without pumping. One call takes back both track and cover and leaves nothing more to
    // undo, which proves that they were one step.
    wrapper->undoRedo->undo(wrapper->document);
    EXPECT_EQ(wrapper->document->getPcmTrack(), nullptr);
    EXPECT_EQ(wrapper->document->getCoverImg(), nullptr);
    EXPECT_FALSE(wrapper->undoRedo->canUndo());
}

TEST_F(BackingTrack, AnExistingCoverStays) {
    auto wrapper = openDocument(app, true);
    // Both pointers are kept from before the command, since the document already has a track and a
    // cover and a null check would tell nothing.
    const auto cover = wrapper->document->getCoverImg();
    const auto track = wrapper->document->getPcmTrack();
    app.backingTrackFiles = {kToneWithCover};
    app.executeCommand("AddBackingTrack");
    // Waits for a different track, because the old one is non-null from the start.
    ASSERT_TRUE(app.pumpUntil([&] { return wrapper->document->getPcmTrack() != track; }));
    EXPECT_EQ(wrapper->document->getCoverImg(), cover);
}

// "tone.MP3" takes the same way as "tone.wav": the direct route is chosen by the extension in
// lower case, so an upper-case one is handed to ffmpeg as well.
TEST_F(BackingTrack, OtherExtensionsGoThroughFfmpegOnItsWorkerThreadAndEndWithTheTrackSet) {
    useFakeFfmpeg("copy");
    // The fake copies its input: an MP3 under these names stands for what ffmpeg would write.
    for (const char* name : {"tone.wav", "tone.MP3"}) {
        // A new document for each round, so the null check below does not meet the track of the
        // round before.
        auto wrapper = openDocument(app, false);
        app.backingTrackFiles = {copyAs(kToneWithCover, name)};
        app.executeCommand("AddBackingTrack");
        // Still null even if the worker thread is already done, because the track is set only when
        // the queue is pumped.
        EXPECT_EQ(wrapper->document->getPcmTrack(), nullptr) << name;
        // Dialogs add up over the rounds, hence the last one and not a fixed index.
        ASSERT_EQ(app.dialogs.back().name, "FFmpegProgress") << name;
        ASSERT_TRUE(app.pumpUntil([&] { return wrapper->document->getPcmTrack() != nullptr; })) << name;
        EXPECT_EQ(wrapper->document->version.load(), 1u) << name;
    }
}

TEST_F(BackingTrack, WithoutFfmpegTheSettingsOpenAndNothingChanges) {
    app.context->config.setString("ffmpeg/path", "");
    auto wrapper = openDocument(app, false);
    app.backingTrackFiles = {copyAs(kToneWithCover, "tone.wav")};
    app.executeCommand("AddBackingTrack");
    // Just one dialog: with no converter configured the progress is not even shown, unlike the
    // case of a configured ffmpeg that fails to start.
    ASSERT_EQ(app.dialogs.size(), 1u);
    EXPECT_EQ(app.dialogs[0].name, "FFmpegSettings");
    EXPECT_EQ(wrapper->document->getPcmTrack(), nullptr);
    EXPECT_FALSE(wrapper->undoRedo->canUndo());
    // The folder is remembered all the same.
    EXPECT_EQ(app.context->config.getText("folders/backingTrack", ""), app.folder.string());
}

TEST_F(BackingTrack, AnFfmpegThatDoesNotStartOpensTheSettingsARefusalDoesNot) {
    app.context->config.setString("ffmpeg/path", (app.folder / "no-such-ffmpeg").string());
    auto wrapper = openDocument(app, false);
    app.backingTrackFiles = {copyAs(kToneWithCover, "tone.wav")};
    app.executeCommand("AddBackingTrack");
    // Both dialogs are there without pumping, so the failed start is noticed inside
    // executeCommand, and their order matters: first the progress with the reason, then the
    // settings.
    ASSERT_EQ(app.dialogs.size(), 2u);
    EXPECT_EQ(app.dialogs[0].name, "FFmpegProgress");  // saying why
    EXPECT_EQ(app.dialogs[1].name, "FFmpegSettings");

    // A conversion that runs for a while: a second one is refused and only the progress says so.
    const fs::path slow = app.folder / "slow-ffmpeg.sh";
    // The stream is a temporary that is closed at the end of this statement, so the script is
    // completely written before it is made executable and started.
    std::ofstream(slow) << "#!/bin/sh\nsleep 1\ncp \"$1\" \"$2\"\n";
    fs::permissions(slow, fs::perms::owner_all);
    app.context->config.setString("ffmpeg/path", slow.string());
    // No mode word here, since this script expects the input as $1 and the output as $2.
    app.context->config.setString("ffmpeg/args", "${input} ${output}");
    // Emptied so that the indexes below count only the dialogs of the two conversions.
    app.dialogs.clear();
    // One answer for each of the two commands.
    app.backingTrackFiles = {copyAs(kToneWithCover, "a.wav"), copyAs(kToneWithCover, "b.wav")};
    // The script sleeps for a second, so the first conversion is still running when the second
    // command follows directly.
    app.executeCommand("AddBackingTrack");
    app.executeCommand("AddBackingTrack");
    ASSERT_EQ(app.dialogs.size(), 2u);
    EXPECT_EQ(app.dialogs[0].name, "FFmpegProgress");
    EXPECT_EQ(app.dialogs[1].name, "FFmpegProgress");
    ASSERT_TRUE(app.pumpUntil([&] { return wrapper->document->getPcmTrack() != nullptr; }));
    // Version 1 and not 2: the refused conversion was not queued up to run later.
    EXPECT_EQ(wrapper->document->version.load(), 1u);
}

TEST_F(BackingTrack, AnUnreadableFileChangesNothingAndShowsABoxNamingIt) {
    auto wrapper = openDocument(app, true);
    const auto track = wrapper->document->getPcmTrack();
    // A PNG under an MP3 name: the extension sends it down the direct route, where its content
    // cannot be read as an MP3.
    const fs::path damaged = copyAs(kCoverPng, "damaged.mp3");
    app.backingTrackFiles = {damaged};
    app.executeCommand("AddBackingTrack");
    // The failure is reported through the queue as well, so the box has to be waited for.
    ASSERT_TRUE(app.pumpUntil([&] { return !app.errorBoxes().empty(); }));
    // The old track stays in place; it is not cleared before the new file has been read.
    EXPECT_EQ(wrapper->document->getPcmTrack(), track);
    EXPECT_FALSE(wrapper->undoRedo->canUndo());
    const auto boxes = app.errorBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(L"damaged.mp3"), std::wstring::npos);
}

TEST_F(BackingTrack, ADocumentClosedWhileTheConversionThreadRunsGetsNothing) {
    useFakeFfmpeg("copy");
    // The shared pointer keeps the document alive after its removal below, so it can still be
    // examined at the end.
    auto wrapper = openDocument(app, false);
    app.backingTrackFiles = {copyAs(kToneWithCover, "tone.wav")};
    app.executeCommand("AddBackingTrack");
    // Closed before the UI queue ran the conversion's end; another document is open meanwhile.
    app.documents.remove(wrapper->document);
    auto other = openDocument(app, false);
    // Capturing can begin this late because the message is written only when the queue is pumped,
    // and that has not happened since the command.
    LogCapture log;
    ASSERT_TRUE(app.pumpUntil([&] { return log.contains("backing track was dropped"); }));
    EXPECT_EQ(wrapper->document->getPcmTrack(), nullptr);
    // The result must not land in whichever document happens to be open when the conversion ends.
    EXPECT_EQ(other->document->getPcmTrack(), nullptr);
    EXPECT_FALSE(other->undoRedo->canUndo());
}

TEST_F(BackingTrack, CancelInTheDialogStoresNothing) {
    auto wrapper = openDocument(app, false);
    // An empty optional stands for a cancelled dialog.
    app.backingTrackFiles = {std::nullopt};
    app.executeCommand("AddBackingTrack");
    EXPECT_EQ(app.context->config.getText("folders/backingTrack", "<none>"), "<none>");
    EXPECT_FALSE(wrapper->undoRedo->canUndo());
}

TEST(EditCommands, AddCoverImageSetsAUsableImageAsOneStepAndRemembersTheFolder) {
    TestApplication app;
    auto wrapper = openDocument(app, false);
    app.coverImageFiles = {kCoverPng};
    app.executeCommand("AddCoverImage");
    // No pumping is needed: unlike the backing track, the cover is set before executeCommand
    // returns.
    ASSERT_NE(wrapper->document->getCoverImg(), nullptr);
    EXPECT_EQ(wrapper->document->version.load(), 1u);
    EXPECT_EQ(app.context->config.getText("folders/img", ""), kCoverPng.parent_path().string());
    EXPECT_EQ(app.invalidations, 1);

    // An unusable file changes nothing; the view is still redrawn.
    app.coverImageFiles = {kToneWithCover};
    app.executeCommand("AddCoverImage");
    // The MP3 is no usable image, so the version stays at 1 from the first cover.
    EXPECT_EQ(wrapper->document->version.load(), 1u);
    EXPECT_EQ(app.invalidations, 2);
}

TEST(EditCommands, UndoAndRedoActWhenTheRenderingQueueIsPumpedAndNotify) {
    TestApplication app;
    auto wrapper = openDocument(app, true);
    const auto cover = wrapper->document->getCoverImg();
    EXPECT_FALSE(stateOf(app, "Undo").enabled);
    // Gives the history its single step. The removal takes effect at once, so the cover is gone
    // before "Undo" is tried.
    app.executeCommand("RemoveCoverImage");
    ASSERT_EQ(wrapper->document->getCoverImg(), nullptr);
    EXPECT_TRUE(stateOf(app, "Undo").enabled);
    EXPECT_FALSE(stateOf(app, "Redo").enabled);

    int listenerCalls = 0;
    // Set only after the removal, so the calls counted here come from "Undo" and "Redo".
    app.context->commands->setListener([&] { ++listenerCalls; });
    // The removal may already have raised the two counters, so the checks below compare with the
    // values taken here.
    const int invalidations = app.invalidations;
    const int32_t notices = wrapper->docChange->changeCount;
    app.executeCommand("Undo");
    // Nothing happens on the UI thread itself.
    EXPECT_EQ(wrapper->document->getCoverImg(), nullptr);
    // Undo brings back the very same cover object, so comparing pointers is enough.
    ASSERT_TRUE(app.pumpUntil([&] { return wrapper->document->getCoverImg() == cover; }));
    EXPECT_EQ(wrapper->docChange->changeCount, notices + 1);
    EXPECT_EQ(app.invalidations, invalidations + 1);
    EXPECT_GE(listenerCalls, 2);  // the executor's own notice and the task's
    // The history has one step, so undoing it switches "Undo" off and "Redo" on.
    EXPECT_FALSE(stateOf(app, "Undo").enabled);
    EXPECT_TRUE(stateOf(app, "Redo").enabled);

    app.executeCommand("Redo");
    ASSERT_TRUE(app.pumpUntil([&] { return wrapper->document->getCoverImg() == nullptr; }));
    EXPECT_EQ(wrapper->docChange->changeCount, notices + 2);
    EXPECT_EQ(app.invalidations, invalidations + 2);
    // The listener writes to a local variable that is destroyed before the application, so it is
    // taken off while that variable still exists.
    app.context->commands->setListener(nullptr);
}

TEST(EditCommands, UndoWithAnEmptyHistoryChangesNothingButNotifiesAndRedraws) {
    TestApplication app;
    auto wrapper = openDocument(app, true);
    app.executeCommand("Undo");
    // The document does not change here, so the redraw is the only thing to wait for.
    ASSERT_TRUE(app.pumpUntil([&] { return app.invalidations == 1; }));
    EXPECT_EQ(wrapper->docChange->changeCount, 1);
    EXPECT_NE(wrapper->document->getCoverImg(), nullptr);
    EXPECT_EQ(wrapper->document->version.load(), 0u);
}

TEST(EditCommands, UndoWithoutADocumentStillRedraws) {
    TestApplication app;
    EXPECT_FALSE(stateOf(app, "Undo").enabled);
    // With no document there is no history to step through, yet the redraw is still queued and
    // arrives with the pumping.
    app.executeCommand("Redo");
    EXPECT_TRUE(app.pumpUntil([&] { return app.invalidations == 1; }));
}

TEST(EditCommands, RemoveCommandsAreDisabledWithNothingToRemoveAndChangeNothingWhenRunAnyway) {
    TestApplication app;
    auto wrapper = openDocument(app, false);
    for (const char* line : {"RemoveBackingTrack", "RemoveCoverImage"}) {
        const CommandState state = stateOf(app, line);
        EXPECT_FALSE(state.enabled) << line;
        EXPECT_TRUE(state.visible) << line;
        // executeCommand does not stop a disabled command, so each command has to cope with having
        // nothing to remove.
        app.executeCommand(line);
    }
    EXPECT_FALSE(wrapper->undoRedo->canUndo());
    EXPECT_EQ(wrapper->document->version.load(), 0u);
    // The backing track's removal redraws anyway; the cover's does not.
    EXPECT_EQ(app.invalidations, 1);
}

TEST(EditCommands, RemoveBackingTrackStopsPlaybackAndIsOneStep) {
    TestApplication app;
    auto wrapper = openDocument(app, true);
    EXPECT_TRUE(stateOf(app, "RemoveBackingTrack").enabled);
    EXPECT_TRUE(stateOf(app, "RemoveCoverImage").enabled);
    // Starts the mixer, since otherwise the check for Stopped would hold without the command doing
    // anything.
    app.executeCommand("PlayPause");
    app.executeCommand("RemoveBackingTrack");
    EXPECT_EQ(app.mixer->state.load(), AudioMixer::Stopped);
    EXPECT_EQ(wrapper->document->getPcmTrack(), nullptr);
    // The cover stays: each "Remove" command takes away only its own part.
    EXPECT_NE(wrapper->document->getCoverImg(), nullptr);
    EXPECT_EQ(wrapper->document->version.load(), 1u);
    EXPECT_FALSE(stateOf(app, "RemoveBackingTrack").enabled);
}

TEST(EditCommands, DocInfoOkWithoutAChangeAddsNoStepAndOneFieldIsOneStep) {
    TestApplication app;
    auto wrapper = openDocument(app, false);
    DocInfo info;
    info.title = "Song";
    // Set directly, so the title belongs to the starting point and adds no step.
    wrapper->document->setDocInfo(info);
    app.executeCommand("DocInfo");
    ASSERT_EQ(app.dialogs.size(), 1u);
    EXPECT_EQ(app.dialogs[0].name, "DocInfo");
    EXPECT_EQ(app.dialogs[0].arguments[0], "Song");

    // The dialog hands back the record with its presence flag set.
    DocInfo edited = info;
    edited.isSet = true;
    app.docInfoCallback(edited);
    // The callback compares the record with the document's own and adds nothing when they are
    // equal.
    EXPECT_FALSE(wrapper->undoRedo->canUndo());
    EXPECT_EQ(wrapper->document->version.load(), 0u);

    edited.artist = "Band";
    // The same callback works a second time while its document stays open.
    app.docInfoCallback(edited);
    EXPECT_EQ(wrapper->document->getDocInfo(), edited);
    EXPECT_EQ(wrapper->document->version.load(), 1u);
    wrapper->undoRedo->undo(wrapper->document);
    EXPECT_EQ(wrapper->document->getDocInfo().artist, "");
}

TEST(EditCommands, DocInfoCallbackForAClosedOrReplacedDocumentLogsAndChangesNothing) {
    TestApplication app;
    auto first = openDocument(app, false);
    app.executeCommand("DocInfo");
    // Copied now, so that it still belongs to the first document whatever the application stores
    // later.
    auto callback = app.docInfoCallback;
    DocInfo edited;
    edited.isSet = true;
    edited.title = "Other";

    // Opening a second document makes the callback's document no longer the current one, although
    // it still exists.
    auto second = openDocument(app, false);
    {
        // Each capture has its own block, so each check sees only the message of its own call.
        LogCapture log;
        callback(edited);
        EXPECT_EQ(log.withPrefix("Strumvane "),
                  std::vector<std::string>{"Strumvane E: Invalid document in DocInfo command."});
    }
    // With both documents gone the callback finds no open document at all, which is reported
    // differently from finding another one.
    app.documents.remove(second->document);
    app.documents.remove(first->document);
    {
        LogCapture log;
        callback(edited);
        EXPECT_EQ(log.withPrefix("Strumvane "),
                  std::vector<std::string>{"Strumvane E: Invalid app state in DocInfo command."});
    }
    EXPECT_EQ(first->document->getDocInfo().title, "");
    EXPECT_EQ(second->document->getDocInfo().title, "");
}

}  // namespace
}  // namespace marqo
