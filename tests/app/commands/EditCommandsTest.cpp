// The document edit commands on the test application: undo and redo applied on the rendering
// queue with their notices, the two "Remove" commands and the song-information callback.
#include "app/commands/EditCommands.h"

#include <gtest/gtest.h>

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

using testing::LogCapture;
using testing::TestApplication;

CommandState stateOf(TestApplication& app, const std::string& line) {
    CommandState result;
    app.context->commands->queryState(line, [&](CommandState s) { result = s; });
    return result;
}

std::shared_ptr<DocumentWrapper> openDocument(TestApplication& app, bool withTrackAndCover) {
    auto document = testing::makeDocument({1000, 1000});
    if (withTrackAndCover) {
        document->setPcmTrack(PcmTrack::create());
        document->setCoverImg(CoverImg::create({1, 2, 3}, "cover.png", CoverImg::kPng));
    }
    document->prepareForSharing();
    return app.documents.findOrAdd(document);
}

TEST(EditCommands, UndoAndRedoActWhenTheRenderingQueueIsPumpedAndNotify) {
    TestApplication app;
    auto wrapper = openDocument(app, true);
    const auto cover = wrapper->document->getCoverImg();
    EXPECT_FALSE(stateOf(app, "Undo").enabled);
    app.executeCommand("RemoveCoverImage");
    ASSERT_EQ(wrapper->document->getCoverImg(), nullptr);
    EXPECT_TRUE(stateOf(app, "Undo").enabled);
    EXPECT_FALSE(stateOf(app, "Redo").enabled);

    int listenerCalls = 0;
    app.context->commands->setListener([&] { ++listenerCalls; });
    const int invalidations = app.invalidations;
    const int32_t notices = wrapper->docChange->changeCount;
    app.executeCommand("Undo");
    // Nothing happens on the UI thread itself.
    EXPECT_EQ(wrapper->document->getCoverImg(), nullptr);
    ASSERT_TRUE(app.pumpUntil([&] { return wrapper->document->getCoverImg() == cover; }));
    EXPECT_EQ(wrapper->docChange->changeCount, notices + 1);
    EXPECT_EQ(app.invalidations, invalidations + 1);
    EXPECT_GE(listenerCalls, 2);  // the executor's own notice and the task's
    EXPECT_FALSE(stateOf(app, "Undo").enabled);
    EXPECT_TRUE(stateOf(app, "Redo").enabled);

    app.executeCommand("Redo");
    ASSERT_TRUE(app.pumpUntil([&] { return wrapper->document->getCoverImg() == nullptr; }));
    EXPECT_EQ(wrapper->docChange->changeCount, notices + 2);
    EXPECT_EQ(app.invalidations, invalidations + 2);
    app.context->commands->setListener(nullptr);
}

TEST(EditCommands, UndoWithAnEmptyHistoryChangesNothingButNotifiesAndRedraws) {
    TestApplication app;
    auto wrapper = openDocument(app, true);
    app.executeCommand("Undo");
    ASSERT_TRUE(app.pumpUntil([&] { return app.invalidations == 1; }));
    EXPECT_EQ(wrapper->docChange->changeCount, 1);
    EXPECT_NE(wrapper->document->getCoverImg(), nullptr);
    EXPECT_EQ(wrapper->document->version.load(), 0u);
}

TEST(EditCommands, UndoWithoutADocumentStillRedraws) {
    TestApplication app;
    EXPECT_FALSE(stateOf(app, "Undo").enabled);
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
    app.executeCommand("PlayPause");
    app.executeCommand("RemoveBackingTrack");
    EXPECT_EQ(app.mixer->state.load(), AudioMixer::Stopped);
    EXPECT_EQ(wrapper->document->getPcmTrack(), nullptr);
    EXPECT_NE(wrapper->document->getCoverImg(), nullptr);
    EXPECT_EQ(wrapper->document->version.load(), 1u);
    EXPECT_FALSE(stateOf(app, "RemoveBackingTrack").enabled);
}

TEST(EditCommands, DocInfoOkWithoutAChangeAddsNoStepAndOneFieldIsOneStep) {
    TestApplication app;
    auto wrapper = openDocument(app, false);
    DocInfo info;
    info.title = "Song";
    wrapper->document->setDocInfo(info);
    app.executeCommand("DocInfo");
    ASSERT_EQ(app.dialogs.size(), 1u);
    EXPECT_EQ(app.dialogs[0].name, "DocInfo");
    EXPECT_EQ(app.dialogs[0].arguments[0], "Song");

    // The dialog hands back the record with its presence flag set.
    DocInfo edited = info;
    edited.isSet = true;
    app.docInfoCallback(edited);
    EXPECT_FALSE(wrapper->undoRedo->canUndo());
    EXPECT_EQ(wrapper->document->version.load(), 0u);

    edited.artist = "Band";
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
    auto callback = app.docInfoCallback;
    DocInfo edited;
    edited.isSet = true;
    edited.title = "Other";

    auto second = openDocument(app, false);
    {
        LogCapture log;
        callback(edited);
        EXPECT_EQ(log.withPrefix("Strumvane "),
                  std::vector<std::string>{"Strumvane E: Invalid document in DocInfo command."});
    }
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
