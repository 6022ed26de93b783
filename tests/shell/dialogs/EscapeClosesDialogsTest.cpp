// Escape closes every dialog as its close box (its cancel) does, whichever control has the
// focus: nothing is saved, dropped, edited or opened, and the owner is enabled again.
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

#include "audio/AudioConverter.h"
#include "document/model/DocInfo.h"
#include "shell/dialogs/AboutDlg.h"
#include "shell/dialogs/DocInfoDlg.h"
#include "shell/dialogs/FFmpegProgressDlg.h"
#include "shell/dialogs/FFmpegSettingsDlg.h"
#include "shell/dialogs/UnsavedDlg.h"
#include "shell/dialogs/UpgradeDlg.h"
#include "tests/shell/dialogs/DialogFixture.h"

namespace marqo::testing {
namespace {

// Gives the progress dialog a converter to hold; it starts no work and never calls its done
// callback, so Escape is the only thing that can end the dialog.
class IdleConverter final : public AudioConverter {
  public:
    bool convert(ApplicationBase*, const std::filesystem::path&, Done) override { return false; }
};

class EscapeClosesDialogsTest : public DialogFixture {};

// The first control of the dialog that can take the focus gets it.
void focusAControl(const nimbui::Dialog& dialog) {
    // Takes the first match in the order of the widgets container. If no control can take the
    // focus, it stays where it is.
    for (const auto& [id, widget] : dialog.widgets) {
        // The cast gives null for a widget that is not a control, and a control may have no native
        // part; both are passed over.
        auto control = std::dynamic_pointer_cast<nimbui::Control>(widget);
        if (!control || !control->native) continue;
        // The client is preferred because the handle may be just the frame around it, as with a
        // multi-line edit, whose handle is the scrolled window.
        GtkWidget* native =
            control->native->client() != nullptr ? control->native->client() : control->native->handle;
        if (gtk_widget_get_can_focus(native)) {
            gtk_widget_grab_focus(native);
            return;
        }
    }
}

TEST_F(EscapeClosesDialogsTest, EveryDialogClosesAsItsCloseBoxDoes) {
    // Each counter stands for a callback that Escape must not reach. They are checked once after
    // the loop, so a call from any of the dialogs counts.
    int edits = 0, saves = 0, continuations = 0;
    // Added before any dialog is shown, so whatever it records during the loop appears in the
    // probe lines, which must be empty at the end.
    app->addProbe("Exit");
    struct Case {
        const char* name;
        std::shared_ptr<DialogBase> dialog;
        std::function<void()> show;
    };
    // The dialogs are made here because the show functions below capture these pointers by
    // reference and the table holds each one as its base type.
    auto about = std::make_shared<AboutDlg>(app->context);
    auto docInfo = std::make_shared<DocInfoDlg>(app->context);
    auto settings = std::make_shared<FFmpegSettingsDlg>(app->context);
    auto progress = std::make_shared<FFmpegProgressDlg>(app->context);
    auto unsaved = std::make_shared<UnsavedDlg>(app->context);
    auto upgrade = std::make_shared<UpgradeDlg>(app->context);
    // The fallback "?" stands for a missing entry, so a path written where there was none changes
    // the result as well.
    const std::string pathBefore = app->context->config.getString("ffmpeg/path", "?");
    const Case cases[] = {
        {"about", about, [&] { about->show(owner); }},
        {"song information", docInfo,
         [&] {
             DocInfo info;
             info.title = "Title";
             docInfo->show(owner, info, [&](const DocInfo&) { ++edits; });
         }},
        {"ffmpeg settings", settings, [&] { settings->show(owner); }},
        {"ffmpeg progress", progress, [&] { progress->show(owner, std::make_shared<IdleConverter>()); }},
        {"unsaved changes", unsaved,
         [&] {
             unsaved->show(
                 owner,
                 [&] {
                     ++saves;
                     return true;
                 },
                 [&] { ++continuations; });
         }},
        {"upgrade", upgrade, [&] { upgrade->show(owner, true, "5.1", "https://example.org/get"); }},
    };
    // All dialogs share one owner, so each must be closed and the owner enabled before the next is
    // shown.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.show();
        ASSERT_TRUE(c.dialog->isShown());
        // The key goes to the dialog's window, which has to be on the screen before it can handle
        // the focus and the key.
        ASSERT_TRUE(waitShown(c.dialog->getDialog()->window->handle));
        focusAControl(*c.dialog->getDialog());
        sendKey(c.dialog->getDialog()->window->handle, GDK_KEY_Escape);
        // Gives the key press and the work it queues time to run before the state is read.
        pumpAllFor(30);
        EXPECT_FALSE(c.dialog->isShown());
        EXPECT_TRUE(owner->isEnabled());
    }
    EXPECT_EQ(edits, 0);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(continuations, 0);
    // The upgrade dialog was given an address to open, so an empty list shows that Escape did not
    // follow it.
    EXPECT_TRUE(app->urls.empty());
    EXPECT_TRUE(app->probeLines().empty());
    EXPECT_EQ(app->context->config.getString("ffmpeg/path", "?"), pathBefore);
}

}  // namespace
}  // namespace marqo::testing
