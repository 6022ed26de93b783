/*
 * Exercises how UI controllers tell their listeners about changes, then the value rules of the
 * speed, track and zoom controllers built on that. A listener is registered with addListener, and
 * notify raises changeCount and passes the controller to the listeners that are still alive.
 * Registering does not keep a listener alive, so each test holds its own shared_ptr for as long as
 * it expects calls. The last test repeats registration and notification from several threads at
 * once, which is where the controller's listener list is shared.
 */
#include "audio/DocChangeController.h"
#include "audio/HiResTimer.h"
#include "audio/PlaybackPosController.h"
#include "audio/PlaybackSpeedController.h"
#include "audio/SelectedTrackController.h"
#include "audio/TimeZoomController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace marqo {
namespace {

// Records every call, optionally into a log shared with other listeners.
struct RecordingListener : UIControllerListener {
    // Borrowed, so the vector must outlive the last notify that reaches this listener; null means
    // the call is counted but not logged.
    std::vector<std::string>* order = nullptr;
    std::string name;
    int calls = 0;
    std::shared_ptr<UIController> lastController;

    void onControllerChange(const std::shared_ptr<UIController>& controller) override {
        ++calls;
        lastController = controller;
        if (order) order->push_back(name);
    }
};

TEST(UIController, TypeCodesPackFourLettersFirstInTheHighByte) {
    // Read as hexadecimal, 1684235111 is 0x64636367, the bytes of "dccg" from high to low.
    EXPECT_EQ(DocChangeController::create()->type(), 1684235111);
    EXPECT_EQ(PlaybackPosController::create(true)->type(), 1886157168);
    EXPECT_EQ(PlaybackSpeedController::create()->type(), 1886157171);
    EXPECT_EQ(SelectedTrackController::create()->type(), 1936028779);
    EXPECT_EQ(TimeZoomController::create(1, 0, 2)->type(), 1954180451);
}

TEST(UIController, NotifyWithoutListenersOnlyCounts) {
    auto controller = DocChangeController::create();
    controller->notify(controller);
    // The count records notifications, not deliveries, so it rises even when nobody is told.
    EXPECT_EQ(controller->changeCount.load(), 1);
    EXPECT_EQ(controller->listenerCount(), 0u);
}

TEST(UIController, NotifyCallsInRegistrationOrderAndPrunesDeadListeners) {
    auto controller = DocChangeController::create();
    std::vector<std::string> order;
    auto first = std::make_shared<RecordingListener>();
    auto dead = std::make_shared<RecordingListener>();
    auto last = std::make_shared<RecordingListener>();
    // One vector for all three listeners is what makes their relative order visible; separate logs
    // would only show that each was called.
    first->order = dead->order = last->order = &order;
    first->name = "first";
    dead->name = "dead";
    last->name = "last";
    controller->addListener(first);
    controller->addListener(dead);
    controller->addListener(last);
    // This was the only owner, so the listener dies here while its entry remains. If the
    // controller owned its listeners, "dead" would appear in the log below.
    dead.reset();
    ASSERT_EQ(controller->listenerCount(), 3u);  // a dead entry stays until the next notify

    controller->notify(controller);

    EXPECT_EQ(order, (std::vector<std::string>{"first", "last"}));
    EXPECT_EQ(controller->listenerCount(), 2u);
    EXPECT_EQ(first->lastController, controller);

    // A second round shows that removing the middle entry left the survivors registered and in
    // order.
    order.clear();
    controller->notify(controller);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "last"}));
}

TEST(UIController, ListenerMayRegisterAnotherDuringNotify) {
    auto controller = DocChangeController::create();
    auto late = std::make_shared<RecordingListener>();
    struct Registering : UIControllerListener {
        std::shared_ptr<UIControllerListener> toAdd;
        void onControllerChange(const std::shared_ptr<UIController>& c) override {
            // The exchange empties toAdd first, so the second notify registers nothing more.
            // Calling addListener from inside the callback also requires that notify does not hold
            // a non-recursive lock which addListener takes.
            if (toAdd) c->addListener(std::exchange(toAdd, nullptr));
        }
    };
    auto registering = std::make_shared<Registering>();
    registering->toAdd = late;
    controller->addListener(registering);

    controller->notify(controller);
    EXPECT_EQ(late->calls, 0);  // added during this notify: told from the next one on
    controller->notify(controller);
    EXPECT_EQ(late->calls, 1);
}

TEST(UIController, ThrowingListenerLeavesNotify) {
    struct Throwing : UIControllerListener {
        void onControllerChange(const std::shared_ptr<UIController>&) override {
            throw std::runtime_error("listener failed");
        }
    };
    auto controller = DocChangeController::create();
    auto throwing = std::make_shared<Throwing>();
    controller->addListener(throwing);
    EXPECT_THROW(controller->notify(controller), std::runtime_error);
}

TEST(UIController, SettersNotifyOnlyOnChange) {
    auto speed = PlaybackSpeedController::create();
    auto track = SelectedTrackController::create();
    // Registered with both controllers, so calls is a total over the two and lastController tells
    // which one spoke last.
    auto listener = std::make_shared<RecordingListener>();
    speed->addListener(listener);
    track->addListener(listener);

    // 100 and 0 must be the values a new controller starts with; with other defaults these calls
    // would count as changes.
    speed->setSpeed(100);
    track->setTrack(0);
    EXPECT_EQ(listener->calls, 0);
    EXPECT_EQ(speed->changeCount.load(), 0);
    EXPECT_EQ(track->changeCount.load(), 0);

    speed->setSpeed(75);
    EXPECT_EQ(speed->speedPercent.load(), 75);
    EXPECT_EQ(listener->lastController, speed);
    track->setTrack(3);
    EXPECT_EQ(track->trackIndex.load(), 3);
    EXPECT_EQ(listener->lastController, track);
    EXPECT_EQ(listener->calls, 2);
}

TEST(TimeZoomController, ZoomStepsCompoundAndClamp) {
    struct Case {
        double value, minimum, maximum;
        int32_t percent;
        double expected;
        bool notified;
    };
    // A step multiplies the current value by (100 + percent) / 100: 200 becomes 220, and -10 then
    // gives 198, not 200. In the last row 100 x 2.5 = 250 is raised to 500, then cut to 200. That
    // row expects a call, so create must leave the starting value as given.
    const Case cases[] = {
        {200, 50, 1000, 10, 220, true},    {220, 50, 1000, -10, 198, true}, {200, 50, 1000, 0, 200, false},
        {900, 50, 1000, 50, 1000, true},    // beyond the maximum: exactly the maximum
        {100, 50, 1000, -90, 50, true},     // below the minimum: exactly the minimum
        {1000, 50, 1000, 10, 1000, false},  // already at the maximum: no change, no call
        {100, 500, 200, 150, 200, true},    // minimum above maximum: the maximum wins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " by " + std::to_string(c.percent));
        auto zoom = TimeZoomController::create(c.value, c.minimum, c.maximum);
        auto listener = std::make_shared<RecordingListener>();
        zoom->addListener(listener);
        zoom->zoomBy(c.percent);
        EXPECT_DOUBLE_EQ(zoom->value, c.expected);
        EXPECT_EQ(listener->calls, c.notified ? 1 : 0);
    }
}

TEST(HiResTimer, NeverRunsBackwards) {
    auto timer = HiResTimer::create();
    const int64_t first = timer->elapsedMs();
    EXPECT_GE(first, 0);
    // Two reads can fall within the same millisecond, so equality has to pass.
    EXPECT_GE(timer->elapsedMs(), first);
}

// Screens register on the UI and rendering threads while a worker notifies.
TEST(UIControllerThread, ConcurrentRegistrationAndNotify) {
    auto controller = DocChangeController::create();
    std::atomic<bool> stop{false};
    std::atomic<int> calls{0};
    struct Counting : UIControllerListener {
        // Points to a counter outside the listener, because most of these listeners are gone
        // before the total is read.
        std::atomic<int>* calls;
        explicit Counting(std::atomic<int>* c) : calls(c) {}
        void onControllerChange(const std::shared_ptr<UIController>&) override { calls->fetch_add(1); }
    };
    auto kept = std::make_shared<Counting>(&calls);
    controller->addListener(kept);

    std::thread notifier([&] {
        while (!stop.load()) controller->notify(controller);
    });
    std::vector<std::thread> registrars;
    for (int t = 0; t < 2; ++t) {
        registrars.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                // Loses its owner at the end of each pass, so entries expire while the other
                // thread may be walking the list.
                auto shortLived = std::make_shared<Counting>(&calls);
                controller->addListener(shortLived);
            }
        });
    }
    // The registrars finish before stop is set, so notifying overlaps the registrations. Joining
    // the notifier next leaves the final notify and the count to this thread alone.
    for (auto& r : registrars) r.join();
    stop.store(true);
    notifier.join();

    controller->notify(controller);  // prunes every short-lived entry
    EXPECT_EQ(controller->listenerCount(), 1u);
    // Holds even if the notifier thread never completed a pass, since the final notify above
    // reaches the kept listener.
    EXPECT_GT(calls.load(), 0);
}

}  // namespace
}  // namespace marqo
