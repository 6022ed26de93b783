/*
 * Shows the upgrade dialog with the outcome of an update check and tests what each way out leaves
 * behind. Skip stores the offered version under "skipUpgradeVersion", the upgrade button opens the
 * page and then requests Exit, and cancel and the close box do neither. Opened pages are read from
 * app->urls, and Exit is followed through a probe or through the unsaved-changes prompt. Exit runs
 * from the UI queue, so the tests pump before they look for its effects.
 */
#include "shell/dialogs/UpgradeDlg.h"

#include "app/core/DocumentWrapper.h"
#include "document/model/Document.h"
#include "foundation/base/ProductStrings.h"
#include "foundation/base/TextConversion.h"
#include "tests/document/model/ModelBuilders.h"
#include "tests/shell/dialogs/DialogFixture.h"

namespace marqo::testing {
namespace {

class UpgradeDlgTest : public DialogFixture {};

TEST_F(UpgradeDlgTest, ButtonsAndMessageFollowFound) {
    for (bool found : {true, false}) {
        SCOPED_TRACE(found ? "found" : "not found");
        UpgradeDlg dlg(app->context);
        dlg.show(owner, found, "5.1", "https://example.org/get");
        pumpEvents();
        const nimbui::Dialog& shown = *dlg.getDialog();
        // With no update there is nothing to get or skip, so both buttons are hidden and cancel
        // remains as the way out.
        EXPECT_EQ(shown.getButton("upgrade-button")->isVisible(), found);
        EXPECT_EQ(shown.getButton("skip-button")->isVisible(), found);
        EXPECT_TRUE(shown.getButton("cancel-button")->isVisible());
        // Both messages are given the same two values in the same order, the offered version and
        // then getVersionString().
        const std::wstring expected =
            app->context->texts.getText(found ? L"d_update_found_message" : L"d_no_update_found_message",
                                        {L"5.1", wideFromUtf8(getVersionString())});
        EXPECT_EQ(textOf(shown, "message-text"), expected);
    }
}

TEST_F(UpgradeDlgTest, SkipStoresTheOfferedVersion) {
    UpgradeDlg dlg(app->context);
    dlg.show(owner, true, "5.1", "https://example.org/get");
    click(*dlg.getDialog(), "skip-button");
    EXPECT_FALSE(dlg.isShown());
    EXPECT_EQ(app->context->config.getString("skipUpgradeVersion", ""), "5.1");
    EXPECT_TRUE(app->urls.empty());
}

TEST_F(UpgradeDlgTest, GoToSiteOpensThePageThenRunsExitFromTheUiQueue) {
    app->addProbe("Exit");
    UpgradeDlg dlg(app->context);
    dlg.show(owner, true, "5.1", "https://example.org/get");
    click(*dlg.getDialog(), "upgrade-button");
    // The test has pumped nothing since the click, so closing and opening the page must happen
    // within the click itself.
    EXPECT_FALSE(dlg.isShown());
    ASSERT_EQ(app->urls.size(), 1u);
    EXPECT_EQ(app->urls[0], "https://example.org/get");
    EXPECT_TRUE(app->probeLines().empty()) << "Exit waits for the UI queue";
    EXPECT_TRUE(pumpAll([&] { return !app->probeLines().empty(); }));
    EXPECT_EQ(app->probeLines(), std::vector<std::string>{"Exit Quit"});
}

TEST_F(UpgradeDlgTest, GoToSiteWithAModifiedDocumentPromptsFirstAndCancelKeepsTheProgram) {
    auto document = makeDocument({1000, 1000});
    document->prepareForSharing();
    app->documents.findOrAdd(document);
    // Raising the version after the document was added makes it count as modified, which is what
    // brings up the prompt.
    ++document->version;
    // Set before the click, so the answer is ready when Exit raises the prompt.
    app->unsavedAnswers = {TestApplication::UnsavedAnswer::Cancel};
    UpgradeDlg dlg(app->context);
    dlg.show(owner, true, "5.1", "https://example.org/get");
    click(*dlg.getDialog(), "upgrade-button");
    EXPECT_TRUE(pumpAll([&] { return app->unsavedPrompts == 1; }));
    // Goes on pumping after the prompt, so a quit that ignored the Cancel answer would have time
    // to show.
    pumpAllFor(50);
    // The page is opened once, before the prompt, and Cancel does not take that back.
    EXPECT_EQ(app->urls, std::vector<std::string>{"https://example.org/get"});
    EXPECT_EQ(app->quits, 0);
    EXPECT_TRUE(app->hasDocument());
}

TEST_F(UpgradeDlgTest, CloseBoxAndCancelDoNothingElse) {
    app->addProbe("Exit");
    // Both rounds share one app, so the checks after the loop cover either way of closing.
    for (bool useCloseBox : {false, true}) {
        UpgradeDlg dlg(app->context);
        dlg.show(owner, true, "5.1", "https://example.org/get");
        if (useCloseBox) {
            closeBox(*dlg.getDialog());
        } else {
            click(*dlg.getDialog(), "cancel-button");
        }
        // Exit would arrive through the queue, so an empty probe list means something only after
        // pumping.
        pumpAllFor(50);
        EXPECT_FALSE(dlg.isShown());
    }
    EXPECT_TRUE(app->urls.empty());
    EXPECT_TRUE(app->probeLines().empty());
    EXPECT_EQ(app->context->config.getString("skipUpgradeVersion", ""), "");
}

}  // namespace
}  // namespace marqo::testing
