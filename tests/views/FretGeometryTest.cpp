// Wire positions, fret queries and the lane rule of the 3D fretboard.

#include <gtest/gtest.h>

#include "views/FretGeometry.h"

namespace marqo {
namespace {

// Checks the pure functions that turn a fret count, a first fret width and a ratio into wire
// positions, and fret distances into lane distances. Each fret is the ratio times as wide as the
// one before, and the queries read the resulting list of wires. The sample values are mostly
// halves, exact in binary, so many results are compared for equality.
TEST(FretGeometryTest, WirePositionsGrowGeometrically) {
    EXPECT_EQ(fretPositionsFor(3, 2.0, 0.5), (std::vector<float>{0, 2, 3, 3.5F}));
    EXPECT_EQ(fretPositionsFor(2, 3.0, 1.0), (std::vector<float>{0, 3, 6}));
    EXPECT_EQ(fretPositionsFor(0, 3.0, 0.5), (std::vector<float>{0}));
}

TEST(FretGeometryTest, QueriesInAndOutOfRange) {
    const auto p = fretPositionsFor(3, 2.0, 0.5);
    struct Case {
        int fret;
        float left, right, center, size;
    };
    // Valid frets run from 1 to the last wire's index. Fret 0, fret 4 and negative frets return
    // zeros rather than reading outside the list.
    const Case cases[] = {
        {1, 0, 2, 1, 2}, {2, 2, 3, 2.5F, 1}, {3, 3, 3.5F, 3.25F, 0.5F},
        {0, 0, 0, 0, 0}, {4, 0, 0, 0, 0},    {-1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fretSpanOf(p, c.fret), std::make_pair(c.left, c.right)) << c.fret;
        EXPECT_FLOAT_EQ(fretCenterOf(p, c.fret), c.center) << c.fret;
        EXPECT_FLOAT_EQ(fretSizeOf(p, c.fret), c.size) << c.fret;
    }
}

TEST(FretGeometryTest, PositionAtScalesTheFractionByTheNextFret) {
    // Wire 1 is at 2, and the remaining 0.5 is multiplied by 0.5, the size of fret 3, giving 2.25.
    EXPECT_FLOAT_EQ(positionAtFret(1.5, 2.0, 0.5), 2.25F);
    EXPECT_FLOAT_EQ(positionAtFret(2.0, 2.0, 0.5), 3.0F);  // a whole fret is its wire
    EXPECT_FLOAT_EQ(positionAtFret(0.0, 2.0, 0.5), 0.0F);
    EXPECT_FLOAT_EQ(positionAtFret(1.5, 2.0, 1.0), 3.0F);  // equal frets: no 0/0
    EXPECT_FLOAT_EQ(positionAtFret(12.0, 3.0, 1.0), 36.0F);
}

TEST(FretGeometryTest, LaneRule) {
    const int64_t u = kNoDistance;
    struct Case {
        const char* what;
        std::vector<int64_t> frets;
        std::vector<int64_t> lanes;
    };
    // An inner lane takes the smaller of its own distance and its neighbours' mean, as in (400 +
    // 100) / 2 = 250 against 300. The mean counts only when both neighbours have a distance.
    const Case cases[] = {
        {"neighbours lit light the lane between", {u, u, 0, u, 0, u, u, u}, {u, u, 0, 0, 0, u, u, u}},
        {"mean of the neighbours when nearer", {u, 400, 300, 100, u}, {u, 400, 250, 100, u}},
        {"own when nearer than the mean", {u, 400, 50, 100, u}, {u, 400, 50, 100, u}},
        {"one fret", {u, u, 700, u}, {u, u, 700, u}},
        {"none", {u, u, u}, {u, u, u}},
        {"edge lanes take their own only", {5, u, 9}, {5, 7, 9}},
        {"two lanes", {u, 3}, {u, 3}},
        {"numFrets 1", {8}, {8}},
        {"numFrets 1 unlit", {u}, {u}},
    };
    for (const Case& c : cases) EXPECT_EQ(laneDistances(c.frets), c.lanes) << c.what;
}

}  // namespace
}  // namespace marqo
