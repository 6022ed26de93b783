// Scrollbars without drawing: thumb geometry, clamping and notification, paging, drags (and the
// drag that has no room to move), observer pruning, hover materials and the nodes they build.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/resources/Mesh.h"
#include "engine/scene/Material.h"
#include "engine/scene/Node.h"
#include "engine/ui/Scrollbar.h"

namespace briselui {
namespace {

// Sets ranges, pages and positions on scrollbars, presses, drags and arranges them, and checks the
// geometry, the notifications and the nodes that follow. Recorder collects the positions its
// observer hears; a bar refers to observers weakly, so the recorder must outlive the changes it is
// to hear, and since its callback holds this, it must stay where it was made. A drag runs from
// hit_test on the thumb through drag to release. The first arrange builds the nodes that later
// arranges and hovers update.
struct Recorder {
    std::vector<double> heard;
    std::shared_ptr<scrollbar_observer> observer =
        std::make_shared<scrollbar_observer>(scrollbar_observer{[this](double p) { heard.push_back(p); }});
};

// A vertical scrollbar of the given track length at (0, top) and 12 wide.
std::shared_ptr<vertical_scrollbar> verticalOf(float length, float top = 0) {
    auto bar = vertical_scrollbar::create(0);
    // Set directly, without arrange: presses and drags take the track from this box, so these
    // tests need no nodes.
    bar->rect = rectangle{0, top, 12, top + length};
    return bar;
}

TEST(ScrollbarTest, ThumbLengthAndOffset) {
    struct Case {
        const char* what;
        double minimum, maximum, page, position;
        float track;
        float length, offset;
    };
    // The thumb is track * page / range, cut to half the track and then raised to at least 10.
    // With page 80, 160 becomes 100; with range 1000, 2 becomes 10; on a track of 6 the result is
    // 10, longer than the track. The offset is the remaining travel times the share of the range
    // passed: in the last case (400 - 100) * 50 / 100 = 150.
    const Case cases[] = {
        {"defaults", 0, 100, 10, 0, 200, 20, 0},
        {"defaults at the middle", 0, 100, 10, 50, 200, 20, 90},
        {"at the end", 0, 100, 10, 100, 200, 20, 180},
        {"a large page stops at half the track", 0, 100, 80, 0, 200, 100, 0},
        {"a small page gives the minimum", 0, 1000, 10, 0, 200, 10, 0},
        {"a track shorter than the minimum", 0, 100, 10, 100, 6, 10, 0},
        {"an empty range: the whole track, no offset", 5, 5, 10, 5, 200, 200, 0},
        {"a shifted range", 100, 200, 25, 150, 400, 100, 150},
    };
    for (const Case& c : cases) {
        auto bar = verticalOf(c.track);
        // The range goes in before the position, which is clamped on assignment: 150 would be cut
        // to 100 by the default maximum.
        bar->minimum = c.minimum;
        bar->maximum = c.maximum;
        bar->page = c.page;
        bar->position = c.position;
        const float t = bar->thumbLength(c.track);
        EXPECT_FLOAT_EQ(t, c.length) << c.what;
        EXPECT_FLOAT_EQ(bar->thumbOffset(t, c.track), c.offset) << c.what;
    }
}

TEST(ScrollbarTest, PositionIsClampedAndChangesAreTold) {
    auto bar = vertical_scrollbar::create(0);
    Recorder r;
    bar->addObserver(r.observer);
    // Observers hear the clamped value, 100, not the 150 asked for.
    bar->position = 150;
    EXPECT_EQ(bar->position, 100);
    // Already there after clamping, so nobody is told.
    bar->position = 100;
    bar->position = -3;
    EXPECT_EQ(bar->position, 0);
    bar->position = 60;
    // Shrinking the range clamps the position at once, and that counts as a change observers hear.
    bar->maximum = 40;  // moves the position
    EXPECT_EQ(bar->position, 40);
    bar->maximum = 80;  // does not
    bar->minimum = 50;  // moves it up
    EXPECT_EQ(bar->position, 50);
    // Seven assignments that could move the position give five entries; the repeated 100 and the
    // wider maximum add none.
    EXPECT_EQ(r.heard, (std::vector<double>{100, 0, 60, 40, 50}));
}

TEST(ScrollbarTest, ShownAndActiveOnlyWhileTheRangeIsNotEmpty) {
    auto bar = vertical_scrollbar::create(0);
    EXPECT_TRUE(bar->is_shown());
    EXPECT_TRUE(bar->is_active());
    // Now equal to the default minimum of 0, so there is nothing to scroll.
    bar->maximum = 0;
    EXPECT_FALSE(bar->is_shown());
    EXPECT_FALSE(bar->is_active());
    EXPECT_FALSE(bar->hit_test(5, 5));
    // Any other mode than 0 ignores the range: only mode 1 hides.
    bar->mode = 2;
    EXPECT_TRUE(bar->is_shown());
    EXPECT_TRUE(bar->is_active());
    bar->mode = 1;
    // A range with room again does not override mode 1.
    bar->maximum = 100;
    EXPECT_FALSE(bar->is_shown());
    EXPECT_FALSE(bar->is_active());
}

TEST(ScrollbarTest, PressesBesideTheThumbPageAndOnItStartADrag) {
    auto bar = verticalOf(200, 10);  // thumb 20 long
    bar->position = 50;              // thumb from y 100 to 120
    // One unit above the thumb: the position goes back by a page of 10 and no drag starts.
    ASSERT_EQ(bar->hit_test(6, 99), bar);
    EXPECT_EQ(bar->position, 40);
    EXPECT_FALSE(bar->dragging);
    // Puts the thumb back at 100 to 120, since paging has moved it.
    bar->position = 50;
    ASSERT_EQ(bar->hit_test(6, 121), bar);
    EXPECT_EQ(bar->position, 60);
    bar->position = 50;
    ASSERT_EQ(bar->hit_test(6, 105), bar);
    EXPECT_EQ(bar->position, 50);
    EXPECT_TRUE(bar->dragging);
    // The distance from the thumb's start to the press, 105 - 100, kept so that the thumb does not
    // jump when the drag begins.
    EXPECT_FLOAT_EQ(bar->dragOffset, 5);

    bar->dragging = false;
    bar->position = 3;
    // At position 3 the thumb starts at 10 + 180 * 0.03 = 15.4, so y 10 is beside it; 3 - 10 would
    // be -7.
    bar->hit_test(6, 10);  // above the thumb: clamped at the minimum
    EXPECT_EQ(bar->position, 0);
    EXPECT_FALSE(bar->hit_test(13, 50));  // outside the bar
}

TEST(ScrollbarTest, AFullTravelDragEndsAtTheMaximum) {
    auto vertical = verticalOf(200, 10);
    // The thumb lies at 10 to 30, so this grabs it 5 units in.
    ASSERT_TRUE(vertical->hit_test(6, 15));
    // The travel is 200 - 20 = 180, so moving by 90 covers half the range.
    vertical->drag(6, 15 + 90);
    EXPECT_DOUBLE_EQ(vertical->position, 50);
    // Release first moves the thumb to its own point and then ends the drag, so the last stretch
    // is not lost.
    EXPECT_TRUE(vertical->release(6, 15 + 180));
    EXPECT_DOUBLE_EQ(vertical->position, 100);
    EXPECT_FALSE(vertical->dragging);
    vertical->drag(6, 15);  // no drag any more
    EXPECT_DOUBLE_EQ(vertical->position, 100);

    auto horizontal = horisontal_scrollbar::create(0);
    horizontal->rect = rectangle{30, 0, 330, 12};  // 300 long, thumb 30
    horizontal->minimum = -20;
    horizontal->maximum = 80;
    // The default position 0 is inside the new range and would stay, so the start has to be set.
    horizontal->position = -20;
    ASSERT_TRUE(horizontal->hit_test(40, 6));
    // 270 is the whole travel of 300 - 30. The y of 100 is outside the bar but has no effect: only
    // the axis of the bar counts.
    horizontal->drag(40 + 270, 100);
    EXPECT_DOUBLE_EQ(horizontal->position, 80);
    // Far before the track, which clamps to the minimum.
    horizontal->drag(0, 6);
    EXPECT_DOUBLE_EQ(horizontal->position, -20);
}

TEST(ScrollbarTest, ADragWithNoRoomToMoveIsIgnored) {
    struct Case {
        const char* what;
        float track;
    };
    // The thumb is at least minThumbSize (10) and at most half the track, so only tracks of 10
    // or less leave it no travel.
    for (const Case& c : {Case{"exactly the minimum thumb", 10}, Case{"shorter than the thumb", 6},
                          Case{"no length at all", 0}}) {
        auto bar = verticalOf(c.track);
        Recorder r;
        bar->addObserver(r.observer);
        bar->position = 30;
        // The thumb covers the whole track, so the middle is on it. With no length at all the
        // press still hits, as edges are included.
        ASSERT_TRUE(bar->hit_test(6, c.track / 2)) << c.what;
        ASSERT_TRUE(bar->dragging) << c.what;
        // The travel is 0 or, for a track of 6, -4. Dividing by it would give no finite position
        // or turn the direction round, so the drag must be ignored.
        bar->drag(6, 500);
        EXPECT_TRUE(bar->release(6, -500));
        EXPECT_EQ(bar->position, 30) << c.what;
        // The one entry comes from the assignment above, so neither drag nor release told anyone.
        EXPECT_EQ(r.heard, std::vector<double>{30}) << c.what;
    }
}

TEST(ScrollbarTest, ReleaseKeepsThePressedFlag) {
    auto bar = verticalOf(200);
    ASSERT_TRUE(bar->hit_test(6, 5));
    EXPECT_TRUE(bar->release(6, 5));
    // Differs from a plain control, whose release clears the flag.
    EXPECT_TRUE(bar->pressed);
}

TEST(ScrollbarTest, ObserversReleasedByTheirOwnersArePrunedAfterThePass) {
    auto bar = vertical_scrollbar::create(0);
    std::vector<int> order;
    auto first =
        std::make_shared<scrollbar_observer>(scrollbar_observer{[&](double) { order.push_back(1); }});
    auto gone = std::make_shared<scrollbar_observer>(scrollbar_observer{[&](double) { order.push_back(2); }});
    auto third =
        std::make_shared<scrollbar_observer>(scrollbar_observer{[&](double) { order.push_back(3); }});
    bar->addObserver(first);
    bar->addObserver(gone);
    bar->addObserver(third);
    // The bar holds no ownership and is not told, so the dead entry stays in the list until the
    // next notification.
    gone.reset();
    EXPECT_EQ(bar->observers.size(), 3u);
    // Calls the living observers in the order they were added, then drops the expired entry.
    bar->position = 5;
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    ASSERT_EQ(bar->observers.size(), 2u);
    EXPECT_EQ(bar->observers[0].lock(), first);
    EXPECT_EQ(bar->observers[1].lock(), third);

    bar->addObserver(first);
    // The observer was added again just before, yet one removal leaves no entry of it.
    bar->removeObserver(first);
    ASSERT_EQ(bar->observers.size(), 1u);
    EXPECT_EQ(bar->observers[0].lock(), third);
}

TEST(ScrollbarTest, AnObserverMayRemoveItselfWhileBeingTold) {
    auto bar = vertical_scrollbar::create(0);
    int calls = 0;
    auto self = std::make_shared<scrollbar_observer>();
    // The observer is captured by reference; a copy of the pointer inside its own callback would
    // keep it alive for ever.
    self->callback = [&](double) {
        ++calls;
        bar->removeObserver(self);
    };
    bar->addObserver(self);
    // The callback changes the list while the bar is going through it, which must neither crash
    // nor call it twice.
    bar->position = 5;
    bar->position = 6;
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(bar->observers.empty());
}

TEST(ScrollbarTest, AnObserverWithoutCallbackFailsLoudly) {
    auto bar = vertical_scrollbar::create(0);
    auto empty = std::make_shared<scrollbar_observer>();
    bar->addObserver(empty);
    // Calling an empty std::function throws, and the exception has to come out of the assignment.
    EXPECT_THROW(bar->position = 5, std::bad_function_call);
}

class ScrollbarNodesTest : public ::testing::Test {
  protected:
    // A new object each time, so comparing pointers tells which material a node has.
    std::shared_ptr<brisel::Material> material() { return std::make_shared<brisel::Material>(0); }
    // Owns the tree: the bar refers to its nodes weakly, so they live as long as something under
    // this root holds them.
    std::shared_ptr<brisel::Node> root = brisel::Node::createChild(nullptr, 0);
};

TEST_F(ScrollbarNodesTest, TheFirstArrangeBuildsTrackAndThumbUnderTheGivenNode) {
    auto bar = vertical_scrollbar::create(0);
    auto track = material(), thumb = material();
    // Set before the first arrange, because a part with no material at that time gets no mesh.
    bar->trackMaterial = track;
    bar->thumbMaterial = thumb;
    bar->position = 50;
    bar->arrange(root, {100, 20, 112, 220});

    ASSERT_EQ(root->getChildren().size(), 1u);
    auto own = bar->node.lock();
    ASSERT_EQ(own, root->getChildren()[0]);
    ASSERT_EQ(own->getChildren().size(), 2u);
    auto trackNode = bar->trackNode.lock(), thumbNode = bar->thumbNode.lock();
    EXPECT_EQ(own->getChildren()[0], trackNode);
    EXPECT_EQ(own->getChildren()[1], thumbNode);
    for (const auto& n : {own, trackNode, thumbNode}) EXPECT_TRUE(n->isTransparent());
    EXPECT_TRUE(own->isVisible());
    // The bar's own node carries the corner of the box, so the matrices of track and thumb are
    // relative to it.
    EXPECT_FLOAT_EQ(own->x, 100);
    EXPECT_FLOAT_EQ(own->y, 20);
    EXPECT_FLOAT_EQ(own->z, 0.1f);
    EXPECT_EQ(trackNode->getMaterial(), track);
    EXPECT_EQ(thumbNode->getMaterial(), thumb);
    ASSERT_TRUE(trackNode->getMesh());
    EXPECT_EQ(trackNode->getMesh(), bar->trackMesh());
    EXPECT_EQ(thumbNode->getMesh(), bar->thumbMesh());

    brisel::Matrix4f trackMatrix;
    trackMatrix.m[0] = 12;
    // The track is scaled to the box, 112 - 100 = 12 wide and 220 - 20 = 200 long.
    trackMatrix.m[5] = 200;
    trackMatrix.setTranslation(0, 0, 0.2f);
    EXPECT_EQ(trackNode->getLocalMatrix(), trackMatrix);
    brisel::Matrix4f thumbMatrix;
    thumbMatrix.m[0] = 12;
    thumbMatrix.m[5] = 20;
    // The offset is (200 - 20) * 50 / 100 = 90, and the z above the track's 0.2 keeps the two
    // apart in depth.
    thumbMatrix.setTranslation(0, 90, 0.3f);
    EXPECT_EQ(thumbNode->getLocalMatrix(), thumbMatrix);

    // Later arranges reuse the nodes and follow the position and the box.
    bar->position = 100;
    // The thumb is now 100 * 10 / 100 = 10 long and at the end of its travel, 100 - 10 = 90.
    bar->arrange(root, {0, 0, 12, 100});
    EXPECT_EQ(root->getChildren().size(), 1u);
    EXPECT_EQ(bar->node.lock(), own);
    EXPECT_FLOAT_EQ(own->x, 0);
    EXPECT_FLOAT_EQ(thumbNode->getLocalMatrix().m[5], 10);
    EXPECT_FLOAT_EQ(thumbNode->getLocalMatrix().y(), 90);
}

TEST_F(ScrollbarNodesTest, TheHorizontalThumbRunsAlongX) {
    auto bar = horisontal_scrollbar::create(0);
    bar->position = 50;
    bar->arrange(root, {0, 90, 200, 100});
    const auto& m = bar->thumbNode.lock()->getLocalMatrix();
    // The length is along x, 200 * 10 / 100 = 20, and the thickness of 10 is the height of the
    // box.
    EXPECT_FLOAT_EQ(m.m[0], 20);
    EXPECT_FLOAT_EQ(m.m[5], 10);
    EXPECT_FLOAT_EQ(m.x(), 90);
    EXPECT_FLOAT_EQ(m.y(), 0);
    EXPECT_FLOAT_EQ(m.z(), 0.3f);
}

TEST_F(ScrollbarNodesTest, AnEmptyRangeHidesTheNodeAtTheNextArrange) {
    auto bar = vertical_scrollbar::create(0);
    bar->arrange(root, {0, 0, 12, 100});
    bar->maximum = 0;
    // The new height is dropped because the bar is not shown, but the thumb is still updated, from
    // the kept 100: it fills the track.
    bar->arrange(root, {0, 0, 12, 300});
    auto own = bar->node.lock();
    EXPECT_FALSE(own->isVisible());
    EXPECT_FLOAT_EQ(bar->height, 100);  // not shown: the box stays
    const auto& m = bar->thumbNode.lock()->getLocalMatrix();
    EXPECT_FLOAT_EQ(m.m[5], 100);
    EXPECT_FLOAT_EQ(m.y(), 0);  // no travel, and no NaN
}

TEST_F(ScrollbarNodesTest, HoverSwitchesMaterialsInsideTheBar) {
    auto bar = vertical_scrollbar::create(0);
    auto track = material(), trackHover = material(), thumb = material(), thumbHover = material();
    bar->hover(5, 5);  // no nodes yet: nothing happens
    bar->trackMaterial = track;
    bar->trackHoverMaterial = trackHover;
    bar->thumbMaterial = thumb;
    bar->thumbHoverMaterial = thumbHover;
    bar->arrange(root, {0, 0, 12, 100});
    auto trackNode = bar->trackNode.lock(), thumbNode = bar->thumbNode.lock();
    // The corner counts as inside. Both parts change together, although at position 0 the thumb
    // ends at y 10, far from the pointer.
    bar->hover(12, 100);
    EXPECT_EQ(trackNode->getMaterial(), trackHover);
    EXPECT_EQ(thumbNode->getMaterial(), thumbHover);
    // One unit outside brings the normal materials back.
    bar->hover(13, 100);
    EXPECT_EQ(trackNode->getMaterial(), track);
    EXPECT_EQ(thumbNode->getMaterial(), thumb);

    bar->maximum = 0;  // inactive: hover leaves the materials
    // The point is inside the bar, so only the inactive state keeps the hover material away.
    bar->hover(5, 5);
    EXPECT_EQ(trackNode->getMaterial(), track);
}

TEST_F(ScrollbarNodesTest, MaterialsSetAfterTheFirstArrangeComeOnlyThroughHover) {
    auto bar = vertical_scrollbar::create(0);
    bar->arrange(root, {0, 0, 12, 100});
    auto thumbNode = bar->thumbNode.lock();
    EXPECT_FALSE(thumbNode->getMesh());
    auto thumb = material();
    bar->thumbMaterial = thumb;
    // Arranging again moves the existing nodes but neither assigns materials nor builds meshes.
    bar->arrange(root, {0, 0, 12, 100});
    EXPECT_FALSE(thumbNode->getMaterial());
    // The point is outside the bar, so hover assigns the normal material, which is how the late
    // one reaches the node.
    bar->hover(50, 50);
    EXPECT_EQ(thumbNode->getMaterial(), thumb);
    EXPECT_FALSE(thumbNode->getMesh());  // still nothing to draw
}

}  // namespace
}  // namespace briselui
