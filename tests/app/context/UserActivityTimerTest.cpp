/*
 * Checks a timer that turns inactive a configured time after the last touch. The fixture writes
 * the configuration, builds the timer from it and hands it a clock that returns `now`, so a test
 * moves time by adding ticks. Only the test of systemTicks reads the real clock.
 */
#include "app/context/UserActivityTimer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "foundation/base/TextConversion.h"
#include "foundation/config/Config.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace marqo {
namespace {

namespace fs = std::filesystem;

// One tick is 100 ns, so 10,000 of them make a millisecond.
constexpr int64_t kTicksPerMs = 10000;

// A configuration of one asset file, and a clock the test moves.
class UserActivityTimerTest : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directories(base / "config"); }

    std::unique_ptr<UserActivityTimer> makeTimer(const std::string& configJson) {
        std::ofstream(base / "config/a.json") << configJson;
        config = std::make_unique<Config>(std::make_shared<brisel::AssetManager>(base.path().wstring()),
                                          fs::path());
        return std::make_unique<UserActivityTimer>(*config, [this] { return now; });
    }

    testing::LogCapture capture;
    testing::TempDir base{"sv_activity"};
    std::unique_ptr<Config> config;
    int64_t now = 1'000'000 * kTicksPerMs;
};

TEST_F(UserActivityTimerTest, StartsInactiveAndATouchMakesItActiveUpToAndIncludingTheThreshold) {
    auto timer = makeTimer("{}");
    EXPECT_EQ(timer->getThresholdMs(), 1000);
    EXPECT_FALSE(timer->isActive());
    timer->touch();
    EXPECT_TRUE(timer->isActive());
    now += 1000 * kTicksPerMs;
    EXPECT_TRUE(timer->isActive());
    now += kTicksPerMs - 1;  // 1000.9999 ms truncates to 1000
    EXPECT_TRUE(timer->isActive());
    now += 1;
    EXPECT_FALSE(timer->isActive());
}

TEST_F(UserActivityTimerTest, OnceInactiveItStaysSoUntilTheNextTouchEvenIfTheClockGoesBack) {
    auto timer = makeTimer(R"({"userActivityTimeTresholdMs": 50})");
    EXPECT_EQ(timer->getThresholdMs(), 50);
    timer->touch();
    now += 51 * kTicksPerMs;
    EXPECT_FALSE(timer->isActive());
    // The clock is back at the moment of the touch, where the elapsed time is 0. The timer still
    // reads inactive, because the isActive call above has already ended the activity.
    now -= 51 * kTicksPerMs;
    EXPECT_FALSE(timer->isActive());
    timer->touch();
    EXPECT_TRUE(timer->isActive());
}

TEST_F(UserActivityTimerTest, TheSystemClockCountsHundredNanosecondTicks) {
    const int64_t a = UserActivityTimer::systemTicks();
    usleep(2000);
    const int64_t b = UserActivityTimer::systemTicks();
    // A clock in microseconds would give about 2,000 here and miss the lower bound of 20,000.
    EXPECT_GE(b - a, 2 * kTicksPerMs);
    EXPECT_LT(b - a, 10'000 * kTicksPerMs);
}

TEST_F(UserActivityTimerTest, TimeUntilIdleCountsDownToTheThresholdThenStaysUnknown) {
    auto timer = makeTimer("{}");
    EXPECT_EQ(timer->msUntilIdle(), -1);
    timer->touch();
    EXPECT_EQ(timer->msUntilIdle(), 1000);
    now += 400 * kTicksPerMs;
    EXPECT_EQ(timer->msUntilIdle(), 600);
    now += 600 * kTicksPerMs;
    // At exactly 1000 ms the timer is still active, so 0 differs from -1, which stands for never
    // touched or already idle.
    EXPECT_EQ(timer->msUntilIdle(), 0);
    now += 1 * kTicksPerMs;
    EXPECT_EQ(timer->msUntilIdle(), -1);
}

}  // namespace
}  // namespace marqo
