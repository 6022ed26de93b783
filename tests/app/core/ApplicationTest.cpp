/*
 * Drives a whole TestApplication through its public calls and checks the effect on its
 * configuration, open documents, speed, texts and library view. Probes record which commands ran,
 * and the command listener counts notifications. Work that ends on another thread or in a queued
 * task is awaited by pumping the application's queue or by polling. Where the state after the
 * application's end matters, the application lives in an inner block, and the test keeps a path or
 * shared pointers from it.
 */
#include "app/core/Application.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "app/context/GlobalApplication.h"
#include "app/context/NoDocumentException.h"
#include "audio/AudioMixerWin.h"
#include "audio/PlaybackPosController.h"
#include "audio/PlaybackSpeedController.h"
#include "document/model/Document.h"
#include "library/LibraryDatabase.h"
#include "library/LibraryDatabaseEntry.h"
#include "library/LibraryView.h"
#include "tests/library/LibraryTestSupport.h"
#include "tests/support/CaseName.h"
#include "tests/support/LogCapture.h"
#include "tests/support/app/TestApplication.h"

namespace marqo {
namespace {

namespace fs = std::filesystem;
using testing::TestApplication;

// Sets the limits to 50 and 200 percent, so the expected speeds in the table do not depend on the
// shipped range.
const char* const kSpeedRange = R"({"pcmPlayback": {"timeScale": {"min": 50, "max": 200}}})";

// A file that cannot be opened gives an empty string, so a missing file fails the caller's text
// search.
std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Application, IsTheGlobalApplicationWhileItLivesAndStartsWithoutDocumentAtNormalSpeed) {
    testing::LogCapture capture;
    {
        TestApplication app;
        EXPECT_EQ(globalApplication(), &app);
        EXPECT_EQ(globalApplicationBase(), &app);
        EXPECT_FALSE(app.hasDocument());
        EXPECT_THROW(app.getDocument(), NoDocumentException);
        ASSERT_TRUE(app.mixer);
        ASSERT_TRUE(app.speedController);
        EXPECT_EQ(app.speedController->speedPercent, 100);
        // The library screen is made on first demand and kept.
        const auto library = app.getLibraryView();
        ASSERT_TRUE(library);
        EXPECT_EQ(app.getLibraryView(), library);
    }
    // The destructor has run at the end of the block and both pointers are reset, so later code
    // finds null and not the address of a dead object.
    EXPECT_EQ(globalApplication(), nullptr);
    EXPECT_EQ(globalApplicationBase(), nullptr);
}

TEST(Application, TheCurrentDocumentIsTheLastOneAdded) {
    TestApplication app;
    auto first = Document::create();
    auto second = Document::create();
    app.documents.findOrAdd(first);
    app.documents.findOrAdd(second);
    EXPECT_TRUE(app.hasDocument());
    EXPECT_EQ(app.getDocument()->document, second);
}

// One row of the speed table: the speed before, the call to make and the speed after. A step of 0
// selects setSpeed here, so changeSpeed with a step of 0 needs its own test below.
struct SpeedCase {
    const char* what;
    int start;
    int delta;  // setSpeed when step is 0 and delta is the target
    int step;
    int expected;
};

class ApplicationSpeed : public ::testing::TestWithParam<SpeedCase> {
  protected:
    // Declared before the application, so it is built first and destroyed last and is there for
    // the application's whole life.
    testing::LogCapture capture;
    TestApplication app{TestApplication::Options{.userConfig = kSpeedRange, .keepFolder = false}};
};

TEST_P(ApplicationSpeed, ChangesWithinTheConfiguredRangeAndAlwaysNotifies) {
    const SpeedCase& c = GetParam();
    // The start speed is written straight to the field, before the listener is set, so the one
    // notification counted below comes from the call under test.
    app.speedController->speedPercent = c.start;
    int notified = 0;
    app.context->commands->setListener([&] { ++notified; });
    if (c.step == 0) {
        app.setSpeed(c.delta);
    } else {
        app.changeSpeed(c.delta, c.step);
    }
    EXPECT_EQ(app.speedController->speedPercent, c.expected);
    // One notification is due even when the speed stays as it was, as in "set unchanged" or "down
    // past the minimum".
    EXPECT_EQ(notified, 1);
}

// changeSpeed lands on multiples of the step instead of just adding the delta: 95 up by 10 gives
// 100 and not 105, and 95 down by 10 gives 90 and not 85. From 100, already a multiple, it moves
// the full step to 110 or 90. The range still holds, so 50 down by 10 stays at 50. In the last row
// 100 + 2147483647 does not fit in an int, yet the result must be the maximum and not a wrapped
// negative number.
INSTANTIATE_TEST_SUITE_P(
    Table, ApplicationSpeed,
    ::testing::Values(SpeedCase{"set above the maximum", 100, 300, 0, 200},
                      SpeedCase{"set below the minimum", 100, 10, 0, 50},
                      SpeedCase{"set unchanged", 100, 100, 0, 100},
                      SpeedCase{"up from off the grid", 95, 10, 10, 100},
                      SpeedCase{"down from off the grid", 95, -10, 10, 90},
                      SpeedCase{"up from 93", 93, 10, 10, 100}, SpeedCase{"up on the grid", 100, 10, 10, 110},
                      SpeedCase{"down on the grid", 100, -10, 10, 90},
                      SpeedCase{"up past the maximum", 195, 10, 10, 200},
                      SpeedCase{"down past the minimum", 50, -10, 10, 50},
                      SpeedCase{"a delta at the int limit", 100, 2147483647, 2147483647, 200}),
    testing::caseName<SpeedCase>);

// A plain TEST_F on the parameterised fixture has no parameter, so GetParam must not be called
// here.
TEST_F(ApplicationSpeed, AStepOfZeroKeepsTheSpeedAndLogsTheUsage) {
    app.speedController->speedPercent = 95;
    app.changeSpeed(10, 0);
    app.changeSpeed(0, 0);
    EXPECT_EQ(app.speedController->speedPercent, 95);
    // Both calls log the line, even the one whose delta is 0 too. It is compared in full, so a
    // change to the logged text has to be made here as well.
    EXPECT_EQ(capture.withPrefix("Strumvane E: "),
              std::vector<std::string>(
                  2, "Strumvane E: Invalid speed params, expedted: Speed [Up|Down] value | Speed value"));
}

class ApplicationRunUp : public ::testing::Test {
  protected:
    testing::LogCapture capture;
    TestApplication app;
    // Refers into `app`, so it has to stay declared after it: members are initialised in the order
    // of their declaration.
    Config& config = app.context->config;
};

TEST_F(ApplicationRunUp, ShippedDefaultsAreOffAndTwoSeconds) {
    EXPECT_FALSE(app.isRunUpEnabled());
    // The getter joins switch and time: while run-up is off it gives 0, although 2000 is stored.
    EXPECT_EQ(app.getRunUpTimeMs(), 0);
    EXPECT_EQ(config.getInt("playback/RunUpTimeMs", -1), 2000);
}

TEST_F(ApplicationRunUp, TheTimeIsZeroWhenOffWhateverTheConfigurationSays) {
    config.setInt("playback/RunUpTimeMs", 1500);
    EXPECT_EQ(app.getRunUpTimeMs(), 0);
    auto wrapper = app.documents.findOrAdd(Document::create());
    // A time of the document's own does not turn run-up on either; the switch is still off, so 700
    // is ignored just as 1500 was.
    config.setDocumentInt(wrapper->document->uuid, "RunUpTimeMs", 700);
    EXPECT_EQ(app.getRunUpTimeMs(), 0);
}

TEST_F(ApplicationRunUp, WithoutADocumentTheGlobalSwitchAndTimeCount) {
    config.setBool("playback/RunUpEnabled", true);
    config.setInt("playback/RunUpTimeMs", 1500);
    EXPECT_TRUE(app.isRunUpEnabled());
    EXPECT_EQ(app.getRunUpTimeMs(), 1500);
}

TEST_F(ApplicationRunUp, ADocumentUsesItsOwnValuesAndTheGlobalOnesWhereItHasNone) {
    config.setBool("playback/RunUpEnabled", true);
    auto wrapper = app.documents.findOrAdd(Document::create());
    // The new document has no switch or time of its own yet, so both answers come from the global
    // values.
    EXPECT_TRUE(app.isRunUpEnabled());
    EXPECT_EQ(app.getRunUpTimeMs(), 2000);
    config.setDocumentInt(wrapper->document->uuid, "RunUpTimeMs", 700);
    EXPECT_EQ(app.getRunUpTimeMs(), 700);
    // The document's switch wins over the global one, which is still on. The time drops from 700
    // to 0 although the 700 stays stored.
    wrapper->setRunUpEnabled(config, false);
    EXPECT_FALSE(app.isRunUpEnabled());
    EXPECT_EQ(app.getRunUpTimeMs(), 0);
}

TEST_F(ApplicationRunUp, AGlobalTimeOfTheWrongKindReadsAsZero) {
    config.setBool("playback/RunUpEnabled", true);
    // Values are not converted: the string "2000" is not parsed and the bool below is not read as
    // 1. Both give 0 and not the shipped 2000, and the next int counts again.
    config.setString("playback/RunUpTimeMs", "2000");
    EXPECT_EQ(app.getRunUpTimeMs(), 0);
    config.setBool("playback/RunUpTimeMs", true);
    EXPECT_EQ(app.getRunUpTimeMs(), 0);
    config.setInt("playback/RunUpTimeMs", 1200);
    EXPECT_EQ(app.getRunUpTimeMs(), 1200);
}

TEST(ApplicationConfigSave, QuickChangesAreWrittenTogetherShortlyAfterNotAtOnce) {
    testing::LogCapture capture;
    TestApplication app;
    Config& config = app.context->config;
    config.setInt("test/a", 1);
    config.setInt("test/b", 2);
    config.setInt("test/c", 3);
    // The three changes have only marked the configuration as dirty; the file appears with the
    // delayed write.
    EXPECT_FALSE(fs::exists(app.userConfigPath));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // Nothing is pumped here, so the write has to come from another thread. The loop ends as soon
    // as it is done, and after 2 seconds at the latest, so a write that never comes fails the next
    // check instead of hanging the test.
    while (config.isDirty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(config.isDirty());
    const std::string text = readFile(app.userConfigPath);
    for (const char* expected : {"\"a\": 1", "\"b\": 2", "\"c\": 3"})
        EXPECT_NE(text.find(expected), std::string::npos) << text;
}

TEST(ApplicationConfigSave, TheDestructorWritesAStillDirtyUserFile) {
    testing::LogCapture capture;
    fs::path file;
    {
        TestApplication::Options options;
        // The file is read after the destructor has written it, so the folder must outlive the
        // application. The test removes it itself at the end.
        options.keepFolder = true;
        TestApplication app(options);
        file = app.userConfigPath;
        app.context->config.setString("language", "de");
    }
    EXPECT_NE(readFile(file).find("\"language\": \"de\""), std::string::npos);
    fs::remove_all(file.parent_path());
}

TEST(ApplicationLanguage, TheConfiguredLanguageWinsOverTheSystemOne) {
    testing::LogCapture capture;
    {
        TestApplication app;
        app.systemLanguage = "de_de";
        app.initLanguage();
        EXPECT_EQ(app.context->texts.getLanguage(), "de_de");
    }
    {
        TestApplication app{
            TestApplication::Options{.userConfig = R"({"language": "fr"})", .keepFolder = false}};
        app.systemLanguage = "de_de";
        app.initLanguage();
        EXPECT_EQ(app.context->texts.getLanguage(), "fr");
    }
}

// A locale that names no language (LANG=C.UTF-8 reads "c") leaves the default language in use,
// and the Language menu's item for it is the checked one.
TEST(ApplicationLanguage, ASystemLanguageThatNamesNoLanguageSelectsTheDefault) {
    for (const char* system : {"c", "C", "posix", "POSIX", ""}) {
        TestApplication app;
        app.systemLanguage = system;
        app.initLanguage();
        EXPECT_EQ(app.context->texts.getLanguage(), "en") << system;
        // Stays empty if queryState never calls back, so an unknown command fails the assertion
        // instead of passing for an unchecked item.
        std::optional<CommandState> english;
        app.context->commands->queryState("Language en", [&](CommandState state) { english = state; });
        ASSERT_TRUE(english) << system;
        EXPECT_TRUE(english->checked) << system;
        EXPECT_EQ(app.context->texts.getText(L"menu_language"), L"L&anguage") << system;
    }
}

TEST(ApplicationLanguage, AChangeDropsTheLibraryViewAndShowsTheLibrary) {
    TestApplication app;
    // A weak pointer, so the test does not keep the old view alive itself. It is checked before
    // the last getLibraryView call, which makes a new view.
    const std::weak_ptr<LibraryView> before = app.getLibraryView();
    app.addProbe("Library");
    app.onLanguageChange();
    EXPECT_EQ(app.probeLines(), std::vector<std::string>{"Library"});
    EXPECT_TRUE(before.expired());
    EXPECT_NE(app.getLibraryView(), nullptr);
}

TEST(ApplicationLibrary, SetLibraryFolderStoresTheFolderAsText) {
    TestApplication app;
    app.libraryFolders.push_back(fs::path(u8"/music/Bänder"));
    app.chooseLibraryFolder();
    // The "ä" is compared as its two UTF-8 bytes, C3 A4, so the path must be stored as UTF-8 on
    // every platform.
    EXPECT_EQ(app.context->config.getText("LibraryFolder", ""), "/music/B\xc3\xa4nder");
}

KeyCombo letterKey(int code) {
    KeyCombo key;
    key.key = code;
    return key;
}

// Whether the library's database lists a document of that uuid.
bool listsUuid(LibraryView& library, const std::string& uuid) {
    bool found = false;
    library.getDatabase()->forEachEntry([&](const std::shared_ptr<LibraryDatabaseEntry>& entry) {
        if (entry->getUuid() == uuid) found = true;
    });
    return found;
}

TEST(ApplicationLibrary, ANewFolderIsListedAtOnceByTheLibraryOnShow) {
    testing::TempDir music;
    librarytest::SvdWriter writer;
    const std::string uuid = writer.write(music.path() / "song.svd", "Song", "Band");
    TestApplication app;
    const std::shared_ptr<LibraryView> library = app.getLibraryView();
    app.setCurrentView(library);
    // Taken before the folder changes, so a higher number at the end shows that the database
    // itself was updated.
    const int before = library->getDatabase()->getVersion();
    ASSERT_TRUE(library->onKey(letterKey('S')));
    ASSERT_EQ(library->getSearchText(), L"S");

    app.libraryFolders.push_back(music.path());
    app.chooseLibraryFolder();
    // Activated again: the search is cleared and the new folder read, without leaving the screen.
    EXPECT_EQ(library->getSearchText(), L"");
    // The entry may be listed only after queued work has run, so the queue is pumped until the
    // uuid turns up.
    EXPECT_TRUE(app.pumpUntil([&] { return listsUuid(*library, uuid); }));
    EXPECT_GT(library->getDatabase()->getVersion(), before);
}

TEST(ApplicationLibrary, ANewFolderLeavesALibraryThatIsNotOnShowAlone) {
    testing::TempDir music;
    TestApplication app;
    const std::shared_ptr<LibraryView> library = app.getLibraryView();
    // The library view exists but is not the current one, which is the case under test.
    app.setCurrentView(nullptr);
    ASSERT_TRUE(library->onKey(letterKey('S')));
    app.libraryFolders.push_back(music.path());
    app.chooseLibraryFolder();
    // The search text shows whether the view was activated: in the test above activation clears
    // it, so an "S" that is still there means this view was left alone.
    EXPECT_EQ(library->getSearchText(), L"S");
}

// A document open, "PlayPause" probed and the listener counted.
class ApplicationPlaybackFinishThread : public ::testing::Test {
  protected:
    ApplicationPlaybackFinishThread() {
        app.addProbe("PlayPause");
        app.context->commands->setListener([this] { ++notified; });
    }

    // Finishes playback through the real mixer on the null device: an end position at the
    // start finishes at once, on the mixer's own thread.
    void finishPlayback() {
        app.mixer->setPositionController(wrapper->playbackPos);
        app.mixer->setEndPosition(0);
        app.mixer->play(0);
        // Returns after the mixer's thread has come to the finish, so a test can check the mixer's
        // state at once. What the finish starts on the UI thread still needs pumping.
        std::dynamic_pointer_cast<AudioMixerWin>(app.mixer)->waitForRefills();
    }

    testing::LogCapture capture;
    TestApplication app;
    std::atomic<int> notified{0};
    std::shared_ptr<DocumentWrapper> wrapper = app.documents.findOrAdd(Document::create());
};

TEST_F(ApplicationPlaybackFinishThread, WithRepeatOnPlaysAgainOnTheUiThread) {
    // The enabled stop marker is what turns repeat on; the next test leaves it alone and gets no
    // second "PlayPause".
    wrapper->stopMarker->enabled = true;
    finishPlayback();
    EXPECT_TRUE(app.probeLines().empty());  // not on the mixer's thread
    EXPECT_EQ(app.mixer->state, AudioMixer::Finished);
    app.pumpUntil([&] { return !app.probeLines().empty(); });
    EXPECT_EQ(app.probeLines(), std::vector<std::string>{"PlayPause"});
    EXPECT_EQ(notified, 2);  // the finish, then the "PlayPause" line
    EXPECT_EQ(app.wakeUps(), 0);
}

TEST_F(ApplicationPlaybackFinishThread, WithRepeatOffOnlyTheListenerRuns) {
    finishPlayback();
    app.pumpUntil([&] { return notified == 1; });
    // One more round after the notification gives a "PlayPause" queued by mistake the chance to
    // run, so that the empty probe below proves something.
    app.pumpOnce();
    EXPECT_TRUE(app.probeLines().empty());
    EXPECT_EQ(notified, 1);
}

TEST_F(ApplicationPlaybackFinishThread, WithoutADocumentOnlyTheListenerRuns) {
    app.documents.remove(wrapper->document);
    app.pumpOnce();  // the test thread owns queue 0: the finish task runs at once
    app.onPlaybackFinish();
    EXPECT_EQ(notified, 1);
    EXPECT_TRUE(app.probeLines().empty());
}

class ApplicationClose : public ::testing::Test {
  protected:
    ApplicationClose() {
        app.addProbe("Library");
        app.pumpOnce();  // the test thread is the UI thread
        wrapper = app.documents.findOrAdd(document);
        // A value stored under the document's uuid. Whether it is still there after the close
        // shows if the document was forgotten.
        config.setDocumentString(document->uuid, "view", "Overview");
    }

    testing::LogCapture capture;
    TestApplication app;
    Config& config = app.context->config;
    std::shared_ptr<Document> document = Document::create();
    std::shared_ptr<DocumentWrapper> wrapper;
    int thenRuns = 0;
};

TEST_F(ApplicationClose, ANeverSavedDocumentIsClosedAndForgotten) {
    app.runAfterDocClosed([&] { ++thenRuns; });
    EXPECT_EQ(thenRuns, 1);
    EXPECT_FALSE(app.hasDocument());
    // Null means that no value is stored any more. The document has no path, and its values go
    // with it when it is closed.
    EXPECT_TRUE(config.getDocumentValue(document->uuid, "view").type() == nimbjson::Type::Null);
    EXPECT_EQ(app.probeLines(), std::vector<std::string>{"Library"});
    EXPECT_EQ(app.unsavedPrompts, 0);
}

TEST_F(ApplicationClose, ASavedDocumentKeepsItsValues) {
    // Setting the path is enough to make the document count as saved; no file is written.
    document->path = app.folder / "song.svd";
    // The continuation may be empty: the close must then finish without calling it.
    app.runAfterDocClosed({});
    EXPECT_FALSE(app.hasDocument());
    EXPECT_EQ(config.getDocumentValue(document->uuid, "view").asString(), "Overview");
}

TEST_F(ApplicationClose, AModifiedDocumentAsksAndCancellingKeepsEverything) {
    // A new document with its version raised to 1 counts as modified, without any real edit.
    document->version = 1;
    // The answers are used up in order, one for each prompt: the first close is cancelled, and the
    // second drops the changes and goes through.
    app.unsavedAnswers = {TestApplication::UnsavedAnswer::Cancel, TestApplication::UnsavedAnswer::Drop};
    app.runAfterDocClosed([&] { ++thenRuns; });
    EXPECT_EQ(thenRuns, 0);
    EXPECT_TRUE(app.hasDocument());
    EXPECT_TRUE(app.probeLines().empty());
    app.runAfterDocClosed([&] { ++thenRuns; });
    EXPECT_EQ(thenRuns, 1);
    EXPECT_FALSE(app.hasDocument());
    EXPECT_EQ(app.unsavedPrompts, 2);
}

TEST_F(ApplicationClose, WithoutADocumentOnlyTheContinuationRuns) {
    app.documents.remove(document);
    app.runAfterDocClosed([&] { ++thenRuns; });
    EXPECT_EQ(thenRuns, 1);
    EXPECT_TRUE(app.probeLines().empty());
}

TEST(ApplicationShutDownThread, DestructionWhileATaskHoldsTheGuardWaitsAndLaterTasksDropTheirResults) {
    testing::LogCapture capture;
    std::atomic<bool> inside{false};
    std::atomic<bool> sawWholeApplication{false};
    std::atomic<int> lateRuns{0};
    // Context and guard are shared, so both outlive the application: the scheduler can still take
    // a task afterwards, and that task can still ask the guard.
    std::shared_ptr<AppContext> context;
    std::shared_ptr<ApplicationGuard> guard;
    {
        TestApplication app;
        context = app.context;
        guard = app.guard;
        context->scheduler.post(
            [guard, &inside, &sawWholeApplication] {
                guard->run([&](Application& application) {
                    inside = true;
                    // Holds the guard while the test thread, released by `inside`, goes into the
                    // destructor. The guard has to be closed before any part of the application is
                    // torn down: the base class destructor would be too late, since the derived
                    // part would be gone by then.
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    // The application is still whole: its platform half answers.
                    sawWholeApplication =
                        application.getSystemLanguage() == "en_us" && !application.isFullScreen();
                });
            },
            1);
        while (!inside) std::this_thread::yield();
    }
    EXPECT_TRUE(sawWholeApplication);
    EXPECT_TRUE(guard->isClosed());
    std::atomic<bool> lateDone{false};
    context->scheduler.post(
        [guard, &lateRuns, &lateDone] {
            guard->run([&](Application&) { ++lateRuns; });
            // Set outside the guarded work, so the wait below ends whether that work ran or was
            // dropped.
            lateDone = true;
        },
        1);
    while (!lateDone) std::this_thread::yield();
    EXPECT_EQ(lateRuns, 0);
}

}  // namespace
}  // namespace marqo
