// The application dialog commands on the test application: the update check's version
// comparison, flag and skip logic with its dialog handed to the UI queue, the web page, exit with
// its prompt, and the dialogs the platform shows.
#include "app/commands/DialogCommands.h"

#include <gtest/gtest.h>

#include <thread>

#include "app/core/DocumentWrapper.h"
#include "audio/AudioMixer.h"
#include "document/model/Document.h"
#include "foundation/base/ProductStrings.h"
#include "tests/document/model/ModelBuilders.h"
#include "tests/support/LogCapture.h"
#include "tests/support/app/TestApplication.h"

namespace marqo {
namespace {

using testing::LogCapture;
using testing::TestApplication;

TEST(DialogCommands, VersionsCompareAsBytesAgainstOurs) {
    ASSERT_EQ(getVersionString(), "5.0 Linux x64");
    struct Row {
        const char* version;
        bool newer;
    };
    // A full stop sorts after the blank; the digit 1 before 5.
    for (const Row& row :
         {Row{"5.1", true}, Row{"5.0.1", true}, Row{"5.0", false}, Row{"5.0 Linux x64", false},
          Row{"10.0", false}, Row{"", false}, Row{"5.0 Linux x64a", true}, Row{"\xff", true}})
        EXPECT_EQ(CmdCheckUpdate::isNewerVersion(row.version, getVersionString()), row.newer) << row.version;
}

// An update check that answers on a thread of its own, as the worker of the real one does.
class UpdateCheckThread : public ::testing::Test {
  protected:
    void SetUp() override {
        app.startUpdateCheck = [this](bool flag, Application::UpdateCheckResult result) {
            flags.push_back(flag);
            std::thread worker([&] { result(flag, answer, "https://example.org/get"); });
            worker.join();
        };
    }
    // Runs `line` with the server answering `version`; the dialogs shown after the UI queue ran.
    std::vector<TestApplication::Dialog> check(const std::string& line, const std::string& version) {
        answer = version;
        app.dialogs.clear();
        const int wakeUps = app.wakeUps();
        app.executeCommand(line);
        // Handed to queue 0 without a wake-up: nothing shows before the pump.
        EXPECT_TRUE(app.dialogs.empty()) << line;
        app.pumpOnce();
        EXPECT_EQ(app.wakeUps(), wakeUps) << line;
        return app.dialogs;
    }

    TestApplication app;
    std::string answer;
    std::vector<bool> flags;
};

TEST_F(UpdateCheckThread, ASilentCheckShowsOnlyANewerVersionThatIsNotSkipped) {
    EXPECT_TRUE(check("CheckUpdate", "5.0 Linux x64").empty());
    EXPECT_TRUE(check("CheckUpdate ", "4.9").empty());
    const auto found = check("CheckUpdate", "5.1");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "Upgrade");
    EXPECT_EQ(found[0].arguments, (std::vector<std::string>{"found", "5.1", "https://example.org/get"}));

    app.context->config.setString("skipUpgradeVersion", "5.1");
    EXPECT_TRUE(check("CheckUpdate", "5.1").empty());
    // Another newer version than the skipped one shows.
    EXPECT_EQ(check("CheckUpdate", "5.2").size(), 1u);
    EXPECT_EQ(flags, (std::vector<bool>{false, false, false, false, false}));
}

TEST_F(UpdateCheckThread, AnExplicitCheckAlwaysShowsTheAnswerAndTheWordMayStandAnywhere) {
    app.context->config.setString("skipUpgradeVersion", "5.1");
    const auto skipped = check("CheckUpdate showNoUpdateDlg", "5.1");
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0].arguments.at(0), "found");
    const auto none = check("CheckUpdate showNoUpdateDlg", "5.0");
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].arguments.at(0), "not found");
    EXPECT_EQ(check("CheckUpdate other showNoUpdateDlg", "5.0").size(), 1u);
    // Case counts: in capitals the check is silent.
    EXPECT_TRUE(check("CheckUpdate SHOWNOUPDATEDLG", "5.0").empty());
    EXPECT_EQ(flags, (std::vector<bool>{true, true, true, false}));
}

TEST_F(UpdateCheckThread, AnAnswerAfterTheApplicationClosedShowsNothing) {
    Application::UpdateCheckResult kept;
    app.startUpdateCheck = [&](bool, Application::UpdateCheckResult result) { kept = std::move(result); };
    app.executeCommand("CheckUpdate showNoUpdateDlg");
    ASSERT_TRUE(kept);
    app.guard->close();
    std::thread([&] { kept(true, "9.9", "https://example.org/get"); }).join();
    app.pumpOnce();
    EXPECT_TRUE(app.dialogs.empty());
}

TEST(DialogCommands, WithoutAnUpdateCheckTheCommandLogsAWarning) {
    TestApplication app;
    LogCapture log;
    app.executeCommand("CheckUpdate showNoUpdateDlg");
    EXPECT_EQ(log.countWithPrefix("Strumvane W: "), 1u);
    EXPECT_TRUE(app.dialogs.empty());
}

TEST(DialogCommands, OpenInBrowserOpensTheWordAsTypedAndTheHomePageAlone) {
    TestApplication app;
    app.executeCommand("OpenInBrowser https://example.org/a?b=c other");
    EXPECT_EQ(app.urls, std::vector<std::string>{"https://example.org/a?b=c"});
    LogCapture log;
    app.executeCommand("OpenInBrowser");
    if (kHomePageUrl.empty()) {
        // No public page yet: a line, nothing opened.
        EXPECT_EQ(app.urls.size(), 1u);
        EXPECT_EQ(log.countWithPrefix("Strumvane W: "), 1u);
    } else {
        EXPECT_EQ(app.urls.back(), kHomePageUrl);
    }
}

TEST(DialogCommands, AboutAndFFmpegSettingsShowTheirDialogs) {
    TestApplication app;
    app.executeCommand("About");
    app.executeCommand("FFmpegSettings");
    ASSERT_EQ(app.dialogs.size(), 2u);
    EXPECT_EQ(app.dialogs[0].name, "About");
    EXPECT_EQ(app.dialogs[1].name, "FFmpegSettings");
}

TEST(DialogCommands, ExitStopsPlaybackPromptsForAModifiedDocumentAndQuitsUnlessCancelled) {
    TestApplication app;
    app.addProbe("Library");
    auto document = testing::makeDocument({1000, 1000});
    document->prepareForSharing();
    auto wrapper = app.documents.findOrAdd(document);
    ++document->version;
    app.executeCommand("PlayPause");
    ASSERT_EQ(app.mixer->state.load(), AudioMixer::Playing);

    app.unsavedAnswers = {TestApplication::UnsavedAnswer::Cancel};
    app.executeCommand("Exit");
    EXPECT_EQ(app.unsavedPrompts, 1);
    EXPECT_EQ(app.quits, 0);
    EXPECT_TRUE(app.hasDocument());
    EXPECT_EQ(app.mixer->state.load(), AudioMixer::Stopped);

    app.unsavedAnswers = {TestApplication::UnsavedAnswer::Drop};
    app.executeCommand("Exit Quit");
    ASSERT_TRUE(app.pumpUntil([&] { return app.quits == 1; }));
    EXPECT_FALSE(app.hasDocument());
}

TEST(DialogCommands, ExitWithoutADocumentQuitsAtOnce) {
    TestApplication app;
    app.executeCommand("Exit");
    EXPECT_EQ(app.quits, 1);
    EXPECT_EQ(app.unsavedPrompts, 0);
}

}  // namespace
}  // namespace marqo
