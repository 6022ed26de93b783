// The document life cycle on the test application: opening a saved document through the
// in-progress view, importing, the failures and their reports, reimport, close, the four views
// the set-up makes and the one it shows, the stored values it keeps or erases and the
// post-processing notifications.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "app/context/InProgressState.h"
#include "audio/DocChangeController.h"
#include "audio/SelectedTrackController.h"
#include "document/model/Document.h"
#include "document/storage/DocumentWriter.h"
#include "hud/Overview.h"
#include "library/InProgressView.h"
#include "library/LibraryView.h"
#include "tests/document/model/ModelBuilders.h"
#include "tests/support/GpFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/app/TestApplication.h"
#include "views/Marqo3dView.h"
#include "views/StripView.h"

namespace marqo {
namespace {

namespace fs = std::filesystem;
using testing::TestApplication;

// A null pointer gives false here as well, so a wait for "no longer in progress" has to test the
// current view for null first.
bool isInProgressView(const std::shared_ptr<ViewGL>& view) {
    return std::dynamic_pointer_cast<InProgressView>(view) != nullptr;
}

// Every test gets its own application and log capture. The tests drive the application by pumping
// it by hand, so what they check right after a call, before any pump, has happened inside that
// call.
class DocumentLifeCycle : public ::testing::Test {
  protected:
    // Imports the small GP5 song and waits for its set-up.
    std::shared_ptr<DocumentWrapper> importSong() {
        return app.importAndWait(testing::gpFixture("song.gp5"));
    }
    // The stored "view" stands for all values of a document: an import stores one, so Null means
    // that the entry is gone.
    bool hasValues(const std::string& uuid) {
        return app.context->config.getDocumentValue(uuid, "view").type() != nimbjson::Type::Null;
    }

    // Declared before the application, so it is built first and destroyed last and is there for
    // all that the application does.
    testing::LogCapture capture;
    TestApplication app;
};

TEST_F(DocumentLifeCycle, AnImportStoresOverviewAndItsSourceAndShowsTheOverview) {
    const auto wrapper = importSong();
    ASSERT_TRUE(wrapper);
    const std::string uuid = wrapper->document->getUuid();
    EXPECT_EQ(app.context->config.getDocumentValue(uuid, "view").asString(), "Overview");
    EXPECT_EQ(app.context->config.getDocumentValue(uuid, "reimport").asString(),
              testing::gpFixture("song.gp5").string());
    EXPECT_EQ(app.currentView, wrapper->views[DocumentWrapper::kOverview]);
    // No in-progress view for an import.
    EXPECT_EQ(app.viewsSet.size(), 1u);
}

TEST_F(DocumentLifeCycle, TheSetUpMakesTheFourViewsOfTheDocument) {
    const auto wrapper = importSong();
    ASSERT_TRUE(wrapper);
    // The slot index decides the type, and every index is tested by its own cast, so two swapped
    // slots would fail here.
    EXPECT_TRUE(std::dynamic_pointer_cast<Marqo3dView>(wrapper->views[DocumentWrapper::kMarqo3dView]));
    EXPECT_TRUE(std::dynamic_pointer_cast<Marqo25dView>(wrapper->views[DocumentWrapper::kMarqo25dView]));
    EXPECT_TRUE(std::dynamic_pointer_cast<Marqo2dView>(wrapper->views[DocumentWrapper::kMarqo2dView]));
    EXPECT_TRUE(std::dynamic_pointer_cast<Overview>(wrapper->views[DocumentWrapper::kOverview]));
    // The static cast checks nothing itself. It relies on each slot holding a document view, which
    // the casts above test.
    for (const auto& view : wrapper->views)
        EXPECT_EQ(std::static_pointer_cast<DocumentViewGL>(view)->document, wrapper->document);
    // Their scene steps run on the rendering queue without a failure.
    for (int i = 0; i < 20; ++i) app.pumpOnce();
    EXPECT_EQ(capture.countWithPrefix("Strumvane E: "), 0u);
}

// The order matters: save, close, erase the stored values, then open. The document then has to
// come back from the file alone.
TEST_F(DocumentLifeCycle, ASavedDocumentOpensThroughTheInProgressView) {
    const auto imported = importSong();
    ASSERT_TRUE(imported);
    const fs::path file = app.folder / "song.svd";
    ASSERT_TRUE(saveDocument(*imported->document, app.context->config, file));
    // No answer is scripted, because the save just before leaves nothing to ask about; an
    // unscripted prompt would fail the test.
    app.runAfterDocClosed({});
    app.pumpUntil([&] { return !app.hasDocument(); });
    // Closing a saved document keeps its values, "Overview" among them. Left in place, that value
    // would choose the view and the default would not be tested.
    app.context->config.removeDocument(imported->document->getUuid());

    // Drops the overview shown by the import, so that index 0 below is the in-progress view and
    // index 1 the view of the opened document.
    app.viewsSet.clear();
    app.openDocument(file);
    // Checked without pumping: the in-progress view is shown before openDocument returns, while
    // the document itself arrives only later.
    ASSERT_EQ(app.viewsSet.size(), 1u);
    EXPECT_TRUE(isInProgressView(app.viewsSet[0]));
    ASSERT_TRUE(app.pumpUntil([&] { return app.hasDocument(); }));
    const auto opened = app.getDocument();
    // The uuid is read back from the file, so the reopened document is known under the same key as
    // before.
    EXPECT_EQ(opened->document->getUuid(), imported->document->getUuid());
    EXPECT_EQ(opened->document->path, file);
    // No stored view: the 2.5D view.
    ASSERT_EQ(app.viewsSet.size(), 2u);
    EXPECT_EQ(app.viewsSet[1], opened->views[DocumentWrapper::kMarqo25dView]);
    EXPECT_EQ(capture.countWithPrefix("Strumvane E: "), 0u);
}

TEST_F(DocumentLifeCycle, ADamagedDocumentShowsOneErrorBoxAndTheLibrary) {
    const fs::path file = app.folder / "damaged.svd";
    std::ofstream(file) << "not a zip";
    app.openDocument(file);
    // The in-progress view comes first, so the wait ends only when another view has taken its
    // place. The null test keeps an unset current view from ending it early.
    ASSERT_TRUE(app.pumpUntil([&] { return app.currentView && !isInProgressView(app.currentView); }));
    const auto boxes = app.errorBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, L"Error openning document.");
    EXPECT_EQ(boxes[0].text, L"Invalid file format");
    // With no document to show, the failed opening falls back to the library instead of staying on
    // the in-progress view.
    EXPECT_EQ(app.currentView, app.getLibraryView());
    EXPECT_FALSE(app.hasDocument());
}

TEST_F(DocumentLifeCycle, AnExtensionTheImporterDoesNotReadIsReportedWithTheFile) {
    const fs::path file = app.folder / "notes.txt";
    std::ofstream(file) << "tab";
    app.openDocumentFromTab(file);
    // This way of opening reports to the log, so the log is what the wait looks at. The box list
    // is checked to be empty at the end.
    ASSERT_TRUE(app.pumpUntil([&] { return capture.countWithPrefix("Strumvane E: ") > 0; }));
    const auto lines = capture.withPrefix("Strumvane E: ");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("Strumvane E: WinApplication::openDocumentFromTab exception: "));
    // Only the start of the line and the file name are fixed; the wording between them is left
    // open.
    EXPECT_NE(lines[0].find("notes.txt"), std::string::npos);
    EXPECT_FALSE(app.hasDocument());
    EXPECT_TRUE(app.errorBoxes().empty());
}

// Nothing is pumped here: the lookup fails inside the call, before any in-progress view is shown.
TEST_F(DocumentLifeCycle, AnUnknownUuidLogsItsLine) {
    app.openDocumentByUuid("0000-unknown");
    EXPECT_TRUE(capture.contains("Strumvane E: No file path for ducument uuid: 0000-unknown"));
    EXPECT_TRUE(app.viewsSet.empty());
}

TEST_F(DocumentLifeCycle, AReimportEndsInTheOverviewAndAFollowingCloseLeavesNoDocument) {
    const auto before = importSong();
    ASSERT_TRUE(before);
    // The stored view is another one: the reimport's own "Overview" still ends it.
    app.executeCommand("Marqo2d");
    app.reimport(testing::gpFixture("song.gp4"));
    EXPECT_TRUE(isInProgressView(app.currentView));
    // The test still holds the old wrapper, so its address cannot be used again and the comparison
    // of pointers is reliable.
    ASSERT_TRUE(app.pumpUntil([&] { return app.getDocument() != before; }));
    const auto after = app.getDocument();
    // A wait of its own, since the new document may become current before its view is shown.
    ASSERT_TRUE(app.pumpUntil([&] { return app.currentView == after->views[DocumentWrapper::kOverview]; }));
    // A reimport makes a new document object but keeps the uuid, so values stored under that uuid
    // still belong to it. Only "reimport" changes, to the new source file.
    EXPECT_NE(after->document, before->document);
    EXPECT_EQ(after->document->getUuid(), before->document->getUuid());
    EXPECT_EQ(app.context->config.getDocumentValue(after->document->getUuid(), "reimport").asString(),
              testing::gpFixture("song.gp4").string());
    // The replaced document's wrapper went with the set-up.
    app.unsavedAnswers.push_back(TestApplication::UnsavedAnswer::Drop);
    // A reimported document counts as modified, so this close takes the one scripted answer.
    app.runAfterDocClosed({});
    app.pumpUntil([&] { return !app.hasDocument(); });
    // The result of the wait above is not tested, so this line does it. An old wrapper left in the
    // list would become current again after the close and show up here.
    EXPECT_FALSE(app.hasDocument());
}

// A failed reimport differs from a failed opening: there is still a document, so the old wrapper
// stays current and the library is not shown.
TEST_F(DocumentLifeCycle, AFailedReimportKeepsTheDocumentAndTheInProgressView) {
    const auto before = importSong();
    ASSERT_TRUE(before);
    app.reimport(app.folder / "missing.gp5");
    ASSERT_TRUE(app.pumpUntil([&] { return !app.errorBoxes().empty(); }));
    EXPECT_EQ(app.errorBoxes()[0].caption, L"Error reimporting document.");
    EXPECT_EQ(app.getDocument(), before);
    ASSERT_FALSE(app.viewsSet.empty());
    // The in-progress view was added last and nothing has replaced it, so it is still at the back.
    EXPECT_TRUE(std::dynamic_pointer_cast<InProgressView>(app.viewsSet.back()));
}

TEST_F(DocumentLifeCycle, ReimportWithoutADocumentDoesNothing) {
    app.reimport(testing::gpFixture("song.gp5"));
    // Gives work that might have been queued one chance to run before the check that no view was
    // shown.
    app.pumpOnce();
    EXPECT_TRUE(app.viewsSet.empty());
}

// Two imports of the same song are closed in turn. The only difference between them is the save,
// so it alone decides whether the values stay.
TEST_F(DocumentLifeCycle, ClosingANeverSavedImportErasesItsValuesASavedOneKeepsThem) {
    auto unsaved = importSong();
    ASSERT_TRUE(unsaved);
    const std::string first = unsaved->document->getUuid();
    // An import that was never saved brings up the unsaved-changes prompt; Drop lets the close go
    // on without saving.
    app.unsavedAnswers.push_back(TestApplication::UnsavedAnswer::Drop);
    app.runAfterDocClosed({});
    app.pumpUntil([&] { return !app.hasDocument(); });
    EXPECT_FALSE(hasValues(first));

    auto saved = importSong();
    ASSERT_TRUE(saved);
    const std::string second = saved->document->getUuid();
    // The Drop answer is used up by now. Saving must therefore be enough to close without a
    // prompt.
    ASSERT_TRUE(saveDocument(*saved->document, app.context->config, app.folder / "kept.svd"));
    app.runAfterDocClosed({});
    app.pumpUntil([&] { return !app.hasDocument(); });
    EXPECT_TRUE(hasValues(second));
}

// Counts the notifications of a controller from any thread.
struct CountingListener : UIControllerListener {
    void onControllerChange(const std::shared_ptr<UIController>&) override { ++count; }
    std::atomic<int> count{0};
};

TEST_F(DocumentLifeCycle, AFourTrackSongNotifiesTheChangeControllerSixTimes) {
    auto document = testing::makeDocument({2000, 2000}, 0, 4);
    document->prepareForSharing();
    // Adding the document before the set-up gives the listener a wrapper to join before the first
    // notification. The list compares document objects, so the set-up finds this same wrapper
    // again.
    auto wrapper = app.documents.findOrAdd(document);
    auto listener = std::make_shared<CountingListener>();
    wrapper->docChange->addListener(listener);
    app.setupDocument(document);
    // Waits for at least six so that it ends at once; the exact number is checked after the pause.
    ASSERT_TRUE(app.pumpUntil([&] { return listener->count >= 6; }));
    // Nothing more arrives later.
    for (int i = 0; i < 20; ++i) {
        // Twenty rounds with 10 ms of sleep leave at least 200 ms for a seventh notification to
        // arrive.
        app.pumpOnce();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(listener->count, 6);
}

TEST_F(DocumentLifeCycle, AStoredViewOtherThanAScreenShowsThe25dViewWithAWarning) {
    auto document = testing::makeDocument({2000}, 0, 1);
    document->prepareForSharing();
    // Stored before the set-up, which reads the value to choose the view.
    app.context->config.setDocumentString(document->getUuid(), "view", "Exit");
    app.setupDocument(document);
    ASSERT_TRUE(app.pumpUntil([&] { return app.hasDocument(); }));
    EXPECT_EQ(app.currentView, app.getDocument()->views[DocumentWrapper::kMarqo25dView]);
    EXPECT_EQ(capture.countWithPrefix("Strumvane W: "), 1u);
    // The stored name is only matched against the screens and never run as a command, so "Exit"
    // must not quit the application.
    EXPECT_EQ(app.quits, 0);
}

TEST_F(DocumentLifeCycle, AStoredScreenNameShowsThatView) {
    auto document = testing::makeDocument({2000}, 0, 1);
    document->prepareForSharing();
    // The 2.5D view is the fallback, so the test stores a different screen to prove that the value
    // was read.
    app.context->config.setDocumentString(document->getUuid(), "view", "Marqo3d");
    app.setupDocument(document);
    ASSERT_TRUE(app.pumpUntil([&] { return app.hasDocument(); }));
    EXPECT_EQ(app.currentView, app.getDocument()->views[DocumentWrapper::kMarqo3dView]);
}

// The stored value is pasted into the configuration as it is, so it must be valid JSON: a string
// case carries its own quotes.
struct TrackCase {
    const char* what;
    std::string stored;  // JSON of the stored "selected-track"
    int tracks;
    // Index from 0: with 3 tracks it lies between 0 and 2, and without tracks it is 0.
    int expected;
};

class SelectedTrackOnSetUp : public ::testing::TestWithParam<TrackCase> {};

TEST_P(SelectedTrackOnSetUp, IsClampedToTheTracks) {
    const TrackCase& c = GetParam();
    // Fixed, because the configuration has to name the document before the document is made.
    const std::string uuid = "12345678-1234-4234-8234-123456789abc";
    // For the stored value 7 the text becomes {"documents": {"<uuid>": {"selected-track": 7}}}.
    TestApplication app{TestApplication::Options{
        .userConfig = R"({"documents": {")" + uuid + R"(": {"selected-track": )" + c.stored + "}}}"}};
    auto document = testing::makeDocument({2000}, 0, c.tracks);
    // Replaces the generated uuid so that the set-up finds the configured entry.
    document->uuid = uuid;
    document->prepareForSharing();
    app.setupDocument(document);
    ASSERT_TRUE(app.pumpUntil([&] { return app.hasDocument(); }));
    EXPECT_EQ(app.getDocument()->selectedTrack->trackIndex, c.expected);
}

// With 3 tracks the last index is 2, so 7 becomes 2 and -1 becomes 0. 1.7 loses its fraction and
// gives 1. 1e300 does not fit an int, so it has to be limited before it is converted. The string
// "2" is not a number and counts as no value, which gives 0.
INSTANTIATE_TEST_SUITE_P(Stored, SelectedTrackOnSetUp,
                         ::testing::Values(TrackCase{"PastTheLast", "7", 3, 2},
                                           TrackCase{"Negative", "-1", 3, 0}, TrackCase{"Inside", "1", 3, 1},
                                           TrackCase{"Double", "1.7", 3, 1}, TrackCase{"Huge", "1e300", 3, 2},
                                           TrackCase{"AString", "\"2\"", 3, 0},
                                           // Without tracks the track stays 0, not -1.
                                           TrackCase{"NoTracks", "5", 0, 0}),
                         [](const ::testing::TestParamInfo<TrackCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the case names hold no blanks.
                             return std::string(info.param.what);
                         });

}  // namespace
}  // namespace marqo
