/*
 * Takes widgets from JSON text to computed edges: text is parsed, loaded into widgets, registered
 * by id in a Layout and placed by compute(). Tables cover the arithmetic of one widget against the
 * parent area and the errors raised while loading. Single tests cover references between widgets,
 * where a referenced widget must be placed before the one that needs it. Wrong types and edge
 * names fail at load, while cycles, missing widgets and overlong chains show only at compute().
 */
#include "foundation/layout/Layout.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/base/Limits.h"
#include "foundation/json/Parser.h"
#include "tests/support/CaseName.h"

namespace nimblayout {
namespace {

nimbjson::json parseJson(const std::string& text) {
    return nimbjson::Parser(text).parse();
}

// Records the order in which widgets were placed.
class RecordingWidget : public Widget {
  public:
    // Keeps a reference, so the vector must outlive the widget.
    explicit RecordingWidget(std::vector<std::string>& log) : log_(log) {}
    void applyGeometry(Layout&) override { log_.push_back(id); }

  private:
    std::vector<std::string>& log_;
};

using marqo::testing::caseName;

struct Geometry {
    const char* what;
    // The scale applies to pixel values and offsets but not to the parent's own size: with width
    // 300, scale 2, factor 0.25 and offset 3 an edge lies at 75 + 6 = 81.
    double width, height, scale;
    std::string widget;  // JSON of widget "w"
    double left, top, right, bottom;
};

class LayoutGeometry : public testing::TestWithParam<Geometry> {};

TEST_P(LayoutGeometry, Places) {
    const Geometry& g = GetParam();
    Layout layout;
    layout.width = g.width;
    layout.height = g.height;
    layout.scale = g.scale;
    auto w = std::make_shared<Widget>();
    w->load(parseJson(g.widget));
    layout.widgets[w->id] = w;
    layout.compute();
    EXPECT_EQ(w->left, g.left) << g.what;
    EXPECT_EQ(w->top, g.top) << g.what;
    EXPECT_EQ(w->right, g.right) << g.what;
    EXPECT_EQ(w->bottom, g.bottom) << g.what;
    EXPECT_TRUE(w->computed);
    EXPECT_FALSE(w->inProgress);
}

// vCenter lies on the left-right axis, hCenter on the top-bottom axis. In the odd-width case the
// parent centre is 150 and 101 / 2 truncates to 50, so the edges are 100 and 200, one less than
// the width asked for. Scaled offsets are cut toward zero on both sides: at 1.5, -3 and 3 become
// -4 and 4. A lone edge or centre gives zero size at that point, while a lone width starts at the
// parent's 0.
INSTANTIATE_TEST_SUITE_P(
    Anchors, LayoutGeometry,
    testing::Values(
        Geometry{"pixels are scaled", 100, 100, 1.5, R"({"id":"w","left":10,"width":50,"top":0,"height":20})",
                 15, 0, 90, 30},
        Geometry{"right edge of the parent with an offset and a width", 400, 300, 1,
                 R"({"id":"w","right":{"relative":"right","offset":-10},"width":80,"top":5,"bottom":25})",
                 310, 5, 390, 25},
        Geometry{
            "odd width about the centre uses its truncated half", 300, 300, 1,
            R"({"id":"w","vCenter":{"relative":"vCenter"},"width":101,"hcenter":{"relative":".hCenter"},"height":11})",
            100, 145, 200, 155},
        Geometry{
            "factor of a parent edge and a scaled offset", 300, 200, 2,
            R"({"id":"w","left":{"relative":"width","factor":0.25,"offset":3},"right":{"relative":".right"},"top":{"relative":"height","factor":0.5},"height":{"relative":"height","factor":0.1}})",
            81, 100, 300, 120},
        Geometry{
            "scaled offsets truncate toward zero", 100, 100, 1.5,
            R"({"id":"w","left":{"relative":"left","offset":-3},"right":{"relative":"left","offset":3},"top":{"relative":"top","offset":-1},"bottom":{"relative":"top","offset":1}})",
            -4, -1, 4, 1},
        Geometry{"first and second edge give the size", 100, 100, 1,
                 R"({"id":"w","left":7,"right":9,"top":1,"bottom":4})", 7, 1, 9, 4},
        Geometry{"centre given by its lower-case name", 100, 100, 1,
                 R"({"id":"w","vcenter":50,"width":10,"hCenter":20,"height":4})", 45, 18, 55, 22},
        Geometry{"only a width spans from the parent's start", 100, 100, 1,
                 R"({"id":"w","width":30,"height":20})", 0, 0, 30, 20},
        Geometry{"no anchors at all", 100, 100, 1, R"({"id":"w"})", 0, 0, 0, 0},
        Geometry{"only the second edge", 100, 100, 1, R"({"id":"w","right":40,"bottom":30})", 40, 30, 40, 30},
        Geometry{"only the centre", 100, 100, 1, R"({"id":"w","vCenter":40,"hCenter":30})", 40, 30, 40, 30},
        Geometry{"huge values saturate", 100, 100, 1e300,
                 R"({"id":"w","left":10,"right":20,"top":-1,"bottom":0})", INT_MAX, INT_MIN, INT_MAX, 0},
        Geometry{"unknown members are left alone", 100, 100, 1,
                 R"({"id":"w","type":"button","left":1,"right":2,"top":3,"bottom":4})", 1, 3, 2, 4}),
    caseName<Geometry>);

// Both b and d refer to c, yet it appears once in the log. Its bottom is 100 * 0.5 = 50, so b
// starts at 50 + 5 = 55; d starts at c's centre, 25, and is twice b's height of 10, so it ends at
// 45.
TEST(Layout, ReferencedWidgetIsComputedFirstAndOnce) {
    std::vector<std::string> placed;
    Layout layout;
    layout.width = 200;
    layout.height = 100;
    for (
        const char* text :
        {R"({"id":"b","left":0,"right":10,"top":{"relative":"c.bottom","offset":5},"height":10})",
         R"({"id":"c","left":0,"right":10,"top":0,"bottom":{"relative":"height","factor":0.5}})",
         R"({"id":"d","left":{"relative":"c.right"},"width":5,"top":{"relative":"c.hCenter"},"height":{"relative":"b.height","factor":2}})"}) {
        auto w = std::make_shared<RecordingWidget>(placed);
        w->load(parseJson(text));
        layout.widgets[w->id] = w;
    }
    layout.compute();
    EXPECT_EQ(placed, (std::vector<std::string>{"c", "b", "d"}));
    EXPECT_EQ(layout.find("b")->top, 55);
    EXPECT_EQ(layout.find("b")->bottom, 65);
    EXPECT_EQ(layout.find("d")->left, 10);
    EXPECT_EQ(layout.find("d")->top, 25);
    EXPECT_EQ(layout.find("d")->bottom, 45);

    // Each run recomputes from the current area.
    placed.clear();
    // Now c ends at 20, so b's top must move to 25; an edge kept from the first run would still
    // give 55.
    layout.height = 40;
    layout.compute();
    EXPECT_EQ(placed, (std::vector<std::string>{"c", "b", "d"}));
    EXPECT_EQ(layout.find("b")->top, 25);
}

std::shared_ptr<Widget> loaded(const std::string& text) {
    auto w = std::make_shared<Widget>();
    w->load(parseJson(text));
    return w;
}

// The second pass checks that the first exception left nothing behind that changes the outcome:
// the same widget is named again.
TEST(Layout, CycleIsReportedAndStaysReported) {
    Layout layout;
    layout.widgets["a"] = loaded(R"({"id":"a","left":{"relative":"b.right"},"width":1,"top":0,"height":1})");
    layout.widgets["b"] = loaded(R"({"id":"b","left":{"relative":"a.right"},"width":1,"top":0,"height":1})");
    for (int run = 0; run < 2; ++run) {
        try {
            layout.compute();
            FAIL() << "no cycle found";
        } catch (const CircularLayout& e) {
            EXPECT_STREQ(e.what(), "nimblayout::CircularLayout a");
        }
    }
    Layout self;
    // One widget is enough for a cycle, and the check goes by widget, not by edge: left refers to
    // bottom, on the other axis, and still throws.
    self.widgets["s"] = loaded(R"({"id":"s","left":{"relative":"s.bottom"},"top":0})");
    EXPECT_THROW(self.compute(), CircularLayout);
}

// Running twice shows that a failed compute() leaves the widget ready to be tried again; a stale
// in-progress mark could turn the second error into a cycle.
TEST(Layout, MissingReferenceIsReportedAsSuchEveryRun) {
    Layout layout;
    layout.widgets["a"] =
        loaded(R"({"id":"a","left":{"relative":"ghost.right"},"width":1,"top":0,"height":1})");
    for (int run = 0; run < 2; ++run) {
        try {
            layout.compute();
            FAIL() << "no error";
        } catch (const ObjectNotFound& e) {
            EXPECT_STREQ(e.what(), "nimblayout::ObjectNotFound ghost");
        }
    }
    layout.widgets["ghost"] = loaded(R"({"id":"ghost","left":3,"right":8,"top":0,"height":1})");
    layout.compute();
    EXPECT_EQ(layout.find("a")->left, 8);
    EXPECT_THROW(layout.find("nobody"), ObjectNotFound);
}

// Loading accepts a reference object that lacks relative; compute() then fails on reading an empty
// optional.
TEST(Layout, ReferenceObjectWithoutRelativeFailsAtCompute) {
    Layout layout;
    layout.widgets["a"] = loaded(R"({"id":"a","left":{"offset":4},"top":0})");
    EXPECT_THROW(layout.compute(), std::bad_optional_access);
}

TEST(Layout, ReferenceChainIsBounded) {
    // Puts each widget one pixel right of its successor and the last at 0, so the first ends up at
    // length - 1. Numbering from 100000 keeps the ids six digits long, which makes their text
    // order the numeric order.
    auto chain = [](int length) {
        Layout layout;
        for (int i = 0; i < length; ++i) {
            std::string id = "w" + std::to_string(100000 + i);
            std::string next = "w" + std::to_string(100000 + i + 1);
            std::string left = i + 1 < length ? R"({"relative":")" + next + R"(.left","offset":1})" : "0";
            layout.widgets[id] =
                loaded(R"({"id":")" + id + R"(","left":)" + left + R"(,"width":1,"top":0,"height":1})");
        }
        layout.compute();
        return layout.find("w100000")->left;
    };
    EXPECT_EQ(chain(marqo::limits::kLayoutMaxReferenceChain), marqo::limits::kLayoutMaxReferenceChain - 1);
    EXPECT_THROW(chain(100000), ReferenceChainTooLong);
}

struct BadLoad {
    const char* what;
    std::string text;
    std::string message;  // what() of the exception
};

class LayoutLoad : public testing::TestWithParam<BadLoad> {};

TEST_P(LayoutLoad, Throws) {
    const BadLoad& b = GetParam();
    Widget w;
    nimbjson::json value = parseJson(b.text);
    // A case can wrap its input in value to hand load() something other than an object, such as
    // the array [1].
    if (value.has("value")) {
        nimbjson::json inner =
            value.at("value");  // copied out first: assigning a child to its parent frees it
        value = inner;
    }
    try {
        w.load(value);
        FAIL() << b.what << ": no exception";
    } catch (const std::exception& e) {
        // Compares just the start of what(), so a message may go on after the expected text.
        EXPECT_EQ(std::string(e.what()).substr(0, b.message.size()), b.message) << b.what;
    }
}

// A relative name splits at its first point, so a.b.left means widget a and the unknown edge
// b.left. Without a point it names an edge of the parent, where Left fails because case matters.
// An id of the wrong type raises the JSON library's own InvalidType, the other wrong types the
// layout's.
INSTANTIATE_TEST_SUITE_P(
    Errors, LayoutLoad,
    testing::Values(BadLoad{"widget not an object", R"({"value":[1]})", "nimblayout::InvalidType"},
                    BadLoad{"id not a string", R"({"id":5})", "nimbjson::InvalidType"},
                    BadLoad{"double pixels", R"({"id":"w","left":12.5})", "nimblayout::InvalidType"},
                    BadLoad{"string pixels", R"({"id":"w","left":"10"})", "nimblayout::InvalidType"},
                    BadLoad{"null anchor", R"({"id":"w","top":null})", "nimblayout::InvalidType"},
                    BadLoad{"unknown edge of a widget", R"({"id":"w","left":{"relative":"a.middle"}})",
                            "nimblayout::InvalidValue middle"},
                    BadLoad{"unknown edge of the parent", R"({"id":"w","left":{"relative":"Left"}})",
                            "nimblayout::InvalidValue Left"},
                    BadLoad{"only the first point splits", R"({"id":"w","left":{"relative":"a.b.left"}})",
                            "nimblayout::InvalidValue b.left"},
                    BadLoad{"reference not a string", R"({"id":"w","left":{"relative":3}})",
                            "nimblayout::InvalidType"},
                    BadLoad{"offset not a number", R"({"id":"w","left":{"relative":"left","offset":"2"}})",
                            "nimblayout::InvalidType"},
                    BadLoad{"factor not a number", R"({"id":"w","left":{"relative":"left","factor":true}})",
                            "nimblayout::InvalidType"}),
    caseName<BadLoad>);

TEST(Layout, MissingIdThrowsOutOfRange) {
    Widget w;
    EXPECT_THROW(w.load(parseJson(R"({"left":1})")), std::out_of_range);
}

TEST(Layout, AnchorObjectReadsReferenceOffsetAndFactor) {
    // The lower-case hcenter is accepted and the extra member ignored. An offset of 2.7 is cut to
    // 2, whereas a plain pixel value with a fraction is refused at load. The object form leaves
    // pixels empty.
    Anchor a = parseAnchor(parseJson(R"({"relative":"panel.hcenter","offset":2.7,"factor":-0.5,"note":1})"));
    EXPECT_EQ(a.widgetId, std::optional<std::string>("panel"));
    EXPECT_EQ(a.edge, Edge::hCenter);
    EXPECT_EQ(a.offset, 2);
    EXPECT_EQ(a.factor, -0.5);
    EXPECT_FALSE(a.pixels);
}

}  // namespace
}  // namespace nimblayout
