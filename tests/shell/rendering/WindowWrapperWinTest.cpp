// The window wrapper: cursor and scroll-bar requests run on the UI queue in the order given, and a
// wrapper whose window is gone ignores every call.
#include "shell/rendering/WindowWrapperWin.h"

#include "tests/shell/rendering/RenderingFixture.h"
#include "win32/window/Cursor.h"

namespace marqo::testing {
namespace {

class WindowWrapperWinTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SV_REQUIRE_DISPLAY();
        context = makeShippedContext();
        top = nimbwin::Window::CreateTopLevelWindow();
        top->setRect({100, 100, 400, 300}, true);
        top->show();
        waitShown(top->handle);
    }
    void TearDown() override {
        if (!nimbwin::hasDisplay()) return;
        nimbwin::destroyAllWindows();
        pumpEvents();
    }
    void pumpUiQueue() {
        for (int i = 0; i < 10; ++i) context->scheduler.pump(0);
    }

    std::shared_ptr<AppContext> context;
    std::shared_ptr<nimbwin::Window> top;
};

TEST_F(WindowWrapperWinTest, TheLastCursorRequestWins) {
    auto child = nimbwin::Window::CreateChildWindow(top, {0, 0, 100, 100});
    WindowWrapperWin wrapper(context, child);
    wrapper.setCursorSizeNS();
    EXPECT_EQ(child->cursor, nullptr);  // nothing happens before the UI thread runs the task
    pumpUiQueue();
    ASSERT_NE(child->cursor, nullptr);
    EXPECT_NE(child->cursor->gdkCursor(), nullptr);

    wrapper.setCursorSizeNS();
    wrapper.setCursorSizeNS();
    wrapper.setCursorDefault();
    pumpUiQueue();
    EXPECT_EQ(child->cursor, nullptr);
}

TEST_F(WindowWrapperWinTest, ScrollSetupReachesTheWindowsBar) {
    auto child = nimbwin::Window::CreateChildWindow(top, {0, 0, 200, 150}, true, true);
    waitShown(child->handle);
    WindowWrapperWin wrapper(context, child);
    wrapper.setupScroll(true, 30, 0, 100, 10);
    wrapper.setupScroll(false, 4, 2, 20, 5);
    pumpUiQueue();
    EXPECT_EQ(child->getScrollPos(nimbwin::SB_VERT), 30);
    EXPECT_EQ(child->getScrollPos(nimbwin::SB_HORZ), 4);
}

TEST_F(WindowWrapperWinTest, AWrapperWhoseWindowIsGoneIgnoresEveryCall) {
    auto child = nimbwin::Window::CreateChildWindow(top, {0, 0, 100, 100}, true);
    WindowWrapperWin wrapper(context, child);
    // Destroyed while a request waits: the task finds a window without a native one.
    wrapper.setCursorSizeNS();
    wrapper.setupScroll(true, 3, 0, 10, 2);
    child->destroy();
    pumpUiQueue();
    // Gone altogether: nothing is posted.
    child.reset();
    wrapper.setCursorSizeNS();
    wrapper.setCursorDefault();
    wrapper.setupScroll(true, 3, 0, 10, 2);
    pumpUiQueue();
    EXPECT_EQ(top->children.size(), 0u);
}

}  // namespace
}  // namespace marqo::testing
