#pragma once
// The fixture of the window tests: a display (or a skip), and no window left behind.

#include "tests/support/DisplayTest.h"
#include "win32/window/Window.h"

namespace nimbwin::testing {

// The display helpers every window test drives its windows with.
using marqo::testing::findToplevelOfType;
using marqo::testing::grabScreen;
using marqo::testing::pumpEvents;
using marqo::testing::pumpUntil;
using marqo::testing::screenRectOf;
using marqo::testing::sendButton;
using marqo::testing::sendClick;
using marqo::testing::sendDelete;
using marqo::testing::sendKey;
using marqo::testing::sendMotion;
using marqo::testing::sendScroll;
using marqo::testing::waitShown;

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override { SV_REQUIRE_DISPLAY(); }
    void TearDown() override {
        if (!hasDisplay()) return;
        destroyAllWindows();
        marqo::testing::pumpEvents();
    }

    // A shown top-level at a known place, mapped and drawn.
    std::shared_ptr<Window> shownTopLevel(const Rect& rect = {100, 100, 500, 400}) {
        auto window = Window::CreateTopLevelWindow();
        window->setRect(rect, true);
        window->show();
        marqo::testing::waitShown(window->handle);
        return window;
    }
};

// The number at the end of a window-class name ("nimbwin_12" gives 12).
inline int classNumber(const std::wstring& name) {
    size_t underscore = name.rfind(L'_');
    return underscore == std::wstring::npos ? -1 : std::stoi(name.substr(underscore + 1));
}

}  // namespace nimbwin::testing
