/*
 * Drives controls with synthetic clicks and keys, and checks which handlers run and what state GTK
 * holds. A control keeps its handlers in two maps, commandHandlers and notifyHandlers, keyed by
 * notification code; a button's click is stored in the first, a plain label's in the second. Tests
 * that send input or read the screen first show the top-level window and wait for the control,
 * while several that look only at stored state leave it hidden.
 */
#include "win32/window/Controls.h"

#include <gdk/gdkkeysyms.h>

#include <vector>

#include "tests/win32/window/WindowTestFixture.h"
#include "win32/window/Menu.h"

namespace nimbwin::testing {
namespace {

constexpr DWORD kButtonStyle = 0x50014000;

TEST_F(WindowTest, ButtonClickRunsTheHandlerOnceAndAnEmptyHandlerRemovesIt) {
    auto top = shownTopLevel();
    auto button = Button::Create(top, L"&OK", {10, 10, 110, 40}, kButtonStyle);
    waitShown(button->handle);
    int clicks = 0;
    button->setOnClick([&] { ++clicks; });
    EXPECT_EQ(button->commandHandlers.count(BN_CLICKED), 1u);
    EXPECT_TRUE(button->notifyHandlers.empty());

    sendClick(button->handle, 5, 5);
    EXPECT_EQ(clicks, 1);

    button->setOnClick({});
    // Setting an empty handler must erase the map entry, not store an empty function that a later
    // click would try to call.
    EXPECT_TRUE(button->commandHandlers.empty());
    sendClick(button->handle, 5, 5);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->getTextW(), L"&OK");
}

TEST_F(WindowTest, ClickOnAPlainControlIsANotifyHandler) {
    auto top = Window::CreateTopLevelWindow();
    auto label = StaticText::Create(top, L"text", {0, 0, 50, 20}, 0);
    label->setOnClick([] {});
    EXPECT_EQ(label->notifyHandlers.count(NM_CLICK), 1u);
    EXPECT_TRUE(label->commandHandlers.empty());
}

TEST_F(WindowTest, ADisabledButtonTakesNoClick) {
    auto top = shownTopLevel();
    auto button = Button::Create(top, L"Go", {10, 10, 110, 40}, kButtonStyle);
    waitShown(button->handle);
    int clicks = 0;
    button->setOnClick([&] { ++clicks; });
    button->setEnabled(false);
    sendClick(button->handle, 5, 5);
    EXPECT_EQ(clicks, 0);
}

TEST_F(WindowTest, TrackbarSetPosFiresNothingAUserMoveDoes) {
    auto top = shownTopLevel();
    auto bar = Trackbar::Create(top, {10, 10, 210, 40}, false);
    waitShown(bar->handle);
    bar->setRange(0, 50);
    bar->setTickFrequency(10);
    std::vector<int> moves;
    int releases = 0;
    // Reading the position inside the handler shows that it has already changed when the
    // notification runs.
    bar->setCommandHandler(0, [&] { moves.push_back(bar->getPos()); });
    bar->setOnReleasedCapture([&] { ++releases; });

    bar->setPos(20);
    bar->setRange(0, 10);  // clamps the position to 10 without a notification
    EXPECT_TRUE(moves.empty());
    EXPECT_EQ(bar->getPos(), 10);

    bar->setFocus();
    // The key goes to the top-level window, which passes it to the focused widget, so the setFocus
    // call above is needed. One step left from 10 gives 9, and the single entry shows that neither
    // setPos nor setRange added one.
    sendKey(top->handle, GDK_KEY_Left);
    EXPECT_EQ(moves, std::vector<int>{9});

    sendButton(bar->handle, false, 1, 5, 5, GDK_BUTTON1_MASK);
    EXPECT_EQ(releases, 1);
}

TEST_F(WindowTest, VerticalTrackbarStyle) {
    auto top = Window::CreateTopLevelWindow();
    auto bar = Trackbar::Create(top, {0, 0, 30, 100}, true);
    EXPECT_EQ(bar->style(), 0x50000003u);
    EXPECT_EQ(gtk_orientable_get_orientation(GTK_ORIENTABLE(bar->handle)), GTK_ORIENTATION_VERTICAL);
}

TEST_F(WindowTest, AppendTextPutsTheCaretAtTheEnd) {
    auto top = shownTopLevel();
    // Runs the same checks on a single-line and a multi-line edit, which must behave alike.
    for (DWORD style : {0x50810000u, 0x50810000u | ES_MULTILINE}) {
        auto edit = Edit::Create(top, {10, 10, 210, 80}, style);
        waitShown(edit->handle);
        edit->setTextW(L"ab");
        // The handler is set after setTextW, so the one change counted below comes from
        // appendText.
        int changes = 0;
        edit->setOnChange([&] { ++changes; });
        edit->appendText(L"\u00e9");
        edit->scrollCaret();
        EXPECT_EQ(edit->getTextW(), L"ab\u00e9") << style;
        // The caret counts characters, not bytes: the added letter takes two bytes in UTF-8, yet
        // the position is 3 and not 4.
        EXPECT_EQ(edit->caretPosition(), 3) << style;
        EXPECT_EQ(changes, 1) << style;
        edit->destroy();
    }
}

TEST_F(WindowTest, BackgroundColourKeepsOneStyle) {
    auto top = Window::CreateTopLevelWindow();
    auto label = StaticText::Create(top, L"x", {0, 0, 50, 20}, 0);
    // Counted after the label exists, so its own style is included. Two colour changes must reuse
    // that style, and destroying the label must bring the count to one less.
    const int before = liveControlStyleCount();
    label->setBackgroundColor(rgb(1, 2, 3));
    label->setBackgroundColor(rgb(4, 5, 6));
    EXPECT_EQ(liveControlStyleCount(), before);  // the message font made it already
    EXPECT_EQ(label->backgroundColor, rgb(4, 5, 6));
    label->destroy();
    // Lets pending events run first, so that a release put off to the event loop is counted.
    pumpEvents();
    EXPECT_EQ(liveControlStyleCount(), before - 1);
}

TEST_F(WindowTest, TabOrderIsCreationOrder) {
    auto top = Window::CreateTopLevelWindow();
    // The button created first lies further down (top 100 against 10), so an order by position
    // would give the opposite chain.
    auto lower = Button::Create(top, L"b", {10, 100, 60, 130}, kButtonStyle);
    auto upper = Button::Create(top, L"a", {10, 10, 60, 40}, kButtonStyle);
    GList* chain = nullptr;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    ASSERT_TRUE(gtk_container_get_focus_chain(GTK_CONTAINER(top->client()), &chain));
    G_GNUC_END_IGNORE_DEPRECATIONS
    std::vector<GtkWidget*> order;
    for (GList* it = chain; it != nullptr; it = it->next) order.push_back(GTK_WIDGET(it->data));
    // Frees only the list nodes; the widgets belong to their container.
    g_list_free(chain);
    EXPECT_EQ(order, (std::vector<GtkWidget*>{lower->handle, upper->handle}));
}

TEST_F(WindowTest, ButtonImageSetAndCleared) {
    auto top = Window::CreateTopLevelWindow();
    auto image = Bitmap::Create(2, 2, std::vector<uint8_t>(16, 200));
    auto button = Button::CreateWithImage(top, L"icon", image, {0, 0, 20, 20});
    // The holder is fetched once and used again after the image is cleared, so clearing must empty
    // this widget and not replace it.
    GtkImage* holder = GTK_IMAGE(gtk_button_get_image(GTK_BUTTON(button->handle)));
    EXPECT_EQ(gtk_image_get_storage_type(holder), GTK_IMAGE_SURFACE);
    button->setImage(nullptr);
    EXPECT_EQ(gtk_image_get_storage_type(holder), GTK_IMAGE_EMPTY);
}

// A window whose size handler places its children (as the main window places its toolbar) and
// a bitmap button that gets its image only after the window is shown: the image is laid out at
// its full size, not at the size of the empty image it started with.
TEST_F(WindowTest, ImageSetAfterShowIsLaidOutWhenTheSizeHandlerMovesChildren) {
    auto top = Window::CreateTopLevelWindow();
    auto strip = Window::CreateChildWindow(top, {0, 0, 10, 32});
    auto button = Button::CreateWithImage(strip, L"", nullptr, {0, 0, 32, 32});
    // Set before setRect and show, so the resizes they cause already place the strip and the
    // button.
    top->setOnSize([&](int width, int, WindowShowStyle) {
        strip->move(0, 0, width, 32);
        button->move(4, 0, 32, 32);
    });
    top->setRect({100, 100, 500, 300}, true);
    top->show();
    waitShown(top->handle);
    // Lets the layout settle around the empty image; otherwise the new image could be part of the
    // first layout and the test would prove nothing.
    pumpEvents(50);
    button->setImage(Bitmap::Create(16, 16, std::vector<uint8_t>(16 * 16 * 4, 200)));
    pumpEvents(50);
    GtkAllocation allocation;
    gtk_widget_get_allocation(gtk_button_get_image(GTK_BUTTON(button->handle)), &allocation);
    EXPECT_EQ(allocation.width, 16);
    EXPECT_EQ(allocation.height, 16);
}

TEST_F(WindowTest, StaticTextBackgroundAndImagePixelsOnScreen) {
    auto top = shownTopLevel({200, 150, 500, 350});
    auto label = StaticText::Create(top, L"", {10, 10, 110, 40}, 0);
    label->setBackgroundColor(rgb(200, 30, 40));
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 16 * 8; ++i) pixels.insert(pixels.end(), {250, 120, 10, 255});  // b, g, r, a
    auto image = StaticImage::Create(top, Bitmap::Create(16, 8, pixels), {150, 10, 166, 18}, 0);
    waitShown(image->handle);

    // On a busy machine the first paint can come late: look until both show or time runs out.
    auto labelPixel = [&] {
        GdkRectangle r = screenRectOf(label->handle);
        auto shot = grabScreen(r.x, r.y, 100, 30);
        // A grab of another size yields a value with its top byte set, which cannot equal the
        // expected colour, so the wait goes on.
        return shot.width == 100 ? shot.at(50, 15) : 0xFFFFFFFFu;
    };
    auto imageCorners = [&] {
        GdkRectangle r = screenRectOf(image->handle);
        auto shot = grabScreen(r.x, r.y, 16, 8);
        // Opposite corners of the 16 x 8 image, so a picture that is cut off or shifted shows up.
        return shot.width == 16 ? std::pair{shot.at(0, 0), shot.at(15, 7)} : std::pair{0u, 0u};
    };
    marqo::testing::pumpUntil([&] { return labelPixel() == 0xC81E28u && imageCorners().first == 0x0A78FAu; },
                              5000);
    // The screen is grabbed again here, so a wait that ran out of time ends in a failed comparison
    // that shows the colour found. The image bytes 250, 120, 10 in blue, green, red order are
    // 0x0A78FA.
    EXPECT_EQ(labelPixel(), 0xC81E28u);
    EXPECT_EQ(imageCorners().first, 0x0A78FAu);
    EXPECT_EQ(imageCorners().second, 0x0A78FAu);
}

}  // namespace
}  // namespace nimbwin::testing
