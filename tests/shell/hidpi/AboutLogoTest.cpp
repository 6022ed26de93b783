// The about dialog at scale factor 2 (GDK_SCALE is set before main by ScaleFactorTwo.cpp): its
// layout is in device pixels, so the logo is rendered at its area's device width, twice the
// width at scale 1, instead of being stretched by GTK.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shell/dialogs/AboutDlg.h"
#include "tests/shell/dialogs/DialogFixture.h"
#include "win32/window/Bitmap.h"

namespace marqo::testing {
namespace {

namespace fs = std::filesystem;

class AboutLogoAtScaleTwoTest : public DialogFixture {
  protected:
    void SetUp() override {
        DialogFixture::SetUp();
        if (IsSkipped()) return;
        ASSERT_EQ(gtk_widget_get_scale_factor(owner->handle), 2) << "GDK_SCALE=2 was not taken";
        previous = fs::current_path();
        install = app->folder / "install";
        fs::create_directories(install);
        fs::create_directory_symlink(fs::path(SV_SOURCE_DIR) / "assets", install / "assets");
        fs::current_path(install);
    }
    void TearDown() override {
        if (!previous.empty()) fs::current_path(previous);
        DialogFixture::TearDown();
    }
    fs::path previous, install;
};

TEST_F(AboutLogoAtScaleTwoTest, LogoIsRenderedAtTheDeviceWidth) {
    AboutDlg dlg(app->context);
    dlg.show(owner);
    pumpEvents();
    auto pictures = dlg.pictures();
    ASSERT_TRUE(pumpAll([&] {
        std::lock_guard lock(pictures->lock);
        return pictures->logo != nullptr;
    }));
    auto area = dlg.getDialog()->getControl("logo-image");
    std::lock_guard lock(pictures->lock);
    EXPECT_EQ(pictures->logo->width(), static_cast<int>(area->right - area->left));
    EXPECT_EQ(pictures->logo->width(), 128);
}

}  // namespace
}  // namespace marqo::testing
