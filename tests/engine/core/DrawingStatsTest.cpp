/*
 * Checks the text and counts of DrawingStats against a clock that the tests move by hand, so no
 * test waits for real time. Ended frames feed a sliding window from which the frame rate is
 * derived; node counts add up within a frame and are printed with the cache counts handed in.
 */
#include "engine/core/DrawingStats.h"

#include <gtest/gtest.h>

#include <sstream>

namespace marqo {
namespace {

// The returned function keeps a pointer to this object, so the clock must outlive the stats; the
// tests declare it first, so it is destroyed last.
struct FakeClock {
    int64_t now = 10000;
    DrawingStats::Clock clock() {
        return [this] { return now; };
    }
};

std::wstring printed(DrawingStats& stats, const brisel::Cache::Counts& counts = {}) {
    std::wostringstream out;
    stats.print(out, counts);
    return out.str();
}

TEST(DrawingStats, FrameRateCountsTheFramesOfTheWindow) {
    FakeClock time;
    auto stats = DrawingStats::create(500, time.clock());
    // The clock stops at 10480, so the first frame, ended at 10000, is 480 ms old and still
    // counts.
    for (int i = 0; i < 30; ++i, time.now += 16) stats->endFrame();
    // 30 frames ended within the last 500 ms: 60 per second.
    EXPECT_EQ(printed(*stats).substr(0, 9), L"FPS:  60\n");
}

TEST(DrawingStats, AFrameExactlyOneWindowOldStays) {
    FakeClock time;
    auto stats = DrawingStats::create(500, time.clock());
    stats->endFrame();
    time.now += 500;
    stats->endFrame();
    EXPECT_EQ(stats->framesInWindow(), 2u);
    // At 10501 the frame of 10000 is 501 ms old and drops out; those of 10500 and 10501 remain.
    time.now += 1;
    stats->endFrame();
    EXPECT_EQ(stats->framesInWindow(), 2u);
}

TEST(DrawingStats, PrintsCacheSizesDragsAndRenderedNodesInFields) {
    FakeClock time;
    auto stats = DrawingStats::create(500, time.clock());
    stats->beginFrame();
    stats->addRenderedNodes(120);  // scene pass
    stats->addRenderedNodes(3);    // HUD pass
    stats->setDragCount(7);
    stats->endFrame();
    EXPECT_EQ(printed(*stats, {3, 12, 2, 9, 4}),
              L"FPS:   2\n"
              L" cache: (Atl:    3 Mesh:   12 Sha:    2 Mat:    9 Root:    4)\n"
              L"Drag:     7\n"
              L"RendNodes:   123");

    stats->beginFrame();
    EXPECT_EQ(stats->renderedNodes(), 0);
    stats->addRenderedNodes(1234567);  // wider than its field: written whole
    EXPECT_NE(printed(*stats).find(L"RendNodes: 1234567"), std::wstring::npos);
}

TEST(DrawingStats, WithoutAWindowOnlyTheLabelIsWritten) {
    FakeClock time;
    auto stats = DrawingStats::create(0, time.clock());
    stats->endFrame();
    EXPECT_EQ(printed(*stats), L"FPS: ");
}

}  // namespace
}  // namespace marqo
