// Objects, controls, spacers and the border layout: the accessors keep box and size together,
// presses hit edges included, and the bands split the box as the examples say.

#include <gtest/gtest.h>

#include <memory>

#include "engine/scene/Node.h"
#include "engine/ui/Control.h"
#include "engine/ui/Layout.h"

namespace briselui {
namespace {

// Checks the box arithmetic of the UI classes and how presses, hovers and boxes travel from a
// layout to its children. SpyControl notes the box it is given before the base class decides
// whether to store it, so the tests can tell the two apart. A press begins with hit_test, which
// marks the control and returns it, and release ends it. Many tests skip arrange and rely on the
// default box, 16 by 16 at the origin. Rectangles are compared with googletest's float tolerance,
// edge by edge.
void expectRect(const rectangle& actual, const rectangle& expected) {
    EXPECT_FLOAT_EQ(actual.left, expected.left);
    EXPECT_FLOAT_EQ(actual.top, expected.top);
    EXPECT_FLOAT_EQ(actual.right, expected.right);
    EXPECT_FLOAT_EQ(actual.bottom, expected.bottom);
}

// A control that counts what reached it.
struct SpyControl : control {
    // The setters keep the left and top edges, so a spy of 20 by 16 starts with the box (0,
    // 0)-(20, 16). A layout reads its band sizes from these values.
    explicit SpyControl(float w = 16, float h = 16) : control(0) {
        width = w;
        height = h;
    }
    // Counts only and does not call the base class.
    void hover(float, float) override { ++hovers; }
    void arrange(const std::shared_ptr<brisel::Node>& node, const rectangle& r) override {
        ++arranged;
        // Kept apart from rect, since a hidden control is given a box but does not store it.
        given = r;
        control::arrange(node, r);
    }
    int hovers = 0;
    int arranged = 0;
    rectangle given;
};

TEST(UiObjectTest, AccessorsKeepTheBoxAndTheSizeTogether) {
    object o(0);
    expectRect(o.rect, {0, 0, 16, 16});
    EXPECT_EQ(o.width, 16);
    EXPECT_EQ(o.height, 16);
    // Moving an edge leaves the opposite edge in place and changes the size: 16 - 4 = 12.
    o.left = 4;
    EXPECT_EQ(o.right, 16);
    EXPECT_EQ(o.width, 12);
    // Setting a size keeps the left or top edge and moves the other one: 4 + 10 = 14.
    o.width = 10;
    EXPECT_EQ(o.right, 14);
    o.top = 6;
    EXPECT_EQ(o.height, 10);
    o.bottom = 30;
    EXPECT_EQ(o.height, 24);
    // The width follows from the left edge set earlier: 20 - 4 = 16.
    o.right = 20;
    EXPECT_EQ(o.width, 16);
    o.height = 4;
    EXPECT_EQ(o.bottom, 10);
    // Assigning the whole box recomputes both sizes: 11 - 1 = 10 and 32 - 2 = 30.
    o.rect = rectangle{1, 2, 11, 32};
    EXPECT_EQ(o.width, 10);
    EXPECT_EQ(o.height, 30);
    EXPECT_EQ(object(7).id, 7u);
}

TEST(UiObjectTest, ModesDecideShownAndActive) {
    struct Case {
        int mode;
        bool shown;
        bool active;
    };
    // Of these modes only 1 hides, while 1 and 2 both make the object inactive; 3 answers like 0.
    for (const Case& c :
         {Case{0, true, true}, Case{1, false, false}, Case{2, true, false}, Case{3, true, true}}) {
        object o(0);
        o.mode = c.mode;
        EXPECT_EQ(o.is_shown(), c.shown) << c.mode;
        EXPECT_EQ(o.is_active(), c.active) << c.mode;
    }
}

TEST(UiObjectTest, ArrangeStoresTheBoxOnlyWhenShownAndSetsTheNodesVisibility) {
    object o(0);
    auto shown = brisel::Node::createChild(nullptr, 0);
    o.node = shown;
    // Mode 2 counts as shown, so the box is stored, yet the node is made invisible: its visibility
    // does not follow is_shown.
    o.mode = 2;
    o.arrange(nullptr, {5, 6, 7, 8});
    expectRect(o.rect, {5, 6, 7, 8});
    EXPECT_FALSE(shown->isVisible());
    // Hidden now, so the new box is dropped and the one from the previous call stays.
    o.mode = 1;
    o.arrange(nullptr, {50, 60, 70, 80});
    expectRect(o.rect, {5, 6, 7, 8});
    o.mode = 0;
    o.arrange(nullptr, {0, 0, 1, 1});
    EXPECT_TRUE(shown->isVisible());
}

TEST(UiControlTest, PressHitsTheEdgesAndNothingOutside) {
    auto c = std::make_shared<SpyControl>();
    c->rect = rectangle{10, 20, 30, 40};
    struct Case {
        float x, y;
        bool hit;
    };
    // The corners (10, 20) and (30, 40) belong to the box; the misses lie just one unit beyond an
    // edge.
    for (const Case& p : {Case{30, 40, true}, Case{10, 20, true}, Case{20, 30, true}, Case{31, 40, false},
                          Case{30, 41, false}, Case{9, 30, false}, Case{20, 19, false}}) {
        // A press stays set until it is released, so an earlier hit could otherwise pass for one
        // in a case that should miss.
        c->pressed = false;
        const auto taken = c->hit_test(p.x, p.y);
        EXPECT_EQ(taken == c, p.hit) << p.x << "," << p.y;
        EXPECT_EQ(c->pressed, p.hit) << p.x << "," << p.y;
        if (p.hit) {
            EXPECT_EQ(c->pressX, p.x);
            EXPECT_EQ(c->pressY, p.y);
        }
    }
    c->mode = 2;  // shown but inactive
    EXPECT_FALSE(c->hit_test(20, 30));
}

TEST(UiControlTest, ReleaseEndsAPressAndHoversOnlyThen) {
    auto c = std::make_shared<SpyControl>();
    // With no press before it, release returns false and does not hover.
    EXPECT_FALSE(c->release(1, 1));
    EXPECT_EQ(c->hovers, 0);
    ASSERT_TRUE(c->hit_test(1, 1));
    EXPECT_TRUE(c->release(1, 1));
    EXPECT_FALSE(c->pressed);
    EXPECT_EQ(c->hovers, 1);
}

TEST(UiControlTest, AControlNotHeldBySharedPointerCannotBePressed) {
    control c(0);
    // The point is inside the default box, so the call gets as far as making a shared pointer to
    // the control, which has no shared owner.
    EXPECT_THROW(c.hit_test(1, 1), std::bad_weak_ptr);
}

TEST(UiControlTest, ASpacerIsNeverHit) {
    auto spacer = distance::create(0);
    // The point is the middle of an object's default box, so a miss here is not a matter of
    // bounds.
    EXPECT_FALSE(spacer->hit_test(8, 8));
    EXPECT_FALSE(spacer->pressed);
}

TEST(UiLayoutTest, ChildrenByIndex) {
    auto nswe = layout_nswe::create(0);
    EXPECT_EQ(nswe->children.size(), 5u);
    // Reading past the end gives null and leaves the five slots as they are.
    EXPECT_FALSE(nswe->child(9));
    EXPECT_EQ(nswe->children.size(), 5u);

    layout plain(0);
    auto c = std::make_shared<SpyControl>();
    // Setting past the end grows the list to index + 1, here 10, with null in the gaps.
    EXPECT_EQ(plain.setChild(9, c), c);
    EXPECT_EQ(plain.children.size(), 10u);
    EXPECT_EQ(plain.child(9), c);
    EXPECT_FALSE(plain.child(3));

    // The named slots and the indexed children are the same storage: assignment writes the slot,
    // the call operator reads it.
    nswe->east = c;
    EXPECT_EQ(nswe->child(static_cast<std::size_t>(layout_nswe::position::east)), c);
    EXPECT_EQ(nswe->east(), c);
    EXPECT_FALSE(nswe->west());
}

TEST(UiLayoutTest, HitTestReturnsTheChildThatTookThePress) {
    auto outer = layout_nswe::create(0);
    auto inner = layout_nswe::create(0);
    auto c = std::make_shared<SpyControl>();
    inner->centre = c;
    outer->west = inner;
    // Each layout passes the press down but returns its own direct child. Nothing has been
    // arranged, so the default boxes all contain (8, 8).
    EXPECT_EQ(outer->hit_test(8, 8), inner);  // the nested layout, not the control
    EXPECT_TRUE(c->pressed);
    EXPECT_FALSE(outer->hit_test(40, 40));
    outer->mode = 2;
    EXPECT_FALSE(outer->hit_test(8, 8));
}

TEST(UiLayoutTest, HoverReachesEveryChildWithoutABoundsTest) {
    auto nswe = layout_nswe::create(0);
    auto a = std::make_shared<SpyControl>();
    auto b = std::make_shared<SpyControl>();
    nswe->north = a;
    nswe->centre = b;
    // The point is far outside both children, and each still hears of it once.
    nswe->hover(1000, 1000);
    EXPECT_EQ(a->hovers, 1);
    EXPECT_EQ(b->hovers, 1);
}

TEST(UiLayoutTest, BordersSplitTheBoxAsTheExamplesSay) {
    {
        auto nswe = layout_nswe::create(0);
        // Only the width of an east or west child sets its band, 200 - 20 = 180; the height of 16
        // gives way to the full 100.
        auto east = std::make_shared<SpyControl>(20, 16);
        auto centre = std::make_shared<SpyControl>();
        nswe->east = east;
        nswe->centre = centre;
        nswe->arrange(nullptr, {0, 0, 200, 100});
        expectRect(east->given, {180, 0, 200, 100});
        expectRect(centre->given, {0, 0, 180, 100});
        expectRect(east->rect, {180, 0, 200, 100});
    }
    {
        auto nswe = layout_nswe::create(0);
        auto west = std::make_shared<SpyControl>(10, 16);
        auto north = std::make_shared<SpyControl>(16, 30);
        auto centre = std::make_shared<SpyControl>();
        nswe->west = west;
        nswe->north = north;
        nswe->centre = centre;
        nswe->arrange(nullptr, {0, 0, 100, 100});
        // West begins below the north band and north begins right of the west band, each leaving
        // out the other's thickness.
        expectRect(west->given, {0, 30, 10, 100});
        expectRect(north->given, {10, 0, 100, 30});
        expectRect(centre->given, {10, 30, 100, 100});
        // The corner (0, 0)-(10, 30) belongs to no child.
        EXPECT_FALSE(nswe->hit_test(5, 15));
        EXPECT_EQ(nswe->hit_test(5, 31), west);
    }
    {
        // All four bands and the centre in a box that does not start at the origin.
        auto nswe = layout_nswe::create(0);
        // The zeros show that the size along a band is not used: north and south count by height,
        // east and west by width.
        auto n = std::make_shared<SpyControl>(0, 5), s = std::make_shared<SpyControl>(0, 7);
        auto e = std::make_shared<SpyControl>(11, 0), w = std::make_shared<SpyControl>(13, 0);
        auto c = std::make_shared<SpyControl>();
        nswe->north = n;
        nswe->south = s;
        nswe->east = e;
        nswe->west = w;
        nswe->centre = c;
        // The inner edges are 100 + 13 = 113, 300 - 11 = 289, 50 + 5 = 55 and 150 - 7 = 143,
        // shared by the bands and the centre.
        nswe->arrange(nullptr, {100, 50, 300, 150});
        expectRect(w->given, {100, 55, 113, 143});
        expectRect(e->given, {289, 55, 300, 143});
        expectRect(n->given, {113, 50, 289, 55});
        expectRect(s->given, {113, 143, 289, 150});
        expectRect(c->given, {113, 55, 289, 143});
    }
}

TEST(UiLayoutTest, AHiddenChildAddsNoBandButIsStillArranged) {
    auto nswe = layout_nswe::create(0);
    auto east = std::make_shared<SpyControl>(20, 16);
    // Hidden, so its width of 20 counts as 0: it is given an empty strip at x 200 and the centre
    // takes the full width.
    east->mode = 1;
    auto centre = std::make_shared<SpyControl>();
    nswe->east = east;
    nswe->centre = centre;
    nswe->arrange(nullptr, {0, 0, 200, 100});
    EXPECT_EQ(east->arranged, 1);
    expectRect(east->given, {200, 0, 200, 100});
    expectRect(east->rect, {0, 0, 20, 16});  // not shown: keeps its own box
    expectRect(centre->given, {0, 0, 200, 100});
}

TEST(UiLayoutTest, BandsWiderThanTheBoxInvertTheCentre) {
    auto nswe = layout_nswe::create(0);
    auto west = std::make_shared<SpyControl>(80, 16);
    auto east = std::make_shared<SpyControl>(60, 16);
    auto centre = std::make_shared<SpyControl>();
    nswe->west = west;
    nswe->east = east;
    nswe->centre = centre;
    nswe->arrange(nullptr, {0, 0, 100, 50});
    // The edges are not clamped: left is 80 and right is 100 - 60 = 40, a width of -40.
    expectRect(centre->given, {80, 0, 40, 50});
}

}  // namespace
}  // namespace briselui
