/*
 * Runs nearestMode over a table of mode lists and wanted sizes, comparing the optional result with
 * the expected mode, or with nullopt where none may be chosen.
 */
#include "shell/core/ScreenResolution.h"

#include <gtest/gtest.h>

namespace marqo {
namespace {

using Mode = ScreenResolution::Mode;

TEST(NearestMode, Table) {
    struct Case {
        const char* name;
        std::vector<Mode> modes;
        int width, height;
        std::optional<Mode> chosen;
    };
    // The smallest difference in pixel count wins: for 1920 x 1080 (2073600), 2048 x 1080 is
    // 138240 away and 1600 x 1200 is 153600. So 4000 x 10 matches 200 x 200 exactly, at 40000
    // pixels each.
    const Case cases[] = {
        {"nearest area wins", {{1600, 1200}, {2048, 1080}}, 1920, 1080, Mode{2048, 1080}},
        {"exact match", {{1280, 720}, {1920, 1080}, {2560, 1440}}, 1920, 1080, Mode{1920, 1080}},
        {"first listed wins a tie", {{1080, 1920}, {1920, 1080}}, 1920, 1080, Mode{1080, 1920}},
        {"equal distance below and above: the first", {{100, 90}, {100, 110}}, 100, 100, Mode{100, 90}},
        {"no modes", {}, 1920, 1080, std::nullopt},
        {"a distance beyond 32 bits never wins", {{100000, 100000}}, 1, 1, std::nullopt},
        {"aspect and order play no part", {{4000, 10}, {800, 600}}, 200, 200, Mode{4000, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScreenResolution::nearestMode(c.modes, c.width, c.height), c.chosen);
    }
}

}  // namespace
}  // namespace marqo
