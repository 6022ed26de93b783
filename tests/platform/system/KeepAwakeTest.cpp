// The keep-awake request against a bus of the test's own with a screen saver and a logind that
// count what they are asked.
#include "platform/system/KeepAwake.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "tests/support/FakeScreenSaver.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestBus.h"

namespace platform {
namespace {

using marqo::testing::FakeScreenSaver;
using marqo::testing::ScopedEnv;
using marqo::testing::TestBus;

constexpr std::chrono::seconds kSettle{10};  // bounds a failure only

// Puts KeepAwake on a private bus where the fake service counts its calls. KeepAwake is used
// through static calls, so its state outlasts a test and TearDown has to shut it down.
class KeepAwakeThread : public ::testing::Test {
  protected:
    void SetUp() override {
        // When an ASSERT here fails, the test body is skipped but TearDown still runs, with
        // service possibly null; resetting a null pointer does nothing.
        ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start (scripts/setup.sh installs it)";
        // One bus stands in for both the session and the system bus. The addresses must be set
        // before the first acquire.
        sessionBus = std::make_unique<ScopedEnv>("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str());
        systemBus = std::make_unique<ScopedEnv>("DBUS_SYSTEM_BUS_ADDRESS", bus.address().c_str());
        service = std::make_unique<FakeScreenSaver>(bus.address());
        ASSERT_TRUE(service->ready());
    }
    void TearDown() override {
        // Shutdown comes first, while the fake service is still there to receive the last
        // releases.
        KeepAwake::shutdown();
        service.reset();
    }

    // Members are destroyed in reverse order, so the bus, declared first, goes last, after its
    // users.
    TestBus bus;
    std::unique_ptr<ScopedEnv> sessionBus, systemBus;
    std::unique_ptr<FakeScreenSaver> service;
};

TEST_F(KeepAwakeThread, PlayInhibitsOnceStopOnAnotherThreadLetsGoAndExitLeavesNone) {
    // Play: one screen-saver inhibition and one sleep lock.
    KeepAwake::acquire();
    // The bus calls may still be under way when acquire returns, so the counts are read only once
    // things have settled.
    ASSERT_TRUE(KeepAwake::waitSettled(kSettle));
    EXPECT_EQ(service->inhibits(), 1);
    EXPECT_EQ(service->activeInhibits(), 1);
    EXPECT_EQ(service->sleepLocksHeld(), 1);

    // The end of the song, on the thread that noticed it.
    std::thread([] { KeepAwake::release(); }).join();
    ASSERT_TRUE(KeepAwake::waitSettled(kSettle));
    EXPECT_EQ(service->uninhibits(), 1);
    EXPECT_EQ(service->activeInhibits(), 0);
    EXPECT_EQ(service->sleepLocksHeld(), 0);

    // Played again, then the program exits while playing.
    KeepAwake::acquire();
    ASSERT_TRUE(KeepAwake::waitSettled(kSettle));
    // inhibits, uninhibits and sleepLocksTaken are running totals, so the second play brings them
    // to 2, while activeInhibits and sleepLocksHeld show what is held now.
    EXPECT_EQ(service->inhibits(), 2);
    // No release comes before this, so shutdown itself must drop the open request, and do so
    // before it returns, as no wait follows. TearDown calls it a second time, which must do no
    // harm.
    KeepAwake::shutdown();
    EXPECT_EQ(KeepAwake::activeRequests(), 0);
    EXPECT_EQ(service->uninhibits(), 2);
    EXPECT_EQ(service->activeInhibits(), 0);
    EXPECT_EQ(service->sleepLocksTaken(), 2);
    EXPECT_EQ(service->sleepLocksHeld(), 0);
}

TEST_F(KeepAwakeThread, RequestsFromManyThreadsEndWithNothingHeld) {
    std::vector<std::thread> players;
    for (int i = 0; i < 8; ++i) {
        players.emplace_back([] {
            for (int round = 0; round < 20; ++round) {
                KeepAwake::acquire();
                KeepAwake::release();
            }
        });
    }
    for (std::thread& player : players) player.join();
    ASSERT_TRUE(KeepAwake::waitSettled(kSettle));
    EXPECT_EQ(KeepAwake::activeRequests(), 0);
    EXPECT_EQ(service->activeInhibits(), 0);
    // Eight threads make 160 acquire and release pairs that may overlap, so the number of
    // inhibitions is not fixed; only the balance is.
    EXPECT_EQ(service->inhibits(), service->uninhibits());
    EXPECT_EQ(service->sleepLocksHeld(), 0);
}

TEST(KeepAwakeThreadWithoutABus, LogsOneInformationLineAndPlaysOn) {
    ScopedEnv session("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/strumvane-test-bus");
    ScopedEnv system("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/strumvane-test-bus");
    marqo::testing::LogCapture capture;
    // Each round meets the same missing bus, so a line for every failed play would count at least
    // 3 instead of 1.
    for (int play = 0; play < 3; ++play) {
        KeepAwake::acquire();
        ASSERT_TRUE(KeepAwake::waitSettled(kSettle));
        KeepAwake::release();
        ASSERT_TRUE(KeepAwake::waitSettled(kSettle));
    }
    EXPECT_EQ(capture.countWithPrefix("Strumvane I: Keep awake: "), 1u);
    EXPECT_EQ(capture.countWithPrefix("Strumvane E: "), 0u);
    EXPECT_EQ(KeepAwake::activeRequests(), 0);
}

}  // namespace
}  // namespace platform
