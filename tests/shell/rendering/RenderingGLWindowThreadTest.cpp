// An OpenGL window joined to the rendering thread under Xvfb: the view's pixels on the screen,
// mouse input with the state after the event, the wheel in view pixels, resize bursts, the debug
// overlay, a throwing frame, unbinding before the window goes, moving to another window, the
// set-view sequence and the frame-times seam.
#include "tests/shell/rendering/RenderingFixture.h"
// After GoogleTest: Xlib's macros clash with its names.
#include <gdk/gdkkeysyms.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <utility>

#include "platform/gl/EarlyGlContext.h"
#include "platform/gl/GlxContext.h"
#include "shell/rendering/WindowWrapperWin.h"
#include "tests/support/LogCapture.h"

namespace marqo::testing {
namespace {

using RenderingGLWindowThreadTest = RenderingTest;

// Compares the seven flags one by one, so a single differing flag fails the case, and describe()
// then spells out both sides. A flag added to MouseModifiers must be added to both functions, or a
// difference in it passes unnoticed.
bool sameModifiers(const MouseModifiers& a, const MouseModifiers& b) {
    return a.control == b.control && a.left == b.left && a.middle == b.middle && a.right == b.right &&
           a.shift == b.shift && a.x1 == b.x1 && a.x2 == b.x2;
}

// Each name ends in a space so that the failure message can append its next word directly: control
// and left give "control left ", and no flags give an empty string.
std::string describe(const MouseModifiers& m) {
    std::string out;
    if (m.control) out += "control ";
    if (m.left) out += "left ";
    if (m.middle) out += "middle ";
    if (m.right) out += "right ";
    if (m.shift) out += "shift ";
    if (m.x1) out += "x1 ";
    if (m.x2) out += "x2 ";
    return out;
}

TEST_F(RenderingGLWindowThreadTest, DrawsTheViewIntoTheWindowAndFollowsIt) {
    SV_REQUIRE_THREAD_CONTEXT();
    auto view = shownView();
    EXPECT_TRUE(pixelBecomes(5, 5, 0xFF0000));
    // Near the corner opposite (5, 5) of the 320 by 240 view: a frame that covers only part of the
    // window fails here.
    EXPECT_TRUE(pixelBecomes(314, 234, 0xFF0000));
    // The colour is set before the request, so the frame that answers the request already reads
    // the new one.
    view->colour = 0x0000FF;
    view->requestRedraw();
    EXPECT_TRUE(pixelBecomes(160, 120, 0x0000FF));
}

TEST_F(RenderingGLWindowThreadTest, MouseInputCarriesTheStateAfterTheEvent) {
    SV_REQUIRE_THREAD_CONTEXT();
    auto view = shownView();
    GtkWidget* area = glWindow->getWindow()->client();
    enum Kind { Press, Release, Motion };
    struct Case {
        Kind kind;
        guint button;
        // The GDK state describes the moment before the event: a press lacks its own button's bit
        // and a release still has it. The handler has to add the one and remove the other.
        guint stateBefore;
        int x, y;
        const char* expectedCall;
        MouseModifiers expected;
    };
    // The fifth case traced: releasing button 3 arrives with BUTTON3 and SHIFT set, the released
    // button is taken out, and only shift is left. The sixth goes the other way: pressing button 2
    // while button 1 is held must report left and middle.
    const Case cases[] = {
        {Press, 1, 0, 10, 20, "leftDown", {.left = true}},
        {Motion, 0, GDK_BUTTON1_MASK | GDK_CONTROL_MASK, 12, 22, "move", {.control = true, .left = true}},
        {Release, 1, GDK_BUTTON1_MASK, 14, 24, "leftUp", {}},
        {Press,
         3,
         GDK_SHIFT_MASK | GDK_CONTROL_MASK,
         30,
         40,
         "rightDown",
         {.control = true, .right = true, .shift = true}},
        {Release, 3, GDK_BUTTON3_MASK | GDK_SHIFT_MASK, 31, 41, "rightUp", {.shift = true}},
        {Press, 2, GDK_BUTTON1_MASK, 50, 60, "middleDown", {.left = true, .middle = true}},
        {Release, 2, GDK_BUTTON2_MASK, 51, 61, "middleUp", {}},
        {Motion, 0, 0, 300, 200, "move", {}},
    };
    size_t expectedCalls = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.expectedCall) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
        if (c.kind == Motion) {
            sendMotion(area, c.x, c.y, c.stateBefore);
        } else {
            sendButton(area, c.kind == Press, c.button, c.x, c.y, c.stateBefore);
        }
        ++expectedCalls;
        // Each event is waited for before the next is sent, so back() is the call this case
        // caused. An ASSERT is needed because back() on an empty list is undefined.
        ASSERT_TRUE(pumpUi([&] { return view->callsSnapshot().size() >= expectedCalls; }));
        const ViewCall call = view->callsSnapshot().back();
        EXPECT_EQ(call.kind, c.expectedCall);
        EXPECT_EQ(call.x, c.x);
        EXPECT_EQ(call.y, c.y);
        EXPECT_TRUE(sameModifiers(call.modifiers, c.expected))
            << "got " << describe(call.modifiers) << "wanted " << describe(c.expected);
    }
    // One call for each case in total: an event delivered twice would leave a surplus here even if
    // its last copy looked right.
    EXPECT_EQ(view->callsSnapshot().size(), std::size(cases));
}

TEST_F(RenderingGLWindowThreadTest, WheelReachesTheViewInItsOwnPixels) {
    SV_REQUIRE_THREAD_CONTEXT();
    auto view = shownView();
    GtkWidget* area = glWindow->getWindow()->client();
    GdkRectangle origin = screenRectOf(area);
    ASSERT_GT(origin.x, 0);  // the top-level sits at (100, 100): screen and view pixels differ
    // The last two coordinates are screen pixels. If the area began at (100, 130), this scroll
    // would be sent at (130, 170) and must still reach the view as (30, 40).
    sendScroll(area, GDK_SCROLL_UP, 0, origin.x + 30, origin.y + 40);
    sendScroll(area, GDK_SCROLL_DOWN, 0, origin.x + 200, origin.y + 7, GDK_CONTROL_MASK);
    // Both scrolls are sent before any wait, so the checks by index also show that they keep their
    // order and are not merged into one call.
    ASSERT_TRUE(pumpUi([&] { return view->callsSnapshot().size() >= 2; }));
    std::vector<ViewCall> calls = view->callsSnapshot();
    EXPECT_EQ(calls[0].kind, "wheel");
    // One notch is 120, the WHEEL_DELTA of Windows: positive for up, negative for down.
    EXPECT_EQ(calls[0].delta, 120);
    EXPECT_EQ(calls[0].x, 30);
    EXPECT_EQ(calls[0].y, 40);
    EXPECT_EQ(calls[1].delta, -120);
    EXPECT_EQ(calls[1].x, 200);
    EXPECT_EQ(calls[1].y, 7);
    EXPECT_TRUE(calls[1].modifiers.control);
}

// Calls the window's handlers directly and reads their results: 1 means the message was not
// handled, 0 that it was. The handlers are registered from the start, so it is the attached
// thread, not the registration, that decides.
TEST_F(RenderingGLWindowThreadTest, WithoutAThreadInputAndSizesAreNotHandled) {
    auto& handlers = glWindow->getWindow()->handlers;
    const nimbwin::UINT messages[] = {
        nimbwin::WM_LBUTTONDOWN, nimbwin::WM_LBUTTONUP,   nimbwin::WM_RBUTTONDOWN,
        nimbwin::WM_RBUTTONUP,   nimbwin::WM_MBUTTONDOWN, nimbwin::WM_MBUTTONUP,
        nimbwin::WM_MOUSEMOVE,   nimbwin::WM_MOUSEWHEEL,  nimbwin::WM_SIZE};
    for (nimbwin::UINT message : messages) {
        SCOPED_TRACE(message);
        // Checked first because operator[] inserts an empty handler for a missing message, which
        // would hide that the message was never registered.
        ASSERT_EQ(handlers.count(message), 1u);
        EXPECT_EQ(handlers[message](message, 0, 0), 1);
    }
    // With a thread attached the same messages are handled.
    SV_REQUIRE_THREAD_CONTEXT();
    for (nimbwin::UINT message : messages) {
        SCOPED_TRACE(message);
        EXPECT_EQ(handlers[message](message, 0, 0), 0);
    }
}

TEST_F(RenderingGLWindowThreadTest, InputBeforeTheFirstViewIsDropped) {
    SV_REQUIRE_THREAD_CONTEXT();
    GtkWidget* area = glWindow->getWindow()->client();
    // Sent while no view is set. Were this click kept for later instead of dropped, its calls at x
    // = 5 would stand before the press at x = 7 and the count of one below would fail.
    sendClick(area, 5, 5);
    pumpUiFor(50);
    auto view = shownView();
    sendButton(area, true, 1, 7, 8);
    ASSERT_TRUE(pumpUi([&] { return !view->callsSnapshot().empty(); }));
    // The wait above ends with the first call; this extra time lets a late one arrive before the
    // calls are counted.
    pumpUiFor(100);
    std::vector<ViewCall> calls = view->callsSnapshot();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].x, 7);
}

TEST_F(RenderingGLWindowThreadTest, ResizeBurstsLayTheViewOutToTheLatestSize) {
    SV_REQUIRE_THREAD_CONTEXT();
    auto view = shownView();
    // Waits for the layouts made while the view is first shown, so that they are not mistaken for
    // results of the burst. It also guarantees that back() below has an element.
    ASSERT_TRUE(pumpUi([&] { return view->layoutsSnapshot().size() >= 2; }));
    // Sizes handed on faster than the thread runs its tasks: each task reads the latest.
    for (float w : {100.0f, 150.0f, 200.0f, 250.0f}) thread->relayoutToAsync({10, 10, 10 + w, 10 + w / 2});
    // Only the size is handed on, not the position: the last rectangle runs from (10, 10) to (260,
    // 135), which gives 250 by 125 at the origin. Just the final layout is compared, since how
    // many of the earlier sizes get a layout of their own depends on timing.
    ASSERT_TRUE(pumpUi([&] { return view->layoutsSnapshot().back() == Rect{0, 0, 250, 125}; }));
    // Window resizes reach the view through the size handler, the last one winning.
    for (int w : {200, 260, 300}) {
        glWindow->setRect({0, 0, w, w / 2});
        pumpEvents();
    }
    EXPECT_TRUE(pumpUi([&] { return view->layoutsSnapshot().back() == Rect{0, 0, 300, 150}; }));
    // Close to the bottom right corner of the 300 by 150 window, so the frame itself, not only the
    // layout, must have the final size.
    EXPECT_TRUE(pixelBecomes(295, 145, 0xFF0000));
}

TEST_F(RenderingGLWindowThreadTest, OverlayShowsFromTheNextFrameAndGoesAgain) {
    SV_REQUIRE_THREAD_CONTEXT();
    auto view = shownView();
    // The overlay's dark box sits in the top right corner.
    ASSERT_TRUE(pixelBecomes(280, 20, 0xFF0000));
    // No redraw is requested here or when switching off, so on a view that is not animating the
    // switch itself has to bring about the next frame.
    thread->setOverlayOn(true);
    EXPECT_TRUE(thread->overlayOn());
    EXPECT_TRUE(pumpUi([&] { return pixelAt(280, 20) != 0xFF0000; }));
    // A point outside the box keeps the view's colour: the overlay is drawn on top of the view and
    // does not replace it.
    EXPECT_EQ(pixelAt(10, 200), 0xFF0000u);
    thread->setOverlayOn(false);
    EXPECT_TRUE(pixelBecomes(280, 20, 0xFF0000));
}

TEST_F(RenderingGLWindowThreadTest, AThrowingFrameEndsOnlyThatFrameAndIsLoggedOnce) {
    LogCapture log;
    SV_REQUIRE_THREAD_CONTEXT();
    auto view = shownView();
    ASSERT_TRUE(pixelBecomes(5, 5, 0xFF0000));
    view->throwInUpdate = true;
    view->requestRedraw();
    ASSERT_TRUE(pumpUi([&] { return log.contains("the view's update failed"); }));
    // Read after the first failure is in the log, so that frames presented before the view began
    // to throw are not held against the failing ones.
    const int64_t framesBefore = thread->framesDrawn();
    for (int i = 0; i < 3; ++i) {  // several failing frames
        // Waiting for idle before each request keeps the requests from merging into one frame, so
        // the view really fails several times.
        ASSERT_TRUE(pumpUi([&] { return thread->idle(); }));
        view->requestRedraw();
    }
    ASSERT_TRUE(pumpUi([&] { return thread->idle(); }));
    EXPECT_EQ(thread->framesDrawn(), framesBefore);  // no failed frame is presented
    view->throwInUpdate = false;
    view->colour = 0x00FF00;
    view->requestRedraw();
    EXPECT_TRUE(pixelBecomes(5, 5, 0x00FF00));
    std::vector<std::string> errors = log.withPrefix("Strumvane E: ");
    // Four requests met a throwing view, one before the loop and three in it, yet a single error
    // is expected: repeats of the failure stay out of the log. The green pixel above shows that
    // the thread survived them.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
              "Strumvane E: RenderingGLThread frame: std::runtime_error: the view's update failed");
}

// A paused view is drawn only when something asks: each cause shows in a frame, and between
// requests the thread sleeps.
TEST_F(RenderingGLWindowThreadTest, APausedViewDrawsOnlyWhenSomethingAsks) {
    SV_REQUIRE_THREAD_CONTEXT();
    auto view = shownView();
    ASSERT_TRUE(pumpUi([&] { return thread->idle(); }));
    GtkWidget* area = glWindow->getWindow()->client();
    // Each cause runs alone from an idle thread, so a frame that follows can only come from that
    // cause. The lambdas capture by reference and are called within this test.
    const std::pair<const char*, std::function<void()>> causes[] = {
        {"the view's request", [&] { view->requestRedraw(); }},
        {"an invalidation", [&] { view->invalidate(); }},
        {"a frame request of the context", [&] { context->frames.request(); }},
        {"a due time", [&] { context->frames.requestAt(std::chrono::steady_clock::now()); }},
        {"input", [&] { sendMotion(area, 20, 30); }},
        {"a new size",
         [&] {
             glWindow->setRect({0, 0, 300, 200});
         }},
        {"an exposed window", [&] { thread->requestFrame(); }},
    };
    for (const auto& [name, cause] : causes) {
        SCOPED_TRACE(name);
        const int64_t before = thread->framesDrawn();
        // Flips the blue part, so the colour alternates between 0xFF0000 and 0xFF00FF. Each round
        // therefore expects another colour than the last, and a frame left over from the previous
        // round cannot pass. Changing the colour alone asks for no frame.
        view->colour = view->colour.load() ^ 0x0000FF;
        cause();
        // Waiting for idle as well as for a new frame means that no frame of this cause is left to
        // be counted for the next one.
        ASSERT_TRUE(pumpUi([&] { return thread->framesDrawn() > before && thread->idle(); }));
        EXPECT_TRUE(pixelBecomes(5, 5, view->colour.load()));
    }
    // Nothing asks: the thread sleeps and draws nothing however long the UI thread runs.
    const int64_t drawn = thread->framesDrawn();
    EXPECT_TRUE(thread->idle());
    pumpUiFor(100);
    EXPECT_EQ(thread->framesDrawn(), drawn);
}

// While the view asks for every next frame (an animation, playback), frames follow one another
// until it stops asking; the thread then sleeps again.
TEST_F(RenderingGLWindowThreadTest, AViewThatKeepsAskingIsDrawnUntilItStops) {
    SV_REQUIRE_THREAD_CONTEXT();
    auto view = shownView();
    ASSERT_TRUE(pumpUi([&] { return thread->idle(); }));
    // Set before the request, so the first frame already sees it and asks for the next. The single
    // request below could not account for the five further frames waited for.
    view->keepDrawing = true;
    view->requestRedraw();
    const int64_t before = thread->framesDrawn();
    ASSERT_TRUE(pumpUi([&] { return thread->framesDrawn() >= before + 5; }));
    view->keepDrawing = false;
    // Nothing tells the thread to sleep: once the view stops asking, it has to come to rest by
    // itself.
    EXPECT_TRUE(pumpUi([&] { return thread->idle(); }));
}

// The context made at program start, before any window, is the one the first window's frames use;
// it is handed out once.
TEST_F(RenderingGLWindowThreadTest, AContextMadeBeforeTheWindowDrawsIntoItThread) {
    // The display name tells the early context where to connect. The visual id is compared further
    // down, because GLX can bind a context only to a window with a compatible visual.
    const GlxSurface surface = glWindow->getWindow()->glSurface();
    startEarlyGlContext(surface.displayName, true);
    // Zero means that no context could be had within the 30 seconds. That fails the test where the
    // environment demands GL and skips it elsewhere.
    if (earlyGlVisual(true, std::chrono::seconds(30)) == 0) {
        if (HeadlessGlContext::requiredByEnvironment()) FAIL() << "no GLX context made before the window";
        GTEST_SKIP() << "no GLX context on this display";
    }
    EXPECT_EQ(earlyGlVisual(true), surface.visualId);
    EXPECT_EQ(earlyGlVisual(false), 0u);  // made for double-buffered windows only
    // One live context before attaching and still one after it: the thread took over the early
    // context. Had it made its own, the count would be 2.
    EXPECT_EQ(GlxContext::liveCount(), 1);
    ASSERT_TRUE(attachThread());
    EXPECT_EQ(GlxContext::liveCount(), 1);  // bound, not a second one
    EXPECT_EQ(takeEarlyGlContext(), nullptr);
    auto view = shownView();
    EXPECT_TRUE(pixelBecomes(5, 5, 0xFF0000));
    view->colour = 0x00FF00;
    view->requestRedraw();
    EXPECT_TRUE(pixelBecomes(314, 234, 0x00FF00));
    dropEarlyGlContext();  // joins the making thread, as the program does at exit
}

TEST_F(RenderingGLWindowThreadTest, ClosingWhileDrawingUnbindsBeforeTheWindowGoes) {
    LogCapture log;
    SV_REQUIRE_THREAD_CONTEXT();
    auto view = shownView();
    view->keepDrawing = true;
    view->requestRedraw();
    // Waits until frames are following one another, so that the unbinding below meets a thread
    // busy drawing, not an idle one.
    ASSERT_TRUE(pumpUi([&] { return view->frames.load() > 5; }));
    const int errorsBefore = GlxContext::ignoredErrorCount();
    EXPECT_TRUE(glWindow->unbindRenderThread());
    // Read once unbindRenderThread() has returned. The view still asks for every next frame, so a
    // count that stays the same later shows that no frame was running or started after that
    // return.
    const int framesAtUnbind = view->frames.load();
    EXPECT_EQ(GlxContext::liveCount(), 0);
    glWindow->getWindow()->destroy();
    // X errors arrive asynchronously. The sync makes the server work through all earlier requests,
    // so an error caused by destroying the window has arrived before the checks below.
    gdk_display_sync(gdk_display_get_default());
    pumpUiFor(200);
    EXPECT_EQ(view->frames.load(), framesAtUnbind);
    EXPECT_EQ(GlxContext::ignoredErrorCount(), errorsBefore);
    EXPECT_EQ(log.countWithPrefix("Strumvane W: GLX context: X error"), 0u);
    // The thread still runs and stops when asked.
    thread->requestStop();
    EXPECT_TRUE(thread->stopRequested());
}

TEST_F(RenderingGLWindowThreadTest, StartingOnAnotherWindowDestroysTheOldContext) {
    SV_REQUIRE_THREAD_CONTEXT();
    auto view = shownView();
    ASSERT_TRUE(pixelBecomes(5, 5, 0xFF0000));
    RenderingGLWindow other(context);
    other.build(top);
    // Starts at y = 250, below the 240 pixel high first window, so the two do not cover each
    // other.
    other.setRect({0, 250, 200, 290});
    waitShown(other.getWindow()->handle);
    // Moves the thread to the other window and back again. The first window brought the count of
    // contexts made to 1, so it is 2 after round 0 and 3 after round 1, while the live count stays
    // at 1 because each move destroys the context it leaves.
    for (int round = 0; round < 2; ++round) {
        RenderingGLWindow& from = round == 0 ? *glWindow : other;
        RenderingGLWindow& to = round == 0 ? other : *glWindow;
        // The old window lets go of the thread before the new one receives it, so the two never
        // hold it together. The view does not move along with the thread and is set again on the
        // new window.
        from.setRenderThread(nullptr);
        to.setRenderThread(thread);
        to.setView(view);
        ASSERT_TRUE(pumpUi([&] { return thread->contextsMade() == round + 2; }));
        EXPECT_EQ(GlxContext::liveCount(), 1);
    }
    view->colour = 0x00FF00;
    view->requestRedraw();
    EXPECT_TRUE(pixelBecomes(5, 5, 0x00FF00));
    other.getWindow()->destroy();
}

TEST_F(RenderingGLWindowThreadTest, SetViewActivatesOnTheUiThreadAndHandsTheViewOn) {
    auto first = std::make_shared<TestView>(context);
    // Without a thread the view is refused, not even stored.
    glWindow->setView(first);
    EXPECT_EQ(glWindow->getView(), nullptr);
    EXPECT_EQ(first->activations.load(), 0);

    SV_REQUIRE_THREAD_CONTEXT();
    glWindow->setView(first);
    EXPECT_EQ(glWindow->getView(), first);
    // Nothing is pumped between setView() and these checks, so activation, the window wrapper and
    // the first layout must be in place when the call returns. Only the first frame is waited for.
    EXPECT_EQ(first->activations.load(), 1);
    EXPECT_NE(std::dynamic_pointer_cast<WindowWrapperWin>(first->getWindowWrapper()), nullptr);
    ASSERT_FALSE(first->layoutsSnapshot().empty());
    EXPECT_EQ(first->layoutsSnapshot().front(), (Rect{0, 0, 320, 240}));
    ASSERT_TRUE(pumpUi([&] { return first->frames.load() > 0; }));

    // The same view again changes nothing.
    const size_t layouts = first->layoutsSnapshot().size();
    glWindow->setView(first);
    EXPECT_EQ(first->activations.load(), 1);
    EXPECT_EQ(first->deactivations.load(), 0);
    EXPECT_EQ(first->layoutsSnapshot().size(), layouts);

    auto second = std::make_shared<TestView>(context);
    second->colour = 0x0000FF;
    glWindow->setView(second);
    EXPECT_EQ(first->deactivations.load(), 1);
    // The replaced view also loses its window wrapper, so it can no longer send cursor or scroll
    // requests to a window that shows another view.
    EXPECT_EQ(first->getWindowWrapper(), nullptr);
    EXPECT_EQ(second->activations.load(), 1);
    EXPECT_TRUE(pixelBecomes(5, 5, 0x0000FF));

    // An empty view deactivates the shown one; the thread goes on drawing it when asked.
    glWindow->setView(nullptr);
    EXPECT_EQ(glWindow->getView(), nullptr);
    EXPECT_EQ(second->deactivations.load(), 1);
    EXPECT_EQ(second->getWindowWrapper(), nullptr);
    const int framesBefore = second->frames.load();
    second->requestRedraw();
    EXPECT_TRUE(pumpUi([&] { return second->frames.load() > framesBefore; }));
}

TEST_F(RenderingGLWindowThreadTest, DestroyingTheThreadJoinsItWithoutAStopRequest) {
    SV_REQUIRE_THREAD_CONTEXT();
    auto view = shownView();
    view->keepDrawing = true;
    view->requestRedraw();
    ASSERT_TRUE(pumpUi([&] { return view->frames.load() > 3; }));
    glWindow->unbindRenderThread();
    // The window shares ownership of the thread. Without this, the reset below would not drop the
    // last reference and the thread would live on.
    glWindow->setRenderThread(nullptr);
    EXPECT_FALSE(thread->stopRequested());
    thread.reset();  // the last reference: stops and joins
    const int frames = view->frames.load();
    pumpUiFor(100);
    // The view never stopped asking for frames, so a count that stands still means that the thread
    // has ended, not that it is asleep.
    EXPECT_EQ(view->frames.load(), frames);
    EXPECT_EQ(GlxContext::liveCount(), 0);
}

TEST_F(RenderingGLWindowThreadTest, FrameTimesGoToTheFileTheEnvironmentNames) {
    // The process id keeps test runs going on at the same time from sharing a file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("sv_frame_times_" + std::to_string(::getpid()) + ".txt");
    std::filesystem::remove(file);
    ::setenv("STRUMVANE_TEST_FRAME_TIMES", file.c_str(), 1);
    // The variable is set only around the attaching, so the thread must pick up the name by then.
    // The result is kept and judged afterwards, so that neither the failure nor the skip leaves
    // the variable set for later tests.
    const bool attached = attachThread();
    ::unsetenv("STRUMVANE_TEST_FRAME_TIMES");
    if (!attached) {
        if (HeadlessGlContext::requiredByEnvironment()) FAIL() << "no GLX context made";
        GTEST_SKIP() << "no GLX context on this display";
    }
    auto view = shownView();
    view->keepDrawing = true;
    view->requestRedraw();
    ASSERT_TRUE(pumpUi([&] { return thread->framesDrawn() >= 3; }));
    std::ifstream in(file);
    std::string header;
    std::getline(in, header);
    EXPECT_EQ(header, "# view render_us overlay_us present_us frame_us");
    int lines = 0;
    int viewType = 0;
    int64_t render = -1, overlay = -1, present = -1, frame = -1;
    while (in >> viewType >> render >> overlay >> present >> frame) {
        ++lines;
        EXPECT_EQ(viewType, ViewGL::kLibrary);
        EXPECT_GE(render, 0);
        // The whole frame takes at least as long as the parts measured in it: with 400 for render
        // and 100 for present, it must be 500 or more.
        EXPECT_GE(frame, render + present);
    }
    // Three frames were drawn but two lines suffice, since the file is read while the thread is
    // still running and its newest line may not be there yet.
    EXPECT_GE(lines, 2);
    glWindow->unbindRenderThread();
    glWindow->setRenderThread(nullptr);
    // Ends the thread before the file is removed, so nothing writes to it any more. As above, the
    // window has to give up its reference first.
    thread.reset();
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace marqo::testing
