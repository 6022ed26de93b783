// Draggable handles: hit rectangles, hover and drag states, grab points, the collection's order
// and pruning, what the shipped handle shader draws for each state, and idle handles drawn as
// one mesh.

#include "hud/Draggables.h"

#include <gtest/gtest.h>

#include "engine/scene/Node.h"
#include "hud/DraggableBatch.h"
#include "tests/hud/HudWidgetTest.h"

namespace marqo {
namespace {

using testing::FrameHarness;
using testing::Rgba;

class DraggablesTest : public testing::HudWidgetTest {
  protected:
    FrameHarness::Options options() const override {
        FrameHarness::Options o;
        o.testAssets = testing::hudTestAssets("[]");
        return o;
    }

    std::shared_ptr<Draggable> handle(int x, int y, int w, int h, bool ninePatch = true) {
        return Draggable::create(
            harness->context, view->root, x, y, w, h, ninePatch, 0,
            [this](auto&) { events.push_back("start"); },
            [this](auto&, int fx, int fy, int tx, int ty) {
                events.push_back("drag " + std::to_string(fx) + "," + std::to_string(fy) + " -> " +
                                 std::to_string(tx) + "," + std::to_string(ty));
            },
            [this](auto&) { events.push_back("end"); });
    }

    std::vector<std::string> events;
};

TEST_F(DraggablesTest, HitRectangleIncludesBothEdges) {
    auto h = handle(10, 20, 5, 5);
    struct Case {
        int x, y;
        bool hit;
    } cases[] = {{7, 20, false},  {8, 20, true},  {13, 20, true}, {14, 20, false},
                 {10, 17, false}, {10, 18, true}, {10, 23, true}, {10, 24, false}};
    for (const Case& c : cases) EXPECT_EQ(h->hitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
    // A handle inside a hidden parent is not hit.
    auto parent = brisel::Node::createChild(view->root, 0);
    auto inner = Draggable::create(harness->context, parent, 10, 20, 5, 5, true, 0, {}, {}, {});
    parent->setVisible(false);
    EXPECT_FALSE(inner->hitTest(10, 20));
}

TEST_F(DraggablesTest, FindAtTakesTheFirstAddedLiveHandleAndHiddenOnesToo) {
    Draggables set(view->stats);
    auto first = handle(50, 50, 20, 20);
    auto second = handle(55, 55, 20, 20);
    set.add(second);
    set.add(first);
    EXPECT_EQ(set.findAt(56, 56), second);
    second->hide();
    EXPECT_EQ(set.findAt(56, 56), second);  // the state plays no part in finding
    EXPECT_EQ(set.findAt(0, 0), nullptr);
    second.reset();
    EXPECT_EQ(set.findAt(56, 56), first);
    EXPECT_EQ(set.size(), 2u);
    set.update();
    EXPECT_EQ(set.size(), 1u);
    EXPECT_EQ(view->stats->dragCount(), 1);
}

TEST_F(DraggablesTest, HoverAndDragStates) {
    auto h = handle(50, 50, 10, 10);
    std::vector<bool> hovers;
    h->onHover = [&](bool inside) { hovers.push_back(inside); };
    h->hover(50, 50);
    h->hover(51, 51);
    EXPECT_EQ(h->state, Draggable::kHovered);
    h->startDrag({}, 50, 50);
    EXPECT_EQ(h->state, Draggable::kDragged);
    h->hover(0, 0);  // a dragged handle ignores hover
    EXPECT_EQ(h->state, Draggable::kDragged);
    h->endDrag({});
    EXPECT_EQ(h->state, Draggable::kHovered);  // even though the pointer is elsewhere
    h->hover(0, 0);
    EXPECT_EQ(h->state, Draggable::kIdle);
    EXPECT_EQ(hovers, (std::vector<bool>{true, false}));
    EXPECT_EQ(events, (std::vector<std::string>{"start", "end"}));

    h->hide();
    h->hover(50, 50);
    h->startDrag({}, 50, 50);
    EXPECT_EQ(h->state, Draggable::kHidden);
    h->show();
    EXPECT_EQ(h->state, Draggable::kIdle);
}

TEST_F(DraggablesTest, DragStepsReportFromTheGrabPoint) {
    auto h = handle(50, 50, 10, 10);  // drawn corner (45, 45)
    h->startDrag({}, 47, 48);         // grabbed 2, 3 inside
    h->drag({}, 60, 70);
    h->drag({}, 65, 72);  // no place between: from the first pointer plus the grab offset
    h->place(view->root, 60, 70, 0);
    h->drag({}, 61, 71);  // re-placed: from the new corner (55, 65) plus the grab offset
    EXPECT_EQ(events, (std::vector<std::string>{"start", "drag 47,48 -> 60,70", "drag 62,73 -> 65,72",
                                                "drag 57,68 -> 61,71"}));
}

TEST_F(DraggablesTest, AHandleWithoutNinePatchHasNoMeshButIsHit) {
    auto h = handle(30, 30, 8, 8, false);
    EXPECT_EQ(h->getNode()->getMesh(), nullptr);
    EXPECT_TRUE(h->hitTest(34, 34));
    auto drawn = handle(30, 30, 8, 8, true);
    EXPECT_NE(drawn->getNode()->getMesh(), nullptr);
}

TEST_F(DraggablesTest, ADroppedHandleTakesItsNodeOutOfTheScene) {
    auto h = handle(30, 30, 8, 8);
    std::weak_ptr<brisel::Node> node = h->getNode();
    EXPECT_EQ(view->root->getChildren().size(), 1u);
    h.reset();
    harness->pumpRendering();
    EXPECT_TRUE(view->root->getChildren().empty());
    EXPECT_TRUE(node.expired());
}

TEST_F(DraggablesTest, ShowsIdleThenHoveredColourAndNothingWhenHidden) {
    Draggables set(view->stats);
    auto h = handle(100, 60, 20, 10);
    set.add(h);
    set.update();
    harness->frame(*view);
    EXPECT_TRUE(harness->allNear(92, 57, 108, 63, Rgba{255, 0, 0, 255}));
    EXPECT_TRUE(harness->allNear(0, 0, 80, 40, Rgba{0, 0, 0, 255}));
    set.hover(100, 60);
    set.update();
    harness->frame(*view);
    EXPECT_TRUE(harness->allNear(92, 57, 108, 63, Rgba{0, 255, 0, 255}));
    EXPECT_EQ(harness->samplesPassed(*view), 20 * 10);  // the pixels of the 20 x 10 handle
    h->hide();
    set.update();
    harness->frame(*view);
    EXPECT_TRUE(harness->allNear(85, 50, 115, 70, Rgba{0, 0, 0, 255}));
    EXPECT_EQ(harness->samplesPassed(*view), 0);  // a hidden handle draws nothing
}

// Which handles the batch takes and that the picture stays the one they draw on their own: a
// handle it took must not draw twice, and one it must leave (not idle, not in the tree, hidden
// above, standing at another depth) must not appear where the batch draws.
TEST_F(DraggablesTest, IdleHandlesShownUnderTheParentDrawAsOneMeshWithTheSamePicture) {
    Draggables set(view->stats);
    const auto under = [&](float z, bool shown) {
        auto group = brisel::Node::createChild(view->root, 0);
        group->setPosition(0, 0, z);
        group->setVisible(shown);
        return group;
    };
    const auto detached = under(0, true);
    struct Case {
        const char* what;
        std::shared_ptr<Draggable> handle;
        bool batched;
    } cases[] = {
        {"idle", handle(30, 20, 20, 10), true},
        {"idle, overlapping the first", handle(45, 22, 20, 10), true},
        {"idle, in a shown group",
         Draggable::create(harness->context, under(0, true), 80, 20, 20, 10, true, 0, {}, {}, {}), true},
        {"hovered", handle(120, 20, 20, 10), false},
        {"hidden", handle(160, 20, 20, 10), false},
        {"in a hidden group",
         Draggable::create(harness->context, under(0, false), 30, 60, 20, 10, true, 0, {}, {}, {}), false},
        {"in a group out of the tree",
         Draggable::create(harness->context, detached, 80, 60, 20, 10, true, 0, {}, {}, {}), false},
        {"in a deeper group",
         Draggable::create(harness->context, under(0.5f, true), 120, 60, 20, 10, true, 0, {}, {}, {}), false},
        {"without a mesh", handle(160, 60, 20, 10, false), false},
    };
    detached->removeFromParent();
    for (const Case& c : cases) set.add(c.handle);
    set.hover(120, 20);
    cases[4].handle->hide();
    set.update();

    harness->frame(*view);
    const std::vector<uint8_t> apart = harness->readFrame();
    const int64_t apartDraws = view->state->drawnCount;
    DraggableBatch batch(harness->context);
    const auto drawBatched = [&] {
        batch.begin(view->root);
        for (const Case& c : cases) batch.add(c.handle);
        batch.finish();
        harness->frame(*view);
    };
    drawBatched();
    for (const Case& c : cases) EXPECT_EQ(c.handle->isBatched(), c.batched) << c.what;
    EXPECT_EQ(batch.handleCount(), 3u);
    EXPECT_TRUE(harness->readFrame() == apart) << "the batched picture differs";
    EXPECT_EQ(view->state->drawnCount, apartDraws - 2);

    // A handle the pointer leaves goes back into the batch, one it enters comes out.
    set.hover(30, 20);
    set.update();
    drawBatched();
    EXPECT_FALSE(cases[0].handle->isBatched());
    EXPECT_TRUE(cases[3].handle->isBatched());
    EXPECT_TRUE(harness->allNear(22, 16, 38, 24, Rgba{0, 255, 0, 255}));
    EXPECT_TRUE(harness->allNear(112, 16, 128, 24, Rgba{255, 0, 0, 255}));

    batch.clear();
    harness->frame(*view);
    for (const Case& c : cases) EXPECT_FALSE(c.handle->isBatched()) << c.what;
    EXPECT_TRUE(harness->allNear(112, 16, 128, 24, Rgba{255, 0, 0, 255}));
}

// A scroll moves every handle alike: the batch keeps its mesh and moves its node, and the picture
// is still the one the handles draw on their own, at a fractional scroll too. A handle that moves
// against the others makes the mesh again.
TEST_F(DraggablesTest, HandlesScrolledTogetherKeepTheBatchMeshAndThePicture) {
    Draggables set(view->stats);
    const auto group = [&](float x) {
        auto node = brisel::Node::createChild(view->root, 0);
        node->setPosition(x, 0, 0);
        return node;
    };
    const std::vector<std::shared_ptr<brisel::Node>> groups = {group(30), group(70), group(110)};
    std::vector<std::shared_ptr<Draggable>> handles;
    for (const auto& g : groups) {
        handles.push_back(Draggable::create(harness->context, g, 0, 20, 20, 10, true, 0, {}, {}, {}));
        set.add(handles.back());
    }
    set.update();
    DraggableBatch batch(harness->context);
    const auto drawBatched = [&] {
        batch.begin(view->root);
        for (const auto& h : handles) batch.add(h);
        batch.finish();
        harness->frame(*view);
    };
    drawBatched();
    ASSERT_EQ(batch.handleCount(), 3u);
    std::shared_ptr<brisel::Mesh> last = batch.getNode()->getMesh();
    ASSERT_TRUE(last);

    struct Step {
        const char* what;
        float x[3];
        bool sameMesh;
    } steps[] = {
        {"all scrolled by whole pixels", {26, 66, 106}, true},
        {"all scrolled by a fraction", {21.25f, 61.25f, 101.25f}, true},
        {"one moved against the others", {21.25f, 65.25f, 101.25f}, false},
    };
    for (const Step& step : steps) {
        for (size_t i = 0; i < groups.size(); ++i) groups[i]->setPosition(step.x[i], 0, 0);
        drawBatched();
        EXPECT_EQ(batch.getNode()->getMesh() == last, step.sameMesh) << step.what;
        const std::vector<uint8_t> batched = harness->readFrame();
        batch.clear();
        harness->frame(*view);
        EXPECT_TRUE(harness->readFrame() == batched) << step.what << ": the batched picture differs";
        drawBatched();
        last = batch.getNode()->getMesh();
    }
}

}  // namespace
}  // namespace marqo
