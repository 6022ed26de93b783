#include "app/core/ApplicationGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace marqo {
namespace {

// The guard never looks at the application; an address stands for it.
Application* fakeApplication() {
    static int object;
    return reinterpret_cast<Application*>(&object);
}

TEST(ApplicationGuard, RunsWorkWhileOpenNestedRunsIncludedAndNothingOnceClosed) {
    ApplicationGuard guard(fakeApplication());
    int runs = 0;
    EXPECT_TRUE(guard.run([&](Application& app) {
        EXPECT_EQ(&app, fakeApplication());
        ++runs;
        EXPECT_TRUE(guard.run([&](Application&) { ++runs; }));
    }));
    EXPECT_EQ(runs, 2);
    guard.close();
    guard.close();
    EXPECT_TRUE(guard.isClosed());
    EXPECT_FALSE(guard.run([&](Application&) { ++runs; }));
    EXPECT_EQ(runs, 2);
}

TEST(ApplicationGuardThread, CloseWaitsForTheWorkInsideAndLaterWorkIsDropped) {
    ApplicationGuard guard(fakeApplication());
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        guard.run([&](Application&) {
            inside = true;
            while (!release) std::this_thread::yield();
            finished = true;
        });
    });
    while (!inside) std::this_thread::yield();
    std::thread closer([&] { guard.close(); });
    // The closer waits while the work runs: let the work finish only after a moment.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(finished);
    release = true;
    closer.join();
    EXPECT_TRUE(finished);  // close returned only after the work left
    worker.join();
    bool ran = false;
    std::thread late([&] { ran = guard.run([](Application&) {}); });
    late.join();
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace marqo
