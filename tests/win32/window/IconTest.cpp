/*
 * Checks that the program icon is drawn from its asset, looked up relative to the working folder,
 * and that an unknown id or a missing asset gives null.
 */
#include "win32/window/Icon.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace nimbwin {
namespace {

// Runs a test from another working folder and goes back afterwards.
class WorkingFolder {
  public:
    // The old folder is saved before the change. The working folder belongs to the whole process,
    // so these tests can't share it with parallel threads.
    explicit WorkingFolder(const std::filesystem::path& folder) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~WorkingFolder() { std::filesystem::current_path(previous_); }

  private:
    std::filesystem::path previous_;
};

TEST(Icon, ProgramIconRendersFromTheSvgAsset) {
    WorkingFolder inInstallation(SV_SOURCE_DIR);
    auto icon = Icon::Load(101);
    ASSERT_NE(icon, nullptr);
    GdkPixbuf* pixbuf = icon->pixbuf();
    ASSERT_EQ(gdk_pixbuf_get_width(pixbuf), 64);
    ASSERT_TRUE(gdk_pixbuf_get_has_alpha(pixbuf));
    // Counts pixels whose alpha, the fourth byte, is 255: an image that came out fully transparent
    // would leave this at 0.
    int opaque = 0;
    const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x)
            opaque += pixels[y * gdk_pixbuf_get_rowstride(pixbuf) + x * 4 + 3] == 255;
    }
    EXPECT_GT(opaque, 0);
    EXPECT_EQ(Icon::Load(102), nullptr);
}

TEST(Icon, MissingAssetGivesNoIcon) {
    WorkingFolder elsewhere(std::filesystem::temp_directory_path());
    EXPECT_EQ(Icon::Load(101), nullptr);
}

}  // namespace
}  // namespace nimbwin
