#include "foundation/base/TimeZone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ScopedEnv.h"

namespace marqo {
namespace {

std::time_t midsummerNoon() {
    std::tm date{};
    date.tm_year = 2024 - 1900;
    date.tm_mon = 5;
    date.tm_mday = 21;
    date.tm_hour = 12;
    date.tm_isdst = -1;
    return std::mktime(&date);
}

// An unset TZ becomes the name of the default zone (the same dates), and a zone the user
// named stays.
TEST(TimeZone, SettlingNamesTheDefaultZoneAndKeepsTheUsersOwn) {
    struct Case {
        const char* before;
        const char* after;
    };
    for (const Case& c : {Case{nullptr, ":/etc/localtime"}, Case{"UTC0", "UTC0"}, Case{"", ""}}) {
        testing::ScopedEnv zone("TZ", c.before);
        tzset();
        const std::time_t before = midsummerNoon();
        settleTimeZone();
        ASSERT_NE(std::getenv("TZ"), nullptr);
        EXPECT_EQ(std::string(std::getenv("TZ")), c.after);
        EXPECT_EQ(midsummerNoon(), before) << (c.before != nullptr ? c.before : "(unset)");
    }
    tzset();
}

// Workers that convert dates at once, as libzip does for every entry of the containers they
// open, leave the settled zone alone (ThreadSanitizer watches this one).
TEST(TimeZoneConcurrent, WorkersConvertDatesAtOnce) {
    settleTimeZone();
    const std::time_t expected = midsummerNoon();
    std::vector<std::thread> workers;
    std::vector<int> mismatches(4, 0);
    for (size_t w = 0; w < mismatches.size(); ++w) {
        workers.emplace_back([&, w] {
            for (int i = 0; i < 200; ++i) mismatches[w] += midsummerNoon() != expected;
        });
    }
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace marqo
