// The document file commands on the test application with scripted answers: where each chain
// ends when the user cancels, the folders remembered, the names "SaveAs" proposes, the uuid a
// saved copy gets, a failed save and the fall-back of "Reimport" to asking for the file.
#include "app/commands/FileCommands.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/core/DocumentWrapper.h"
#include "document/model/Document.h"
#include "document/storage/DocumentWriter.h"
#include "foundation/base/TextConversion.h"
#include "library/InProgressView.h"
#include "library/LibraryView.h"
#include "tests/support/GpFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/app/TestApplication.h"

namespace marqo {
namespace {

namespace fs = std::filesystem;
using testing::LogCapture;
using testing::TestApplication;
using Answer = TestApplication::UnsavedAnswer;

// Drives the open, import, save and close commands with every answer queued beforehand: the
// unsaved-changes prompt, the file dialogs and the library folder each have their own list, used
// up in order, with an empty optional for "cancelled". Most of the tests start from an imported
// song, which has no path of its own until its first "SaveAs". Raising the version stands for an
// edit, and the document counts as modified until savedVersion matches again. Saves are finished
// when executeCommand returns, while loads and imports end only when the queues are pumped.
class FileCommands : public ::testing::Test {
  protected:
    // Imports the small GP5 song and waits for its set-up.
    std::shared_ptr<DocumentWrapper> importSong() {
        return app.importAndWait(testing::gpFixture("song.gp5"));
    }
    // An imported song with one unsaved change.
    std::shared_ptr<DocumentWrapper> modifiedSong() {
        auto wrapper = importSong();
        // A failed import gives null, which is passed on for the test's own ASSERT to report.
        if (wrapper) ++wrapper->document->version;
        return wrapper;
    }
    std::string configText(const std::string& path) { return app.context->config.getText(path, "<none>"); }
    // Any difference counts as modified, not only a version above the saved one.
    bool isModified(const Document& document) { return document.version != document.savedVersion; }

    TestApplication app;
};

TEST_F(FileCommands, CancelAtThePromptAsksForNoFile) {
    const auto wrapper = modifiedSong();
    ASSERT_TRUE(wrapper);
    for (const char* line : {"Open", "ImportTab"}) {
        // One answer for one prompt; the list is filled again for each command.
        app.unsavedAnswers = {Answer::Cancel};
        // No file is scripted: a file question would fail the test.
        app.executeCommand(line);
        EXPECT_EQ(app.getDocument(), wrapper) << line;
    }
    // One prompt for each of the two commands.
    EXPECT_EQ(app.unsavedPrompts, 2);
}

TEST_F(FileCommands, CancelInTheDialogKeepsTheDocumentAndStoresNothing) {
    const auto wrapper = modifiedSong();
    ASSERT_TRUE(wrapper);
    // "Drop" only lets the command go on to its file question; the document is not closed yet at
    // that point.
    app.unsavedAnswers = {Answer::Drop, Answer::Drop};
    app.documentFiles = {std::nullopt};
    app.tabFiles = {std::nullopt};
    // The import has already shown views of its own, so only growth beyond this count would
    // matter.
    const auto shown = app.viewsSet.size();
    app.executeCommand("Open");
    app.executeCommand("ImportTab");
    // Gives anything wrongly queued a chance to run, so a late close or load would show in the
    // checks.
    app.pumpOnce();
    EXPECT_EQ(app.getDocument(), wrapper);
    EXPECT_EQ(configText("folders/doc"), "<none>");
    EXPECT_EQ(app.viewsSet.size(), shown);
}

TEST_F(FileCommands, OpenRemembersTheFolderOnceTheOpenStartedEvenWhenTheLoadFails) {
    const fs::path folder = app.folder / "songs";
    // Only the folder is created, so the dialog's answer names a file that does not exist.
    fs::create_directories(folder);
    app.documentFiles = {folder / "missing.svd"};
    app.executeCommand("Open");
    // Checked before pumping: the folder is stored as soon as the open starts, without waiting for
    // the load to succeed or fail.
    EXPECT_EQ(configText("folders/doc"), folder.string());
    ASSERT_TRUE(app.pumpUntil([&] { return !app.errorBoxes().empty(); }));
    EXPECT_EQ(app.errorBoxes()[0].caption, L"Error openning document.");
}

TEST_F(FileCommands, OpenClosesTheModifiedDocumentAfterTheDialogAndOpensTheChosenFile) {
    const auto first = importSong();
    ASSERT_TRUE(first);
    const fs::path file = app.folder / "first.svd";
    // Written through the storage function, so no command asks a question and no "Save as" answer
    // is needed.
    ASSERT_TRUE(saveDocument(*first->document, app.context->config, file));
    // Makes the document modified again, otherwise no prompt would appear.
    ++first->document->version;
    app.unsavedAnswers = {Answer::Drop};
    app.documentFiles = {file};
    // No document is open between the close and the end of the load, so the wait first asks
    // whether there is one and then whether it is a new one.
    app.executeCommand("Open");
    // Closed after the dialog, then loaded anew through the in-progress view.
    ASSERT_TRUE(app.pumpUntil([&] { return app.hasDocument() && app.getDocument() != first; }));
    EXPECT_EQ(app.getDocument()->document->path, file);
    // The dropped change is offered once, not again by the close.
    EXPECT_EQ(app.unsavedPrompts, 1);
    // The in-progress view has been replaced by now, so the whole list of shown views is searched
    // and not the current one.
    EXPECT_TRUE(std::any_of(app.viewsSet.begin(), app.viewsSet.end(), [](const auto& view) {
        return std::dynamic_pointer_cast<InProgressView>(view) != nullptr;
    }));
}

TEST_F(FileCommands, ImportTabImportsTheChosenFile) {
    app.tabFiles = {testing::gpFixture("song.gp4")};
    app.executeCommand("ImportTab");
    // The test starts with no document, so having one at all means that the import is done.
    ASSERT_TRUE(app.pumpUntil([&] { return app.hasDocument(); }));
    EXPECT_EQ(app.getDocument()->document->importPath, testing::gpFixture("song.gp4"));
}

TEST_F(FileCommands, OpenDocUuidNeedsExactlyOneWordAndNamesTheWordAsTyped) {
    // No word at all and two words are both refused. The lower-case form still finds the command,
    // but the message repeats it as typed.
    for (const char* line : {"OpenDocUuid", "opendocuuid a b"}) {
        LogCapture log;
        app.executeCommand(line);
        // For "opendocuuid a b" the blank is at index 11, so the first 11 characters remain.
        // Without a blank find gives npos and substr keeps the whole line.
        const std::string typed = std::string(line).substr(0, std::string(line).find(' '));
        // Comparing the whole list also shows that the message is written just once.
        EXPECT_EQ(log.withPrefix("Strumvane E: "),
                  std::vector<std::string>{"Strumvane E: invalid number of parameters for command " + typed});
    }
    LogCapture log;
    // The number of words is right here, so the command goes on to look up the uuid and finds no
    // file for it.
    app.executeCommand("OpenDocUuid 00000000-0000-4000-8000-000000000000");
    EXPECT_TRUE(log.contains("No file path for ducument uuid: 00000000-0000-4000-8000-000000000000"));
    // No view was set, so no load was started for the unknown uuid.
    EXPECT_TRUE(app.viewsSet.empty());
}

TEST_F(FileCommands, SaveOfANeverSavedImportAsksSaveAsAndCancelKeepsItModified) {
    const auto wrapper = modifiedSong();
    ASSERT_TRUE(wrapper);
    app.saveAsFiles = {std::nullopt};
    app.executeCommand("Save");
    // A document without a path cannot be saved in place, so "Save" turns into the "SaveAs"
    // question.
    EXPECT_EQ(app.saveAsProposals.size(), 1u);
    EXPECT_TRUE(wrapper->document->path.empty());
    EXPECT_TRUE(isModified(*wrapper->document));
    EXPECT_EQ(configText("folders/doc"), "<none>");
}

TEST_F(FileCommands, SaveWritesASavedDocumentToItsOwnFile) {
    const auto wrapper = importSong();
    ASSERT_TRUE(wrapper);
    const fs::path file = app.folder / "song.svd";
    app.saveAsFiles = {file};
    app.executeCommand("SaveAs");
    ASSERT_EQ(wrapper->document->path, file);
    // Taken between the two writes, as the lower bound for the second one.
    const auto written = fs::last_write_time(file);
    ++wrapper->document->version;
    app.executeCommand("Save");
    EXPECT_FALSE(isModified(*wrapper->document));
    // Still the one question from "SaveAs": a document with a path is written without asking.
    EXPECT_EQ(app.saveAsProposals.size(), 1u);
    // Equal times are allowed, because both writes may fall within one tick of the file system's
    // clock. That the second save happened is shown by the modified state above.
    EXPECT_GE(fs::last_write_time(file), written);
}

TEST_F(FileCommands, SaveAsProposesTheArtistAndTitleTheTitleTheTabFileOrTheCurrentPath) {
    const auto wrapper = importSong();
    ASSERT_TRUE(wrapper);
    Document& document = *wrapper->document;
    struct Row {
        const char* artist;
        const char* title;
        std::wstring proposal;
    };
    // The title decides: with it the artist is put in front if there is one, without it the artist
    // is ignored and the name of the imported tab file, "song", is used. In "AC/DC" and "T/2" each
    // slash becomes a dash, which gives "AC-DC-T-2".
    for (const Row& row : {Row{"A", "T", L"A-T"}, Row{"", "T", L"T"}, Row{"A", "", L"song"},
                           // A "/" would name a folder.
                           Row{"AC/DC", "T/2", L"AC-DC-T-2"}, Row{"Björk", "Jóga", L"Björk-Jóga"}}) {
        // Starts from the current record so that only the two fields of the row change.
        DocInfo info = document.getDocInfo();
        info.artist = row.artist;
        info.title = row.title;
        document.setDocInfo(info);
        // Each dialog is cancelled so that the document stays without a path; after a real save
        // the path would be proposed and the rows would no longer test the names.
        app.saveAsFiles = {std::nullopt};
        app.executeCommand("SaveAs");
        EXPECT_EQ(app.saveAsProposals.back(), row.proposal) << row.artist << " / " << row.title;
    }
    const fs::path file = app.folder / "saved.svd";
    // The first answer saves the document and gives it a path; the second dialog then proposes
    // that path and is cancelled.
    app.saveAsFiles = {file, std::nullopt};
    app.executeCommand("SaveAs");
    app.executeCommand("SaveAs");
    EXPECT_EQ(app.saveAsProposals.back(), wideFromUtf8(file.string()));
}

TEST_F(FileCommands, SaveAsGivesOnlyASavedDocumentANewUuidAndRemembersTheFolder) {
    const auto wrapper = importSong();
    ASSERT_TRUE(wrapper);
    Document& document = *wrapper->document;
    // Kept from the import, to tell a kept uuid from a new one.
    const std::string imported = document.getUuid();
    const fs::path first = app.folder / "a" / "first.svd";
    const fs::path second = app.folder / "b" / "second.svd";
    // Both folders have to exist beforehand, since a save into a missing folder fails.
    fs::create_directories(first.parent_path());
    fs::create_directories(second.parent_path());
    app.saveAsFiles = {first, second};
    app.executeCommand("SaveAs");
    // The first save gives the imported document its first file, so there is no earlier file to
    // share the uuid with and it is kept.
    EXPECT_EQ(document.getUuid(), imported);
    EXPECT_EQ(configText("folders/doc"), first.parent_path().string());
    app.executeCommand("SaveAs");
    const std::string copy = document.getUuid();
    // The document already had a file, so the second one is a copy and needs its own uuid; with a
    // shared one, the library entry of the first file would be overwritten.
    EXPECT_NE(copy, imported);
    EXPECT_EQ(document.path, second);
    EXPECT_EQ(configText("folders/doc"), second.parent_path().string());
    // Both files are known to the library under their own uuid.
    EXPECT_EQ(app.context->config.getDocumentValue(imported, "file").asString(), first.string());
    EXPECT_EQ(app.context->config.getDocumentValue(copy, "file").asString(), second.string());
}

TEST_F(FileCommands, AFailedSaveShowsOneBoxAndKeepsTheDocumentModifiedWithItsOldUuid) {
    const auto wrapper = importSong();
    ASSERT_TRUE(wrapper);
    Document& document = *wrapper->document;
    const fs::path file = app.folder / "song.svd";
    app.saveAsFiles = {file};
    app.executeCommand("SaveAs");
    ASSERT_EQ(document.path, file);
    const std::string uuid = document.getUuid();
    // Modified before the failing save, so that a save wrongly counted as done would show.
    ++document.version;

    // Tests run as root, so a missing folder (not permissions) makes the write fail.
    const fs::path nowhere = app.folder / "missing" / "copy.svd";
    app.saveAsFiles = {nowhere};
    LogCapture log;
    app.executeCommand("SaveAs");
    const auto boxes = app.errorBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, L"Error saving document.");
    EXPECT_FALSE(boxes[0].text.empty());
    EXPECT_TRUE(isModified(document));
    // The new uuid of a copy must not remain after a failed write, or the document would no longer
    // match the file it still belongs to.
    EXPECT_EQ(document.getUuid(), uuid);
    EXPECT_EQ(document.path, file);
    // The folder of the earlier, successful save stays stored; the failed target is not
    // remembered.
    EXPECT_EQ(configText("folders/doc"), app.folder.string());
    EXPECT_EQ(log.countWithPrefix("Strumvane E: "), 1u);

    // The prompt's "save" then does not go on: the close is not carried out.
    fs::remove(file);
    fs::create_directories(file);  // a folder where the file should be: the write fails
    app.unsavedAnswers = {Answer::Save};
    app.executeCommand("CloseDocument");
    app.pumpOnce();
    // The box count includes the one from "SaveAs", so this is one more for the failed save at the
    // prompt.
    EXPECT_EQ(app.errorBoxes().size(), 2u);
    EXPECT_EQ(app.getDocument(), wrapper);
}

TEST_F(FileCommands, ReimportUsesTheStoredSourceOrAsksForTheFile) {
    const auto wrapper = importSong();
    ASSERT_TRUE(wrapper);
    const std::string uuid = wrapper->document->getUuid();
    app.executeCommand("Reimport");
    // The view is set inside executeCommand, before the import has been pumped to its end.
    EXPECT_TRUE(std::dynamic_pointer_cast<InProgressView>(app.currentView));
    // A reimport gives a new wrapper, so the end is seen by comparing with the old one.
    ASSERT_TRUE(app.pumpUntil([&] { return app.getDocument() != wrapper; }));

    // Without a stored source the user is asked; cancelling ends it.
    app.context->config.removeDocument(uuid);
    // The new reference for "nothing changed", as the first wrapper is no longer the current one.
    const auto reimported = app.getDocument();
    app.tabFiles = {std::nullopt};
    app.executeCommand("Reimport");
    // An empty list means that the answer was taken, so the question was really asked.
    EXPECT_TRUE(app.tabFiles.empty());
    app.pumpOnce();
    EXPECT_EQ(app.getDocument(), reimported);

    app.tabFiles = {testing::gpFixture("song.gp5")};
    app.executeCommand("ReimportFrom");
    ASSERT_TRUE(app.pumpUntil([&] { return app.getDocument() != reimported; }));
    // The newly chosen source is stored under the uuid of the first import, so a later "Reimport"
    // of this document can find it.
    EXPECT_EQ(app.context->config.getDocumentValue(uuid, "reimport").asString(),
              testing::gpFixture("song.gp5").string());
}

TEST_F(FileCommands, CloseDocumentPromptsOnlyForAModifiedDocument) {
    const auto wrapper = modifiedSong();
    ASSERT_TRUE(wrapper);
    app.unsavedAnswers = {Answer::Cancel};
    app.executeCommand("CloseDocument");
    EXPECT_EQ(app.unsavedPrompts, 1);
    EXPECT_TRUE(app.hasDocument());

    // Marks the document as saved without writing a file, which is all the prompt depends on.
    wrapper->document->savedVersion = wrapper->document->version.load();
    app.executeCommand("CloseDocument");
    // The count has not moved, so this close went through without a question.
    EXPECT_EQ(app.unsavedPrompts, 1);
    EXPECT_FALSE(app.hasDocument());
    EXPECT_EQ(app.currentView, app.getLibraryView());
}

TEST_F(FileCommands, LibraryFolderAndImportToLibraryGoToThePlatform) {
    // The second answer is a cancel, which must leave the folder stored by the first.
    app.libraryFolders = {app.folder / "lib", std::nullopt};
    app.executeCommand("AddLibrary");
    EXPECT_EQ(configText("LibraryFolder"), (app.folder / "lib").string());
    app.executeCommand("AddLibrary");
    EXPECT_EQ(configText("LibraryFolder"), (app.folder / "lib").string());
    app.executeCommand("ImportToLibrary");
    EXPECT_EQ(app.importsToLibrary, 1);
}

TEST_F(FileCommands, DocumentCommandsWithoutADocumentAskNothing) {
    LogCapture log;
    for (const char* line : {"Save", "SaveAs", "Reimport", "ReimportFrom", "CloseDocument"})
        app.executeCommand(line);
    EXPECT_TRUE(app.saveAsProposals.empty());
    // Running without a document is no error: nothing is asked and nothing is logged.
    EXPECT_TRUE(log.withPrefix("Strumvane ").empty());
}

}  // namespace
}  // namespace marqo
