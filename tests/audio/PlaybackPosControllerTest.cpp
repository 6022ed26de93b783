/*
 * Checks the playback clock's arithmetic with a timer moved by hand, so that every expected
 * position is exact and no test has to sleep. A test reports a position, speed and playing flag
 * through update(), moves the timer, calls tick() to take in the new time, and then reads
 * position(). The order matters: moving the timer alone leaves position() unchanged.
 */
#include "audio/PlaybackPosController.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace marqo {
namespace {

// A timer the test moves by hand.
struct ManualTimer : HiResTimer {
    std::atomic<int64_t> now{0};
    int64_t elapsedMs() const override { return now.load(); }
};

// Counts from the moment the clock is built, so notifications from a test's opening update() are
// included.
struct Counting : UIControllerListener {
    int calls = 0;
    void onControllerChange(const std::shared_ptr<UIController>&) override { ++calls; }
};

struct Clock {
    std::shared_ptr<ManualTimer> timer = std::make_shared<ManualTimer>();
    std::shared_ptr<PlaybackPosController> clock;
    std::shared_ptr<Counting> listener = std::make_shared<Counting>();
    Clock() {
        clock = PlaybackPosController::create(true, timer);
        clock->addListener(listener);
    }
};

TEST(PlaybackPosController, ExtrapolatesAtTheSpeedWhilePlaying) {
    for (const auto& [speed, expected] : {std::pair{100, 1000}, {50, 500}, {150, 1500}}) {
        Clock c;
        c.clock->update(0, speed, true);
        c.timer->now = 1000;
        EXPECT_EQ(c.clock->position(), 0) << "position reflects the last tick only";
        c.clock->tick();
        EXPECT_EQ(c.clock->position(), expected) << "speed " << speed;
    }
}

TEST(PlaybackPosController, StandsStillWhenNotPlaying) {
    Clock c;
    c.clock->update(1234, 100, false);
    c.timer->now = 60'000;
    c.clock->tick();
    EXPECT_EQ(c.clock->position(), 1234);
}

// The opening update(0, 100, true) anchors position 0 at time 0, so at 100 % the timer value is
// also the extrapolated position. A timer at 949 against a report of 1000 differs by 51 and
// re-anchors; 950 differs by exactly 50 and does not.
TEST(PlaybackPosController, ReanchorsOnlyBeyondFiftyMsOrOnSpeedChange) {
    struct Case {
        const char* name;
        int64_t extrapolatedMs;  // where the clock stands when the report arrives
        int64_t reportedMs;
        int32_t speed;
        bool reanchors;
    };
    const Case cases[] = {
        {"40 ms drift", 960, 1000, 100, false},
        {"exactly 50 ms", 950, 1000, 100, false},
        {"51 ms drift", 949, 1000, 100, true},
        {"51 ms ahead", 1051, 1000, 100, true},
        {"speed change without drift", 1000, 1000, 75, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Clock c;
        c.clock->update(0, 100, true);
        c.timer->now = k.extrapolatedMs;
        testing::LogCapture log;
        c.clock->update(k.reportedMs, k.speed, true);
        EXPECT_TRUE(c.clock->playing.load());
        // No tick() came before this, so update() itself has to read the timer.
        EXPECT_EQ(c.clock->nowMs.load(), k.extrapolatedMs);
        if (k.reanchors) {
            EXPECT_EQ(log.lines,
                      std::vector<std::string>{"Strumvane I: PlaybackPosController time correction"});
            EXPECT_EQ(c.listener->calls, 1);
            EXPECT_EQ(c.clock->basePosMs.load(), k.reportedMs);
            EXPECT_EQ(c.clock->baseTimeMs.load(), k.extrapolatedMs);
            EXPECT_EQ(c.clock->speedPercent.load(), k.speed);
            // The base time equals nowMs here, so nothing is extrapolated on top of the reported
            // position.
            EXPECT_EQ(c.clock->position(), k.reportedMs);
        } else {
            EXPECT_TRUE(log.lines.empty());
            // Zero also shows that the opening update() notified nobody.
            EXPECT_EQ(c.listener->calls, 0);
            EXPECT_EQ(c.clock->position(), k.extrapolatedMs);
        }
    }
}

TEST(PlaybackPosController, NegativeRunUpAdvancesThroughZero) {
    Clock c;
    c.clock->update(-2000, 100, true);
    c.timer->now = 1500;
    c.clock->tick();
    // -2000 + 1500 = -500: a negative position is not clamped to zero.
    EXPECT_EQ(c.clock->position(), -500);
    c.timer->now = 2500;
    c.clock->tick();
    EXPECT_EQ(c.clock->position(), 500);
}

TEST(PlaybackPosController, ExtrapolationTruncatesTowardZero) {
    Clock c;
    c.timer->now = 100;
    c.clock->update(0, 33, true);  // anchored at timer 100
    // Another thread re-anchored after the last tick: the time difference is negative.
    c.clock->nowMs = 93;
    // Rounding down would give -3 instead.
    EXPECT_EQ(c.clock->position(), -2);  // -7 * 33 / 100 = -2.31
}

TEST(PlaybackPosController, PausingFreezesAtTheExtrapolationOnlyBeyondTheDrift) {
    // Once paused, the clock shows its base position without extrapolating. A pause at 40 ms is
    // within the 50 ms tolerance, so the base stays 0 and the clock falls back to it; a pause at
    // 200 ms exceeds it and 200 becomes the base.
    for (const auto& [playedMs, frozenMs] : {std::pair{40, 0}, {200, 200}}) {
        Clock c;
        c.clock->update(0, 100, true);
        c.timer->now = playedMs;
        c.clock->tick();
        c.clock->update(c.clock->position(), 100, false);
        c.timer->now = playedMs + 1000;
        c.clock->tick();
        EXPECT_EQ(c.clock->position(), frozenMs) << "paused after " << playedMs << " ms";
    }
}

TEST(PlaybackPosController, MarkersAreMadeEnabledOrDisabled) {
    EXPECT_TRUE(PlaybackPosController::create(true)->enabled.load());
    EXPECT_FALSE(PlaybackPosController::create(false)->enabled.load());
    EXPECT_EQ(PlaybackPosController::create(true)->position(), 0);
}

}  // namespace
}  // namespace marqo
