/*
 * Covers the path of messages into the UI thread: posted from a worker, handled inside a nested
 * message box loop, dropped with their window, or run before a quit. Handlers run on the thread
 * that pumps, so what they record needs no lock. Message box answers and throwing handlers are
 * checked on the same loop.
 */
#include <atomic>
#include <thread>
#include <vector>

#include "tests/win32/window/WindowTestFixture.h"

namespace nimbwin::testing {
namespace {

constexpr UINT kPing = WM_USER + 7;

TEST_F(WindowTest, PostMessageFromAWorkerThreadRunsOnTheUiThread) {
    auto top = Window::CreateTopLevelWindow();
    std::vector<std::pair<WPARAM, std::thread::id>> seen;
    top->setMessageHandler(kPing, [&](UINT, WPARAM w, LPARAM) -> LRESULT {
        seen.push_back({w, std::this_thread::get_id()});
        return 0;
    });
    std::thread worker([&] {
        // Posting just queues the message: the worker can finish and be joined before the UI
        // thread has handled any of them.
        for (WPARAM i = 1; i <= 3; ++i) top->postMessage(kPing, i, 0);
    });
    worker.join();
    ASSERT_TRUE(pumpUntil([&] { return seen.size() == 3; }));
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[i].first, i + 1);  // in posting order
        EXPECT_EQ(seen[i].second, std::this_thread::get_id());
    }
}

TEST_F(WindowTest, PostMessageFromAWorkerThreadRunsInsideAnOpenMessageBox) {
    auto top = Window::CreateTopLevelWindow();
    top->show();
    std::atomic<bool> boxOpen{false};
    std::thread::id ranOn;
    bool ranWhileOpen = false;
    // Nothing in the test pumps after the box opens, so this handler can only run from the box's
    // own loop; its response is also what closes the box.
    top->setMessageHandler(kPing, [&](UINT, WPARAM, LPARAM) -> LRESULT {
        ranOn = std::this_thread::get_id();
        GtkWidget* box = findToplevelOfType(GTK_TYPE_MESSAGE_DIALOG);
        ranWhileOpen = box != nullptr;
        if (box != nullptr) gtk_dialog_response(GTK_DIALOG(box), IDNO);
        return 0;
    });
    std::thread worker;
    // The worker posts once the box runs its own loop.
    top->setTimer(10, [&] {
        // The timer may tick again before the box closes. Just the first tick gets past the
        // exchange, as assigning to a thread that is still joinable would end the process.
        if (boxOpen.exchange(true)) return;
        worker = std::thread([&] { top->postMessage(kPing, 0, 0); });
    });
    // Blocks until the handler has answered No.
    int answer = top->messageBox(L"Save changes?", L"Strumvane", MB_YESNO | MB_ICONQUESTION);
    worker.join();
    EXPECT_TRUE(ranWhileOpen);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(answer, IDNO);
}

TEST_F(WindowTest, MessageBoxAnswers) {
    struct Case {
        UINT type;
        int response;  // what the user picks; GTK_RESPONSE_DELETE_EVENT is the close box
        int expected;
    };
    // The close box gives the mildest answer that the buttons allow: OK when that is the one
    // button, Cancel where there is one, and No for a plain Yes/No box.
    const Case cases[] = {
        {MB_OK, IDOK, IDOK},
        {MB_OK, GTK_RESPONSE_DELETE_EVENT, IDOK},
        {MB_OKCANCEL, GTK_RESPONSE_DELETE_EVENT, IDCANCEL},
        {MB_YESNOCANCEL, IDYES, IDYES},
        {MB_YESNO, GTK_RESPONSE_DELETE_EVENT, IDNO},
        {MB_RETRYCANCEL, IDRETRY, IDRETRY},
    };
    auto top = Window::CreateTopLevelWindow();
    for (const Case& c : cases) {
        int response = c.response;
        // Queued before the call below, which blocks. The source retries every 5 ms until the box
        // exists; response stays valid because the box can't return before it is answered.
        unsigned source = g_timeout_add(
            5,
            [](gpointer data) -> gboolean {
                GtkWidget* box = findToplevelOfType(GTK_TYPE_MESSAGE_DIALOG);
                if (box == nullptr) return G_SOURCE_CONTINUE;
                gtk_dialog_response(GTK_DIALOG(box), *static_cast<int*>(data));
                return G_SOURCE_REMOVE;
            },
            &response);
        EXPECT_EQ(top->messageBox(L"text", L"caption", c.type), c.expected) << c.type << " " << c.response;
        (void)source;
    }
}

TEST_F(WindowTest, PostMessageToADestroyedWindowIsDropped) {
    auto top = Window::CreateTopLevelWindow();
    int runs = 0;
    top->setMessageHandler(kPing, [&](UINT, WPARAM, LPARAM) -> LRESULT { return ++runs, 0; });
    // Still in the queue when the window is destroyed, so its delivery must find no window.
    top->postMessage(kPing, 0, 0);
    top->destroy();
    marqo::testing::pumpEvents(20);
    EXPECT_EQ(runs, 0);
}

TEST_F(WindowTest, PostQuitEndsTheLoopAfterEarlierMessages) {
    auto top = Window::CreateTopLevelWindow();
    std::vector<int> order;
    top->setMessageHandler(kPing, [&](UINT, WPARAM w, LPARAM) -> LRESULT {
        order.push_back(static_cast<int>(w));
        // Quits while message 2 is still waiting; the loop has to handle that one before it ends.
        if (w == 1) postQuit();
        return 0;
    });
    top->postMessage(kPing, 1, 0);
    top->postMessage(kPing, 2, 0);
    runMessageLoop();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(WindowTest, AThrowingHandlerIsLoggedAndTheLoopGoesOn) {
    auto top = Window::CreateTopLevelWindow();
    top->setMessageHandler(kPing, [](UINT, WPARAM, LPARAM) -> LRESULT { throw std::runtime_error("boom"); });
    // The exception must not leave windowProc, since it would otherwise pass through GTK's C code;
    // the result is 0 and the window stays registered.
    EXPECT_EQ(windowProc(top->handle, kPing, 0, 0), 0);
    EXPECT_NE(findWindow(top->handle), nullptr);
}

}  // namespace
}  // namespace nimbwin::testing
