/*
 * Covers the prompt for unsaved work and how dialogs open, close and fail to open. show() takes a
 * save callback and a continue callback: the save button runs the first and goes on to the second
 * if it returned true, drop goes straight to the second, and cancel and the close box run neither.
 * The owner window is disabled while the prompt is up. PlainDialog puts other descriptions through
 * DialogBase, including ones that cannot be loaded.
 */
#include "shell/dialogs/UnsavedDlg.h"

#include <stdexcept>

#include "tests/shell/dialogs/DialogFixture.h"

namespace marqo::testing {
namespace {

class UnsavedDlgTest : public DialogFixture {};

// A dialog over any description, wiring nothing.
class PlainDialog : public DialogBase {
  public:
    PlainDialog(std::shared_ptr<AppContext> context, std::string path)
        : DialogBase(std::move(context)), path(std::move(path)) {}
    std::string definitionPath() const override { return path; }
    // Counts onCreate calls, so a test can check that one show() makes one dialog.
    int creations = 0;

  protected:
    void onCreate(nimbui::Dialog&) override { ++creations; }

  private:
    std::string path;
};

TEST_F(UnsavedDlgTest, ButtonsAndCloseBox) {
    struct Case {
        const char* name;
        const char* button;  // null: the close box
        // What the save callback returns; it has no effect in the cases where saveRuns is false.
        bool saveSucceeds;
        bool saveRuns;
        bool continues;
    };
    const Case cases[] = {
        {"save that succeeds", "save-button", true, true, true},
        {"save that fails", "save-button", false, true, false},
        {"drop", "drop-button", true, false, true},
        {"cancel", "cancel-button", true, false, false},
        {"close box", nullptr, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnsavedDlg dlg(app->context);
        int saves = 0, continuations = 0;
        bool windowGoneAtSave = false;
        dlg.show(
            owner,
            [&] {
                ++saves;
                // Sampled inside the callback because the window is gone after the click in any
                // case. It proves the order: the dialog closes and the owner is enabled first,
                // then the save runs.
                windowGoneAtSave = !dlg.isShown() && owner->isEnabled();
                return c.saveSucceeds;
            },
            [&] { ++continuations; });
        ASSERT_TRUE(dlg.isShown());
        EXPECT_FALSE(owner->isEnabled()) << "modal to its owner";
        if (c.button != nullptr) {
            click(*dlg.getDialog(), c.button);
        } else {
            closeBox(*dlg.getDialog());
        }
        // Lets anything still queued run, so that a callback called late or twice is counted
        // below.
        pumpEvents();
        EXPECT_FALSE(dlg.isShown());
        EXPECT_TRUE(owner->isEnabled());
        EXPECT_EQ(saves, c.saveRuns ? 1 : 0);
        if (c.saveRuns) {
            EXPECT_TRUE(windowGoneAtSave);
        }
        EXPECT_EQ(continuations, c.continues ? 1 : 0);
    }
}

TEST_F(UnsavedDlgTest, SecondPromptKeepsOnlyTheSecondPair) {
    UnsavedDlg dlg(app->context);
    int first = 0, second = 0;
    dlg.show(
        owner, [] { return true; }, [&] { ++first; });
    // Held so that the first dialog can still be examined after the second show() has replaced it.
    auto firstDialog = dlg.getDialog();
    dlg.show(
        owner, [] { return true; }, [&] { ++second; });
    EXPECT_NE(dlg.getDialog(), firstDialog);
    EXPECT_FALSE(firstDialog->window) << "the first window is gone";
    click(*dlg.getDialog(), "drop-button");
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(UnsavedDlgTest, TextsAreTranslatedAndEditsStayEmpty) {
    UnsavedDlg dlg(app->context);
    dlg.show(
        owner, [] { return true; }, [] {});
    const nimbui::Dialog& shown = *dlg.getDialog();
    EXPECT_EQ(shown.window->getTextW(), app->context->texts.getText(L"d_unsaved_title"));
    // Rules out a title that is merely the untranslated key.
    EXPECT_NE(shown.window->getTextW(), L"d_unsaved_title");
    EXPECT_EQ(textOf(shown, "cancel-button"), app->context->texts.getText(L"d_cancel"));
    EXPECT_EQ(textOf(shown, "message-text"), app->context->texts.getText(L"d_unsaved_message"));

    PlainDialog docInfo(app->context, "ui/DocInfo.json");
    docInfo.show(owner);
    // PlainDialog fills nothing in, so text in this edit could come only from the description or
    // its translation.
    EXPECT_EQ(textOf(*docInfo.getDialog(), "edit-title"), L"");
    EXPECT_EQ(docInfo.creations, 1);
}

TEST_F(UnsavedDlgTest, MissingDescriptionLeavesShowAndTheEarlierWindowIsClosed) {
    PlainDialog dlg(app->context, "ui/unsaved.json");
    dlg.show(owner);
    auto earlier = dlg.getDialog();
    ASSERT_TRUE(earlier->window);

    PlainDialog missing(app->context, "ui/no-such-dialog.json");
    // The exception passes through show() to the caller, and the object must be left as not shown.
    EXPECT_ANY_THROW(missing.show(owner));
    EXPECT_FALSE(missing.isShown());

    // The same object shown again from a description that fails: the old window goes first.
    struct Switching : PlainDialog {
        using PlainDialog::PlainDialog;
        // Ignores the path given to the constructor. The flag picks the description, so one object
        // can first open and then fail.
        std::string definitionPath() const override { return broken ? "ui/no-such.json" : "ui/unsaved.json"; }
        bool broken = false;
    } switching(app->context, "");
    switching.show(owner);
    auto old = switching.getDialog();
    switching.broken = true;
    EXPECT_ANY_THROW(switching.show(owner));
    // The failed second show() does not bring the old window back: the object ends up with no
    // window at all.
    EXPECT_FALSE(old->window);
    EXPECT_FALSE(switching.isShown());
}

TEST_F(UnsavedDlgTest, DestroyingTheObjectClosesItsWindow) {
    auto dlg = std::make_unique<UnsavedDlg>(app->context);
    dlg->show(
        owner, [] { return true; }, [] {});
    auto shown = dlg->getDialog();
    // Destroys the dialog while it is up, with no button pressed. The owner has to be enabled
    // again, or it would stay blocked by a window that no longer exists.
    dlg.reset();
    EXPECT_FALSE(shown->window);
    EXPECT_TRUE(owner->isEnabled());
}

}  // namespace
}  // namespace marqo::testing
