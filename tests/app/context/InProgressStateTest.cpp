/*
 * Checks how progress records pass from a loading thread to a taker: set replaces a waiting
 * record, and take empties the place. With both sides running at once, records may be skipped but
 * not repeated.
 */
#include "app/context/InProgressState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace marqo {
namespace {

TEST(InProgressState, OnlyTheLatestRecordIsDeliveredAndOnlyOnce) {
    InProgressState state;
    EXPECT_EQ(state.take(), nullptr);
    state.set(10, "Reading index...");
    state.set(40, "Importing...");
    auto info = state.take();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->percent, 40);
    EXPECT_EQ(info->text, "Importing...");
    EXPECT_EQ(state.take(), nullptr);
}

TEST(InProgressStateConcurrent, ATakerSeesEachRecordAtMostOnceAndPercentsNeverGoBack) {
    InProgressState state;
    std::atomic<bool> done{false};
    std::thread loader([&] {
        for (int percent = 0; percent <= 100; ++percent)
            state.set(percent, "step " + std::to_string(percent));
        done = true;
    });
    int last = -1;
    while (true) {
        // The flag is read before take. Read afterwards, it could hide a record set just after an
        // empty take, and the loop would miss 100.
        bool finished = done;
        if (auto info = state.take()) {
            EXPECT_GT(info->percent, last);
            EXPECT_EQ(info->text, "step " + std::to_string(info->percent));
            last = info->percent;
        } else if (finished) {
            break;
        }
    }
    loader.join();
    EXPECT_EQ(last, 100);
}

}  // namespace
}  // namespace marqo
