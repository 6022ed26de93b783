/*
 * Tests the about dialog's text and its pictures. The text is the licence, an authors' line and
 * the notices, joined by separator blocks and read from a folder. The pictures arrive later
 * through tasks, in an object shared by dialog, tasks and test, and its lock is taken to read the
 * images. The tests therefore show the dialog, pump until a picture is there, and only then
 * compare sizes. The fixture makes a temporary installation folder the working directory, so each
 * test can change the files before it shows the dialog.
 */
#include "shell/dialogs/AboutDlg.h"

#include <unistd.h>

#include <fstream>

#include "foundation/base/ProductStrings.h"
#include "tests/shell/dialogs/DialogFixture.h"
#include "win32/window/Bitmap.h"

namespace marqo::testing {
namespace {

namespace fs = std::filesystem;

const std::string kBlock = "\r\n ----------------------------------- \r\n\r\n";

TEST(AboutText, WithAndWithoutLicenceAndNotices) {
    // The process id keeps test processes running side by side out of each other's folder; the
    // removal below clears what an earlier process with the same id may have left.
    const fs::path folder = fs::temp_directory_path() / ("sv_abouttext_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string authors = "Strumvane is written by The Strumvane authors.\r\n";

    // Both separator blocks stay even when there is nothing to separate.
    EXPECT_EQ(AboutDlg::aboutText(folder), kBlock + authors + kBlock) << "neither file";

    // The temporary stream closes at the end of the statement, so the text is on disk before
    // aboutText reads it.
    std::ofstream(folder / "LICENSE") << "MIT License\n\nCopyright\n";
    std::ofstream(folder / "3rdParty") << "zlib\nlibpng";
    EXPECT_EQ(AboutDlg::aboutText(folder),
              "MIT License\r\n\r\nCopyright\r\n\r\n" + kBlock + authors + kBlock + "zlib\r\nlibpng\r\n");
    fs::remove_all(folder);
}

// Runs in a folder of its own holding "assets" (the repository's) and the two text files, as
// the installation folder the program runs in.
class AboutDlgTest : public DialogFixture {
  protected:
    void SetUp() override {
        DialogFixture::SetUp();
        // A skip in the base SetUp returns only from that function; app is still null then and
        // must not be used below.
        if (IsSkipped()) return;
        previous = fs::current_path();
        install = app->folder / "install";
        fs::create_directories(install);
        // A link, so a test can replace the assets folder without touching the repository's files.
        fs::create_directory_symlink(fs::path(SV_SOURCE_DIR) / "assets", install / "assets");
        std::ofstream(install / "LICENSE") << "The licence\n";
        std::ofstream(install / "3rdParty") << "The notices\n";
        fs::current_path(install);
    }
    void TearDown() override {
        // The working directory lies inside the application's folder, so it is left before the
        // base class destroys the application. After a skipped SetUp the path is empty and there
        // is nothing to restore.
        if (!previous.empty()) fs::current_path(previous);
        DialogFixture::TearDown();
    }
    fs::path previous, install;
};

TEST_F(AboutDlgTest, ShowsNameVersionTextAndBothPictures) {
    AboutDlg dlg(app->context);
    dlg.show(owner);
    pumpEvents();
    const nimbui::Dialog& shown = *dlg.getDialog();
    EXPECT_EQ(textOf(shown, "appname-text"), L"Strumvane");
    EXPECT_EQ(shown.getControl("appversion-text")->native->getText(),
              "version: " + getVersionStringWithDate());
    const std::string info = shown.getEdit("info-text")->getText();
    EXPECT_NE(info.find("The licence"), std::string::npos);
    EXPECT_NE(info.find("The Strumvane authors"), std::string::npos);
    EXPECT_NE(info.find("The notices"), std::string::npos);

    auto pictures = dlg.pictures();
    // The lock is held just for one look. Keeping it while pumping would block the tasks that
    // deliver the pictures.
    auto ready = [&] {
        std::lock_guard lock(pictures->lock);
        return pictures->logo && pictures->scaledSplash;
    };
    ASSERT_TRUE(pumpAll(ready));
    auto splashArea = shown.getControl("splash-image");
    const int w = static_cast<int>(splashArea->right - splashArea->left);
    std::lock_guard lock(pictures->lock);
    EXPECT_EQ(pictures->logo->width(), 64);
    // Covers 1.2 x the area's width (within the truncation of the crop) and its height.
    EXPECT_NEAR(pictures->scaledSplash->width(), w + w / 5, 3);
    EXPECT_GE(pictures->scaledSplash->height(), static_cast<int>(splashArea->bottom - splashArea->top) - 1);
}

// A licence longer than the text area: the area shows its vertical bar (not an overlay that
// appears only under the pointer) and scrolls to the notices at the end.
TEST_F(AboutDlgTest, ALongTextShowsItsScrollBar) {
    {
        // The inner block closes the stream, so all 120 lines are written before the dialog reads
        // the file.
        std::ofstream licence(install / "LICENSE");
        for (int line = 0; line < 120; ++line) licence << "Licence line " << line << "\n";
    }
    AboutDlg dlg(app->context);
    dlg.show(owner);
    ASSERT_TRUE(waitShown(dlg.getDialog()->window->handle));
    GtkWidget* scroller = dlg.getDialog()->getEdit("info-text")->handle;
    ASSERT_TRUE(GTK_IS_SCROLLED_WINDOW(scroller));
    GtkWidget* bar = gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(scroller));
    GtkAdjustment* adjustment = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scroller));
    // Waits until the text is laid out and more than two pages high; before that the adjustment's
    // range says nothing about scrolling.
    ASSERT_TRUE(pumpAll(
        [&] { return gtk_adjustment_get_upper(adjustment) > 2 * gtk_adjustment_get_page_size(adjustment); }));
    pumpEvents(30);
    EXPECT_FALSE(gtk_scrolled_window_get_overlay_scrolling(GTK_SCROLLED_WINDOW(scroller)));
    ASSERT_TRUE(gtk_widget_get_mapped(bar));
    // The bar is drawn: its pixels are not all the text's background.
    const GdkRectangle area = screenRectOf(bar);
    ASSERT_GT(area.width, 0);
    const GdkRectangle text = screenRectOf(dlg.getDialog()->getEdit("info-text")->client());
    // One pixel near the top right corner of the text area serves as the background colour.
    const uint32_t background = grabScreen(text.x + text.width - 3, text.y + 2, 1, 1).at(0, 0);
    const Screenshot shot = grabScreen(area.x, area.y, area.width, area.height);
    int drawn = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) drawn += shot.at(x, y) != background ? 1 : 0;
    // More than a quarter of the bar's pixels must differ, so a thin line or a stray edge is not
    // enough: for a bar of 10 x 200 that means over 500.
    EXPECT_GT(drawn, shot.width * shot.height / 4);
    // GTK limits the value to the upper end minus one page, so it lands on the last page. With
    // more than two pages of text that is above 0.
    gtk_adjustment_set_value(adjustment, gtk_adjustment_get_upper(adjustment));
    EXPECT_GT(gtk_adjustment_get_value(adjustment), 0);
}

TEST_F(AboutDlgTest, ResizingMakesANewSplashCopyOncePerSize) {
    AboutDlg dlg(app->context);
    dlg.show(owner);
    auto pictures = dlg.pictures();
    // Gives 0 while there is no scaled copy, so the waits below can tell a missing copy from a
    // finished one.
    auto scaledWidth = [&] {
        std::lock_guard lock(pictures->lock);
        return pictures->scaledSplash ? pictures->scaledSplash->width() : 0;
    };
    ASSERT_TRUE(pumpAll([&] { return scaledWidth() > 0; }));
    const int before = scaledWidth();
    const int64_t paints = pictures->paintCount;

    dlg.getDialog()->window->setRect({50, 50, 760, 460}, true);
    // The old copy may still be there or may be gone for a moment, so the new width must differ
    // from the old one and not be 0.
    ASSERT_TRUE(pumpAll([&] { return scaledWidth() != before && scaledWidth() > 0; }));
    auto splashArea = dlg.getDialog()->getControl("splash-image");
    const int w = static_cast<int>(splashArea->right - splashArea->left);
    EXPECT_NEAR(scaledWidth(), w + w / 5, 3);

    // More paints of the same size ask for no new copy.
    const auto copy = [&] {
        // The lock ends with the lambda and is free again while the queues are pumped below. The
        // copy is compared by identity, so a new one of equal size would fail the test.
        std::lock_guard lock(pictures->lock);
        return pictures->scaledSplash;
    }();
    dlg.getDialog()->window->invalidate();
    pumpAllFor(100);
    EXPECT_GT(pictures->paintCount, paints);
    std::lock_guard lock(pictures->lock);
    EXPECT_EQ(pictures->scaledSplash, copy);
}

TEST_F(AboutDlgTest, ResultsAfterCloseOrAfterTheDialogWentAreDropped) {
    {
        // The dialog is closed before the queues are pumped, so the pictures are still
        // outstanding. The test's own hold on the shared object lets it look inside afterwards.
        AboutDlg dlg(app->context);
        dlg.show(owner);
        auto pictures = dlg.pictures();
        click(*dlg.getDialog(), "ok-button");
        EXPECT_FALSE(dlg.isShown());
        pumpAllFor(300);
        std::lock_guard lock(pictures->lock);
        EXPECT_FALSE(pictures->splash);
        EXPECT_FALSE(pictures->logo);
        EXPECT_FALSE(pictures->scaledSplash);
    }
    // The dialog object gone while its tasks run: they hold only the shared pictures.
    auto dlg = std::make_unique<AboutDlg>(app->context);
    dlg->show(owner);
    pumpEvents();
    auto pictures = dlg->pictures();
    // Destroyed without being closed first; this too must clear the shown flag.
    dlg.reset();
    pumpAllFor(300);
    std::lock_guard lock(pictures->lock);
    EXPECT_FALSE(pictures->shown);
}

TEST_F(AboutDlgTest, MissingPicturesLeaveTheButtonFaceAndABlankLogo) {
    // Removes the link itself and not the folder it points to; an empty folder then takes its
    // place.
    fs::remove(install / "assets");
    fs::create_directories(install / "assets");
    AboutDlg dlg(app->context);
    dlg.show(owner);
    auto pictures = dlg.pictures();
    ASSERT_TRUE(pumpAll([&] {
        std::lock_guard lock(pictures->lock);
        return pictures->logo != nullptr;
    }));
    // The logo may be ready before the splash task has ended, so a late splash gets time to appear
    // before its absence is checked.
    pumpAllFor(100);
    std::lock_guard lock(pictures->lock);
    EXPECT_FALSE(pictures->splash);
    EXPECT_FALSE(pictures->scaledSplash);
    EXPECT_EQ(pictures->logo->width(), 64);
}

}  // namespace
}  // namespace marqo::testing
