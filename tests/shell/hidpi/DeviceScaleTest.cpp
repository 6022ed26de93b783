// The shell on a screen of scale factor 2 (GDK_SCALE=2, a common laptop setting): the window
// layer measures in device pixels, so OpenGL windows, their sizes and mouse positions, the
// DPI, fonts and toolbar icons all come at the device's resolution. GDK_SCALE is set before
// main (ScaleFactorTwo.cpp).
#include <gtest/gtest.h>

#include "audio/PlaybackSpeedController.h"
#include "shell/ui/MainToolbar.h"
#include "shell/ui/ToolbarButton.h"
#include "shell/ui/WinMainShortcuts.h"
#include "tests/shell/ui/ShellUiFixture.h"
#include "tests/support/DisplayTest.h"
#include "win32/window/Controls.h"
#include "win32/window/Font.h"
#include "win32/window/Window.h"

// Xlib last: its macros (None, Bool) clash with the names of GoogleTest and the JSON reader.
#include <gdk/gdkx.h>

namespace marqo {
namespace {

using nimbwin::Window;

class DeviceScaleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SV_REQUIRE_DISPLAY();
        top = Window::CreateTopLevelWindow();
        ASSERT_EQ(gtk_widget_get_scale_factor(top->handle), 2) << "GDK_SCALE=2 was not taken";
    }
    void TearDown() override {
        if (top) top->destroy();
        testing::pumpEvents();
    }
    std::shared_ptr<Window> top;
};

// The size of an X window as the server has it: device pixels.
std::pair<int, int> serverSize(unsigned long xid) {
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(display, xid, &root, &x, &y, &width, &height, &border, &depth);
    return {static_cast<int>(width), static_cast<int>(height)};
}

TEST_F(DeviceScaleTest, OpenGlWindowSizesAreDevicePixels) {
    auto gl = Window::CreateGLWindow(top, {0, 0, 10, 10}, nullptr, true);
    int sizedWidth = 0, sizedHeight = 0;
    gl->setOnSize([&](int width, int height, nimbwin::WindowShowStyle) {
        sizedWidth = width;
        sizedHeight = height;
    });
    top->setRect({0, 0, 800, 600});
    gl->setRect({0, 0, 402, 300});
    top->show();
    ASSERT_TRUE(testing::waitShown(top->handle));
    ASSERT_TRUE(testing::pumpUntil([&] { return sizedWidth == 402; }));
    EXPECT_EQ(sizedHeight, 300);
    const nimbwin::Rect client = gl->getClientRect();
    EXPECT_EQ(client.width(), 402);
    EXPECT_EQ(client.height(), 300);
    EXPECT_EQ(gtk_widget_get_allocated_width(gl->client()), 201);
    // The drawable the rendering thread draws into has the same size, so the view, its viewport
    // and the picture cover the whole area.
    const nimbwin::GlSurface surface = gl->glSurface();
    ASSERT_NE(surface.window, 0u);
    EXPECT_EQ(serverSize(surface.window), std::make_pair(402, 300));
    const nimbwin::Rect outer = top->getWindowRect();
    EXPECT_EQ(outer.width(), 800);
    EXPECT_EQ(outer.height(), 600);
}

TEST_F(DeviceScaleTest, MousePositionsAreDevicePixels) {
    auto gl = Window::CreateGLWindow(top, {0, 0, 400, 300}, nullptr, true);
    int downX = -1, downY = -1, moveX = -1, moveY = -1, wheelX = -1, wheelY = -1;
    gl->setOnLButtonDown([&](int x, int y, const nimbwin::Modifiers&) -> nimbwin::LRESULT {
        downX = x;
        downY = y;
        return 0;
    });
    gl->setOnMouseMove([&](int x, int y, const nimbwin::Modifiers&) -> nimbwin::LRESULT {
        moveX = x;
        moveY = y;
        return 0;
    });
    gl->setOnMouseWheel([&](short, const nimbwin::Modifiers&, int x, int y) -> nimbwin::LRESULT {
        gl->screenToClient(x, y);
        wheelX = x;
        wheelY = y;
        return 0;
    });
    top->setRect({0, 0, 800, 600});
    top->show();
    ASSERT_TRUE(testing::waitShown(top->handle));
    // GTK hands events over in its own units: (50, 30) there is (100, 60) on the device.
    testing::sendButton(gl->client(), true, 1, 50, 30);
    testing::sendButton(gl->client(), false, 1, 50, 30, GDK_BUTTON1_MASK);
    testing::sendMotion(gl->client(), 120, 140);
    int ox = 0, oy = 0;
    gdk_window_get_origin(gtk_widget_get_window(gl->client()), &ox, &oy);
    testing::sendScroll(gl->client(), GDK_SCROLL_UP, 0, ox + 25, oy + 35);
    EXPECT_EQ(std::make_pair(downX, downY), std::make_pair(100, 60));
    EXPECT_EQ(std::make_pair(moveX, moveY), std::make_pair(240, 280));
    EXPECT_EQ(std::make_pair(wheelX, wheelY), std::make_pair(50, 70));
}

TEST_F(DeviceScaleTest, DpiFontsAndDialogSizesFollowTheScale) {
    // Xvfb has no resolution of its own: GTK's units are at 96 DPI, the device at 192.
    EXPECT_EQ(top->getDpi(), 192);
    EXPECT_EQ(top->getMessageFont().dpi, 192);
    nimbwin::FontDesc desc;
    desc.height = -26;
    desc.dpi = 192;
    auto font = nimbwin::Font::Create(desc);
    EXPECT_NE(font->css().find("font-size: 13px"), std::string::npos) << font->css();
    // A dialog asked for at 800 x 600 device pixels is 400 x 300 in GTK's units.
    auto dialog = Window::CreateModalWindow(top, 800, 600, nullptr);
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(dialog->handle), &width, &height);
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 300);
    dialog->destroy();
}

TEST_F(DeviceScaleTest, BitmapPixelIsADevicePixel) {
    auto image = nimbwin::Bitmap::Create(32, 32, std::vector<uint8_t>(32 * 32 * 4, 200));
    auto button = nimbwin::Button::CreateWithImage(top, L"", image, {0, 0, 64, 64});
    top->setRect({0, 0, 400, 300});
    top->show();
    ASSERT_TRUE(testing::waitShown(top->handle));
    GtkAllocation allocation;
    gtk_widget_get_allocation(gtk_button_get_image(GTK_BUTTON(button->handle)), &allocation);
    EXPECT_EQ(allocation.width, 16);
    EXPECT_EQ(allocation.height, 16);
    const nimbwin::Rect rect = button->getWindowRect();
    EXPECT_EQ(rect.width(), 64);
}

constexpr const char* kTexts = R"({"default": "en", "strings": {"playback_speed": {"en": "Speed"}}})";
constexpr const char* kToolbar = R"({
  "pcmPlayback": {"timeScale": {"min": 25, "max": 200}},
  "mainToolbar": {"size": 32, "separatorSize": 8, "content": [
    {"type": "cmd", "cmd": "Open", "icon": ["icons/open.svg"]},
    {"type": "playSpeed", "width": 220, "height": 28}
  ]}})";

TEST_F(DeviceScaleTest, ToolbarIconsAreRenderedAtTheDeviceSize) {
    testing::ShellAssets assets(kToolbar, kTexts);
    assets.addCommand("Open");
    assets.context->scheduler.pump(0);
    WinMainShortcuts shortcuts;
    shortcuts.build(assets.context);
    top->setRect({0, 0, 1280, 200});
    auto toolbar = std::make_unique<MainToolbar>();
    toolbar->build(assets.context, top, PlaybackSpeedController::create(), shortcuts);
    toolbar->relayout(1280);
    top->show();
    ASSERT_TRUE(testing::waitShown(top->handle));
    EXPECT_EQ(toolbar->height(), 64);
    auto button = std::dynamic_pointer_cast<ToolbarButton>(toolbar->controls().at(0));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->width(), 64);
    // Icons of 64 - 16 x 2 device pixels, shown one bitmap pixel per device pixel.
    ASSERT_TRUE(testing::pumpUntil([&] {
        assets.context->scheduler.pump(0);
        auto icons = button->currentIcons();
        return !icons.empty() && icons[0]->width() == 32;
    }));
    testing::pumpEvents(30);
    GtkAllocation allocation;
    gtk_widget_get_allocation(gtk_button_get_image(GTK_BUTTON(button->nativeButton()->handle)), &allocation);
    EXPECT_EQ(allocation.width, 16);
    toolbar.reset();
    assets.context->scheduler.pump(0);
}

}  // namespace
}  // namespace marqo
