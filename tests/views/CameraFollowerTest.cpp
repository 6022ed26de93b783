// The 3D camera without GL: the follower's targets and spring step on a small board, the time
// step's limits, the fixed camera's fret ranges and the debug box that marks them.

#include <gtest/gtest.h>

#include "tests/views/Scene3dSupport.h"
#include "views/CameraFollower.h"
#include "views/CameraHighlight.h"

namespace marqo {
namespace {

using namespace testing;

struct Board {
    explicit Board(const std::string& json = boardConfig()) : scene(json) {
        board = std::make_unique<FretBoard>(scene.context, brisel::Animator::create());
        board->build(root, 6, TimeZoomController::create(10, 1, 100));
    }
    void lightAll(float light) {
        for (const auto& camera : board->cameraHighlights) camera->envelope.light = light;
    }
    Scene3dContext scene;
    std::shared_ptr<brisel::Node> root = brisel::Node::createRoot();
    std::unique_ptr<FretBoard> board;
};

// Frets 1..3 at 0-2, 2-3, 3-3.5 (centres 1, 2.5, 3.25), every weight 1, the camera at x 20.
TEST(CameraFollowerTest, SpringStepTowardsTheLitFrets) {
    Board b;
    b.lightAll(1);
    CameraFollower follower;
    follower.init(b.board.get());
    EXPECT_FLOAT_EQ(follower.x, 20);
    follower.follow(100);
    EXPECT_NEAR(follower.targetX, 2.30897, 1e-5);
    EXPECT_NEAR(follower.targetZ, 0.810973, 1e-5);
    EXPECT_NEAR(follower.x, 18.5847, 1e-4);
    EXPECT_NEAR(follower.z, 0.0648779, 1e-6);
    EXPECT_EQ(follower.lastMs, 100);
}

TEST(CameraFollowerTest, TheTimeStepIsTheDistanceToTheLastStepAtMostATenthOfASecond) {
    Board b;
    b.lightAll(1);
    const auto after = [&](std::initializer_list<int32_t> steps) {
        CameraFollower f;
        f.init(b.board.get());
        for (int32_t ms : steps) f.follow(ms);
        return f;
    };
    // A first step long after the start (or a long pause) counts as 0.1 s.
    EXPECT_FLOAT_EQ(after({5000}).x, after({100}).x);
    EXPECT_FLOAT_EQ(after({5000}).vx, after({100}).vx);
    // A step back in time moves as far as the same step forward.
    EXPECT_FLOAT_EQ(after({100, 90}).x, after({100, 110}).x);
    // 10 ms apart: dt 0.01, so x moves by the new velocity times 0.01.
    CameraFollower f = after({100});
    const float x = f.x;
    f.follow(110);
    EXPECT_NEAR(f.x - x, f.vx * 0.01F, 1e-6);
    EXPECT_NE(f.x, x);
    // Across the 32-bit wrap the difference stays small.
    CameraFollower w = after({INT32_MAX - 5});
    CameraFollower v = after({100});
    const float before = w.x;
    w.follow(INT32_MIN + 4);
    v.follow(110);
    EXPECT_FLOAT_EQ(w.x - before, v.x - after({100}).x);
}

TEST(CameraFollowerTest, DarkBoardAndTheNearestTarget) {
    // Every weight 0: the camera's own position is the only weight, and stays the target.
    Board dark;
    dark.lightAll(0);
    CameraFollower f;
    f.init(dark.board.get());
    f.follow(100);
    EXPECT_FLOAT_EQ(f.targetX, 20);
    EXPECT_FLOAT_EQ(f.targetZ, 0);

    // A long board lit only at fret 1: the target is raised to the middle of fret 4.
    Board lit(boardConfig(R"("numFrets": 12, "fretSizeFactor": 1)"));
    lit.lightAll(0);
    lit.board->cameraHighlights[0]->envelope.light = 1;
    CameraFollower g;
    g.init(lit.board.get());
    g.x = 1;
    g.follow(100);
    EXPECT_FLOAT_EQ(g.targetX, lit.board->fretCenter(4));
    EXPECT_FLOAT_EQ(g.targetX, 7);
    // z: the spread of the lit fret (centre 1) around the target.
    EXPECT_NEAR(g.targetZ, 6.0 / 1.01, 1e-4);
}

// The shipped board (24 frets); a view twice as wide as high shows +-12 units around a fret.
TEST(CameraFollowerTest, CameraRangesOfAWideViewSpanTwelveUnitsEachWay) {
    Board b("{}");
    FretBoard& fb = *b.board;
    fb.updateCameraRanges(2000, 1000);
    ASSERT_EQ(fb.cameraRanges.size(), fb.fretPositions.size());
    const int frets = static_cast<int>(fb.numFrets);
    for (int i = 1; i <= frets; ++i) {
        const float c = fb.fretCenter(i);
        const auto [first, last] = fb.cameraRanges[static_cast<size_t>(i)];
        SCOPED_TRACE("fret " + std::to_string(i));
        EXPECT_LE(first, i);
        EXPECT_GE(last, i);
        // The range's fret spaces lie within c +- 12, and the next fret out on either side does not.
        EXPECT_GT(fb.fretPositions[static_cast<size_t>(first - 1)], c - 12);
        EXPECT_LT(fb.fretPositions[static_cast<size_t>(last)], c + 12);
        if (first > 1) {
            EXPECT_LE(fb.fretPositions[static_cast<size_t>(first - 2)], c - 12);
        }
        if (last < frets) {
            EXPECT_GE(fb.fretPositions[static_cast<size_t>(last + 1)], c + 12);
        }
    }
    // Wire 0 (the nut): no fret below it, so its first stays 0.
    EXPECT_EQ(fb.cameraRanges[0].first, 0);
}

TEST(CameraFollowerTest, TheDebugBoxWaitsForTheRangesAndIsRedrawnByEveryRelayout) {
    Board b("{}");
    FretBoard& fb = *b.board;
    // Before the first relayout: the fret is kept, no box.
    fb.showDebugCamera(12);
    EXPECT_EQ(fb.debugCameraFret, 12);
    EXPECT_FALSE(fb.debugCameraNode);
    EXPECT_TRUE(nodesWithMaterial(b.root, "marqo3d.fretboard.debug.cam").empty());

    fb.updateCameraRanges(2000, 1000);
    auto boxes = nodesWithMaterial(b.root, "marqo3d.fretboard.debug.cam");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0]->isTransparent());
    const auto [a, c] = fb.cameraRanges[12];
    float xMin = 1e9F, xMax = -1e9F, yMin = 1e9F, yMax = -1e9F;
    for (const auto& p : boxes[0]->getMesh()->positions) {
        xMin = std::min(xMin, p.x), xMax = std::max(xMax, p.x);
        yMin = std::min(yMin, p.y), yMax = std::max(yMax, p.y);
    }
    EXPECT_FLOAT_EQ(xMin, fb.fretPositions[static_cast<size_t>(a - 1)]);
    EXPECT_FLOAT_EQ(xMax, fb.fretPositions[static_cast<size_t>(c)]);
    EXPECT_FLOAT_EQ(yMin, 0.5F);
    EXPECT_FLOAT_EQ(yMax, 1.0F);

    // Another fret replaces the box; a relayout draws it again, still one.
    fb.showDebugCamera(3);
    fb.updateCameraRanges(1000, 1000);
    EXPECT_EQ(nodesWithMaterial(b.root, "marqo3d.fretboard.debug.cam").size(), 1u);
    EXPECT_EQ(fb.debugCameraFret, 3);
}

}  // namespace
}  // namespace marqo
