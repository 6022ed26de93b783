/*
 * Runs the main window against a real display and checks its title, its placement, closing, task
 * wake-up, key routing and layout. Most tests build a ShellApp from a JSON text, show the window,
 * act on it through GTK events or direct calls, and pump the event loop until the result appears.
 * Placement travels both ways: it is read from the config when the window opens, and the size and
 * move handlers write it back. Tests with a rendering thread attach it before the main window is
 * made and stop rendering before the application is destroyed.
 */
#include "shell/core/MainWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>

#include "library/LibraryView.h"
#include "shell/rendering/RenderingGLThread.h"
#include "tests/shell/core/ShellAppFixture.h"
#include "tests/shell/rendering/RenderingFixture.h"
#include "tests/shell/ui/ShellUiFixture.h"
#include "tests/support/CaseName.h"
#include "tests/support/LogCapture.h"
#include "win32/window/Keys.h"
#include "win32/window/Window.h"

namespace marqo::testing {
namespace {

// One row of the title table: `title` is the text expected for the other two values.
struct TitleCase {
    std::string name;
    std::wstring documentName;
    bool modified;
    std::wstring title;
};

// The modified mark belongs to the document name, so without a name the flag changes nothing and
// the bare program name is left.
TEST(MainWindowTitle, NameAndModifiedFlag) {
    const TitleCase cases[] = {
        {"no document", L"", false, L"Strumvane"},
        {"saved document", L"a.svd", false, L"Strumvane [a.svd]"},
        {"modified document", L"a.svd", true, L"Strumvane [a.svd] [M]"},
        {"modified without a name", L"", true, L"Strumvane"},
    };
    for (const TitleCase& c : cases) {
        EXPECT_EQ(MainWindow::titleText(c.documentName, c.modified), c.title) << c.name;
    }
}

class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override { SV_REQUIRE_DISPLAY(); }

    // Makes the window directly, without a rendering thread. Tests that draw views use
    // attachRenderThread and createMainWindow instead.
    static void create(ShellApp& app) {
        app.getMainWindow().create(app.speedController);
        ASSERT_TRUE(waitShown(app.getMainWindow().window->handle));
    }
};

TEST_F(MainWindowTest, StoredPlacementIsRestoredExactly) {
    ShellApp app(R"({"mainWindow": {"pos": {"x": 40, "y": 30, "w": 700, "h": 500}}})");
    create(app);
    // The rectangle holds edges, not a size, so width and height are differences: 740 - 40 gives
    // 700.
    const nimbwin::Rect r = app.getMainWindow().window->getWindowRect();
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.right - r.left, 700);
    EXPECT_EQ(r.bottom - r.top, 500);
    EXPECT_EQ(app.getMainWindow().window->getTextW(), L"Strumvane");
}

TEST_F(MainWindowTest, WithoutStoredSizeItOpensOnTwoThirdsOfTheWorkArea) {
    // One zero is enough to drop the stored size, even when the other dimension is usable, so each
    // is tried alone.
    for (const char* config : {R"({"mainWindow": {"pos": {"x": 40, "y": 30, "w": 0, "h": 500}}})",
                               R"({"mainWindow": {"pos": {"x": 40, "y": 30, "w": 700, "h": 0}}})"}) {
        ShellApp app(config);
        create(app);
        GdkRectangle area;
        gdk_monitor_get_workarea(gdk_display_get_primary_monitor(gdk_display_get_default()), &area);
        const nimbwin::Rect r = app.getMainWindow().window->getWindowRect();
        // The product is taken before the division, as the expected value must round down in the
        // same way: 1000 * 2 / 3 is 666. A work area of 1920x1080 gives 1280x720.
        EXPECT_EQ(r.right - r.left, area.width * 2 / 3) << config;
        EXPECT_EQ(r.bottom - r.top, area.height * 2 / 3) << config;
    }
}

// A width of -1 stands for a maximized window.
TEST_F(MainWindowTest, MaximizedPlacementLeavesStoredPositionUnused) {
    ShellApp app(R"({"mainWindow": {"pos": {"x": 40, "y": 30, "w": -1, "h": 500}}})");
    create(app);
    const nimbwin::Rect r = app.getMainWindow().window->getWindowRect();
    // The size of a maximized window depends on the desktop, so the test asks only that the stored
    // left, top and height do not all appear together.
    EXPECT_FALSE(r.left == 40 && r.top == 30 && r.bottom - r.top == 500);
}

// A placement the user file cannot hold (a hand edit, or a value past what X can place) opens
// the window at the default placement with one warning, and the user data then holds numbers
// again: the size and move handlers can store the window's placement over them and the next
// start reads a usable one.
struct PlacementCase {
    std::string name;
    std::string pos;
    // Stored expects the rectangle of the file, Default two thirds of the work area. For Maximized
    // only the width kept in the config is checked, since the real size depends on the desktop.
    enum { Stored, Maximized, Default } opens;
    // True when opening must log exactly one warning. Zero sizes and whole numbers written as
    // fractions are accepted silently.
    bool warns;
};

TEST_F(MainWindowTest, StoredPlacementOfEveryKindOpensAUsableWindowAndIsStoredAsNumbers) {
    // The large widths probe narrowing to 32 bits. 2147483648 is one more than a signed 32-bit
    // integer holds, and 4294967996 cut to 32 bits would be 700, a believable width, so the range
    // has to be checked on the full value.
    const PlacementCase cases[] = {
        {"stored rectangle", R"({"x": 40, "y": 30, "w": 700, "h": 500})", PlacementCase::Stored, false},
        {"whole numbers written as fractions", R"({"x": 40.0, "y": 30, "w": 700, "h": 500.0})",
         PlacementCase::Stored, false},
        {"maximized", R"({"x": 40, "y": 30, "w": -1, "h": 500})", PlacementCase::Maximized, false},
        {"no stored size", R"({"x": 40, "y": 30, "w": 0, "h": 500})", PlacementCase::Default, false},
        {"values of every wrong kind", R"({"x": "a", "y": [], "w": null, "h": {}})", PlacementCase::Default,
         true},
        {"a group in place of the height", R"({"x": 40, "y": 30, "w": 700, "h": {"a": 1}})",
         PlacementCase::Default, true},
        {"width of 2^31", R"({"x": 40, "y": 30, "w": 2147483648, "h": 500})", PlacementCase::Default, true},
        {"width of 2^32 + 700", R"({"x": 40, "y": 30, "w": 4294967996, "h": 500})", PlacementCase::Default,
         true},
        {"fractional width", R"({"x": 40, "y": 30, "w": 700.5, "h": 500})", PlacementCase::Default, true},
        {"width below -1", R"({"x": 40, "y": 30, "w": -2, "h": 500})", PlacementCase::Default, true},
        {"negative height", R"({"x": 40, "y": 30, "w": 700, "h": -500})", PlacementCase::Default, true},
        {"left edge past X's range", R"({"x": 40000, "y": 30, "w": 700, "h": 500})", PlacementCase::Default,
         true},
        {"top edge past X's range", R"({"x": 40, "y": -40000, "w": 700, "h": 500})", PlacementCase::Default,
         true},
        {"height past X's range", R"({"x": 40, "y": 30, "w": 700, "h": 1e300})", PlacementCase::Default,
         true},
    };
    // The order is x, y, w, h, and the code below picks keys by index: 0 is the left edge, 2 the
    // width and 3 the height.
    const char* keys[] = {"mainWindow/pos/x", "mainWindow/pos/y", "mainWindow/pos/w", "mainWindow/pos/h"};
    GdkRectangle area;
    gdk_monitor_get_workarea(gdk_display_get_primary_monitor(gdk_display_get_default()), &area);
    for (const PlacementCase& c : cases) {
        // The capture starts before the application is made, so warnings logged while the config
        // is read are counted too. A new one for each case keeps the counts apart.
        LogCapture capture;
        // The placement is pasted in as raw JSON, which lets a case hold strings, arrays or null
        // where numbers belong.
        ShellApp app(R"({"mainWindow": {"pos": )" + c.pos + "}}");
        create(app);
        MainWindow& window = app.getMainWindow();
        Config& config = app.context->config;
        // The size and move handlers have run when the window's placement is stored.
        const bool stored = app.pumpUntil([&] {
            const nimbwin::Rect r = window.window->getWindowRect();
            // A maximized window must keep -1 as its width. Storing the real width would make the
            // next start open an ordinary window.
            if (c.opens == PlacementCase::Maximized) return config.getInt(keys[2], 0) == -1;
            // A missing left edge reads as -1 and not 0, so it cannot pass for a window at the
            // screen's left edge.
            return config.getInt(keys[2], 0) == r.right - r.left &&
                   config.getInt(keys[3], 0) == r.bottom - r.top && config.getInt(keys[0], -1) == r.left;
        });
        // The wait gives up after a while instead of hanging, so its result is checked apart from
        // the sizes below.
        EXPECT_TRUE(stored) << c.name;
        const nimbwin::Rect r = window.window->getWindowRect();
        if (c.opens == PlacementCase::Stored) {
            EXPECT_EQ(r.left, 40) << c.name;
            EXPECT_EQ(r.right - r.left, 700) << c.name;
            EXPECT_EQ(r.bottom - r.top, 500) << c.name;
        } else if (c.opens == PlacementCase::Default) {
            // Only the size is compared for the default placement, as its position is not part of
            // the rule tested here.
            EXPECT_EQ(r.right - r.left, area.width * 2 / 3) << c.name;
            EXPECT_EQ(r.bottom - r.top, area.height * 2 / 3) << c.name;
        }
        EXPECT_EQ(capture.countWithPrefix("Strumvane W: "), c.warns ? 1u : 0u) << c.name;
        EXPECT_EQ(capture.countWithPrefix("Strumvane E: "), 0u) << c.name;
        // What the next start reads back.
        config.saveUserData();
        // Loading again takes the values through the saved file, so the type check sees what was
        // written and not what was in memory. It also shows that 700.0 or a string has been
        // replaced by an integer.
        config.load();
        for (const char* key : keys)
            EXPECT_EQ(config.get(key).type(), nimbjson::Type::Integer) << c.name << ": " << key;
    }
}

TEST_F(MainWindowTest, MovingAndResizingStoreThePlacement) {
    ShellApp app(R"({"mainWindow": {"pos": {"x": 40, "y": 30, "w": 700, "h": 500}}})");
    create(app);
    app.getMainWindow().window->move(120, 90, 640, 420);
    Config& config = app.context->config;
    // The handlers run from the event loop, so the four values are polled together until they all
    // match the last move.
    EXPECT_TRUE(app.pumpUntil([&] {
        return config.getInt("mainWindow/pos/x", 0) == 120 && config.getInt("mainWindow/pos/y", 0) == 90 &&
               config.getInt("mainWindow/pos/w", 0) == 640 && config.getInt("mainWindow/pos/h", 0) == 420;
    }));
}

TEST_F(MainWindowTest, CancelledCloseKeepsTheWindowAndRunsNoListener) {
    ShellApp app;
    create(app);
    MainWindow& window = app.getMainWindow();
    // Holds the continuation that the window passes to its close handler. Until it is called, the
    // close is only a request.
    std::function<void()> held;
    int listened = 0;
    // The handler stores the continuation without calling it, which is how a cancelled close looks
    // to the window.
    window.closeHandler = [&](std::function<void()> then) { held = std::move(then); };
    window.closeListeners.push_back([&] { ++listened; });
    sendDelete(window.window->handle);
    // No loop is pumped in between, so the close handler must have run by the time sendDelete
    // returns.
    ASSERT_TRUE(held);
    EXPECT_NE(window.window->handle, nullptr);
    EXPECT_EQ(listened, 0);

    // The continuation destroys the window first, then runs the listeners in order.
    std::string order;
    // The listener reads the handle while it runs, which proves that the native window is gone by
    // then. The MainWindow object itself is still alive and may be used.
    window.closeListeners.push_back([&] { order += window.window->handle == nullptr ? "gone," : "alive,"; });
    window.closeListeners.push_back([&] { order += "second"; });
    // The same close goes on from here, with no second delete request.
    held();
    EXPECT_EQ(window.window->handle, nullptr);
    EXPECT_EQ(listened, 1);
    EXPECT_EQ(order, "gone,second");
}

TEST_F(MainWindowTest, WokenTaskRunsWellBeforeTheTimerTick) {
    ShellApp app;
    create(app);
    // The best of a few tries: the timer alone would take up to 100 ms.
    auto best = std::chrono::milliseconds(1000);
    // One slow attempt on a busy machine does not fail the test, because only the fastest of the
    // five counts.
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::atomic<bool> ran{false};
        const auto start = std::chrono::steady_clock::now();
        // postToUiThread wakes the loop as well as queueing the task. The next test queues a task
        // without that wake-up.
        app.context->postToUiThread([&] { ran = true; });
        ASSERT_TRUE(pumpUntil([&] { return ran.load(); }, 1000));
        best = std::min(best, std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now() - start));
    }
    // The limit is half the timer's longest wait, which leaves room for scheduling delays.
    EXPECT_LT(best.count(), 50);
}

TEST_F(MainWindowTest, QueuedTaskWithoutWakeUpRunsOnTheTimer) {
    ShellApp app;
    create(app);
    std::atomic<bool> ran{false};
    // The task goes straight to queue 0, the UI queue, and nobody wakes the loop for it.
    app.context->scheduler.postTo(
        0, [&] { ran = true; }, 1);
    // This pumpUntil does not pump queue 0 itself, so only the window's timer can run the task.
    // One second covers several ticks.
    EXPECT_TRUE(pumpUntil([&] { return ran.load(); }, 1000));
}

// A view that uses the keys it is told to.
class KeyView : public TestView {
  public:
    using TestView::TestView;
    // The result tells the window whether the key is used up: true keeps it from the shortcuts,
    // false passes it on. The key is recorded either way.
    bool onKey(const KeyCombo& combo) override {
        keys.push_back(combo.key);
        return uses;
    }
    bool uses = false;
    std::vector<int> keys;  // UI thread only
};

// One row of the routing table: what the view answers and how often the shortcut's command must
// then run.
struct KeyCase {
    std::string name;
    bool viewUsesKey;
    int shortcutRuns;
};

TEST_F(MainWindowTest, KeysGoToTheViewBeforeTheShortcutsWithTheRenderingThread) {
    const KeyCase cases[] = {{"view uses the key", true, 0}, {"view leaves the key", false, 1}};
    for (const KeyCase& c : cases) {
        ShellApp app(R"({"mainWindow": {"pos": {"x": 0, "y": 0, "w": 800, "h": 500}}})");
        // The scripted command only counts its runs, so the test sees whether the shortcut fired
        // without playing anything.
        auto playPause = std::make_shared<ScriptedCommand>("PlayPause");  // "space" runs it
        app.context->commands->add(playPause);
        app.attachRenderThread();
        app.createMainWindow();
        MainWindow& window = app.getMainWindow();
        ASSERT_TRUE(waitShown(window.window->handle));
        auto view = std::make_shared<KeyView>(app.context);
        view->uses = c.viewUsesKey;
        app.setCurrentView(view);
        ASSERT_EQ(app.getCurrentView(), view) << c.name;
        sendKey(window.window->handle, GDK_KEY_space);
        // The GTK key value must arrive as the matching virtual key code, and exactly once for one
        // press.
        EXPECT_EQ(view->keys, std::vector<int>{nimbwin::VK_SPACE}) << c.name;
        EXPECT_EQ(playPause->runs(), c.shortcutRuns) << c.name;
        // Rendering stops before the view and the application leave scope at the end of this
        // round.
        app.getMainWindow().stopRendering();
    }
}

// On the library screen (the first one) letters are search text, but held with Ctrl or Alt they
// are the shortcuts the menu shows.
TEST_F(MainWindowTest, CtrlLettersOnTheLibraryScreenRunTheirShortcutsWithTheRenderingThread) {
    ShellApp app(R"({"mainWindow": {"pos": {"x": 0, "y": 0, "w": 800, "h": 500}}})");
    auto open = std::make_shared<ScriptedCommand>("Open");  // ctrl+O
    auto undo = std::make_shared<ScriptedCommand>("Undo");  // ctrl+Z
    app.context->commands->add(open);
    app.context->commands->add(undo);
    app.attachRenderThread();
    app.createMainWindow();
    MainWindow& window = app.getMainWindow();
    ASSERT_TRUE(waitShown(window.window->handle));
    const std::shared_ptr<LibraryView> library = app.getLibraryView();
    app.setCurrentView(library);
    ASSERT_EQ(app.getCurrentView(), library);
    // The numbers are totals after the row, not changes, because all rows run in one application
    // and build on each other.
    struct Case {
        guint keyval;
        guint state;
        int openRuns;
        int undoRuns;
        std::wstring search;
    };
    // Ctrl+O brings Open to 1 and Ctrl+Z brings Undo to 1, both leaving the search empty. The
    // plain keys then change only the text, first to "O" and then to "O ", so the space is typed
    // and not taken as a shortcut.
    const Case cases[] = {
        {GDK_KEY_o, GDK_CONTROL_MASK, 1, 0, L""},
        {GDK_KEY_z, GDK_CONTROL_MASK, 1, 1, L""},
        {GDK_KEY_o, 0, 1, 1, L"O"},  // a plain letter searches
        {GDK_KEY_space, 0, 1, 1, L"O "},
    };
    for (const Case& c : cases) {
        sendKey(window.window->handle, c.keyval, c.state);
        EXPECT_EQ(open->runs(), c.openRuns) << c.keyval << " " << c.state;
        EXPECT_EQ(undo->runs(), c.undoRuns) << c.keyval << " " << c.state;
        EXPECT_EQ(library->getSearchText(), c.search) << c.keyval << " " << c.state;
    }
    window.stopRendering();
}

GtkAllocation allocationOf(GtkWidget* widget) {
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    return allocation;
}

TEST_F(MainWindowTest, ToolbarAndClientWindowFillTheClientAreaAfterOpeningAndResizing) {
    ShellApp app(R"({"mainWindow": {"pos": {"x": 0, "y": 0, "w": 1000, "h": 600}}})");
    create(app);
    MainWindow& window = app.getMainWindow();
    // Pass 0 checks the layout at the opening size, and pass 1 the layout after the move to
    // 1200x700.
    for (int pass = 0; pass < 2; ++pass) {
        const bool filled = pumpUntil([&] {
            const GtkAllocation client = allocationOf(window.window->client());
            const GtkAllocation strip = allocationOf(window.toolbar.window()->handle);
            const GtkAllocation area = allocationOf(window.clientWindow.window->handle);
            // The toolbar sits on top and the client window takes the rest. With a client height
            // of 560 and a strip of 40, the area must start at 40 and be 520 high.
            return strip.width == client.width && area.y == strip.height && area.width == client.width &&
                   area.height == client.height - strip.height;
        });
        EXPECT_TRUE(filled) << "pass " << pass;
        window.window->move(0, 0, 1200, 700);
    }
}

}  // namespace
}  // namespace marqo::testing
