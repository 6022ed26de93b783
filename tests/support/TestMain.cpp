// Every test executable's entry: the time zone read once before any test starts a thread, then
// GoogleTest.
#include <gtest/gtest.h>

#include "foundation/base/TimeZone.h"

int main(int argc, char** argv) {
    marqo::settleTimeZone();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
