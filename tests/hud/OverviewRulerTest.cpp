// The overview's ruler without a GL context: tick spacing, the label texts, no labels left of
// time 0, fewer labels where they would overlap, node reuse while scrolling, the background rebuilt only for
// a new width, and a zero width.

#include "hud/OverviewRuler.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "audio/TimeZoomController.h"
#include "engine/scene/Node.h"
#include "tests/hud/OverviewFixture.h"

namespace marqo {
namespace {

std::vector<float> xsOf(const std::shared_ptr<brisel::Node>& parent) {
    std::vector<float> xs;
    for (const auto& n : parent->getChildren()) xs.push_back(n->getLocalMatrix().m[3]);
    std::sort(xs.begin(), xs.end());
    return xs;
}

class OverviewRulerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        parent = brisel::Node::createRoot();
        ruler.build(parent, zoom);
    }
    testing::OverviewContext context;
    std::shared_ptr<TimeZoomController> zoom = TimeZoomController::create(100, 1, 1000);
    OverviewRuler ruler{context.context};
    std::shared_ptr<brisel::Node> parent;
};

TEST_F(OverviewRulerTest, AtOneHundredPixelsPerSecondMajorTicksAreAHundredPixelsApartWithNineMinorBetween) {
    ruler.setScrollTime(5000);
    ruler.update(400);
    const auto major = xsOf(ruler.majorTicksNode.lock());
    const auto minor = xsOf(ruler.minorTicksNode.lock());
    // Half the span is 2000 ms: ticks 29 .. 71 (in tenths of a second).
    EXPECT_EQ(major, (std::vector<float>{-200, -100, 0, 100, 200}));
    ASSERT_EQ(minor.size(), 43u - 5u);
    int between = 0;
    for (float x : minor)
        if (x > 0 && x < 100) ++between;
    EXPECT_EQ(between, 9);
    EXPECT_NE(std::find(minor.begin(), minor.end(), 10.0f), minor.end());
    EXPECT_EQ(ruler.labelsNode.lock()->getChildren().size(), 5u);
}

TEST_F(OverviewRulerTest, LabelsAreMinutesAndSecondsWithNoneLeftOfZero) {
    EXPECT_EQ(OverviewRuler::labelText(0), L"00:00");
    EXPECT_EQ(OverviewRuler::labelText(650), L"01:05");
    EXPECT_EQ(OverviewRuler::labelText(6000), L"10:00");
    EXPECT_EQ(OverviewRuler::labelText(600000), L"1000:00");
    ruler.setScrollTime(0);
    ruler.update(400);
    // Major ticks at -2 s .. 2 s, labels only for 0, 1 and 2 s.
    EXPECT_EQ(xsOf(ruler.majorTicksNode.lock()).size(), 5u);
    EXPECT_EQ(ruler.pool.labels.size(), 3u);
    EXPECT_TRUE(ruler.pool.labels.count(L"00:00"));
    EXPECT_TRUE(ruler.pool.labels.count(L"00:02"));
}

TEST_F(OverviewRulerTest, AtSmallZoomsLabelsAndTicksThinOutSoThatTheyDoNotRunTogether) {
    struct Case {
        double pps;
        int64_t step;
    } cases[] = {{100, 1}, {48, 1}, {20, 5}, {2, 30}, {0.01, 3600}};
    for (const Case& c : cases) EXPECT_EQ(OverviewRuler::labelStepSeconds(c.pps), c.step) << c.pps;
    zoom->value = 20;
    ruler.setScrollTime(30000);
    ruler.update(800);
    // 10 s .. 50 s in view: labels every 5 s.
    EXPECT_EQ(ruler.pool.labels.size(), 9u);
    EXPECT_TRUE(ruler.pool.labels.count(L"00:15"));
    EXPECT_FALSE(ruler.pool.labels.count(L"00:16"));
    // Every second still has its major tick; tenths 2 pixels apart are left out.
    EXPECT_EQ(ruler.pool.major.size(), 41u);
    EXPECT_TRUE(ruler.pool.minor.empty());
    // At 2 pixels per second only every 30th second keeps a tick: -170 s .. 230 s in view hold 13,
    // of which 8 from 0 s on are labelled.
    zoom->value = 2;
    ruler.update(800);
    EXPECT_EQ(ruler.pool.major.size(), 13u);
    EXPECT_EQ(ruler.pool.labels.size(), 8u);
    EXPECT_EQ(ruler.majorTicksNode.lock()->getChildren().size(), 13u);
}

TEST_F(OverviewRulerTest, ScrollingOneSecondKeepsAllLabelNodesButOne) {
    ruler.setScrollTime(10000);
    ruler.update(600);
    std::map<std::wstring, std::shared_ptr<brisel::Node>> before;
    for (const auto& [text, weak] : ruler.pool.labels) before[text] = weak.lock();
    ruler.setScrollTime(11000);
    ruler.update(600);
    int kept = 0, made = 0;
    for (const auto& [text, weak] : ruler.pool.labels) {
        const auto it = before.find(text);
        if (it != before.end() && it->second == weak.lock())
            ++kept;
        else
            ++made;
    }
    EXPECT_EQ(made, 1);
    EXPECT_EQ(kept, static_cast<int>(before.size()) - 1);
    EXPECT_EQ(ruler.labelsNode.lock()->getChildren().size(), before.size());
    // The label that left the view left the scene.
    const auto& children = ruler.labelsNode.lock()->getChildren();
    EXPECT_EQ(std::find(children.begin(), children.end(), before.begin()->second), children.end());
}

TEST_F(OverviewRulerTest, TheBackgroundIsRebuiltOnlyForANewWidthAndAZeroWidthStillDrawsTicks) {
    ruler.update(300);
    const auto background = ruler.backgroundNode.lock();
    ruler.setScrollTime(300);
    ruler.update(300);
    EXPECT_EQ(ruler.backgroundNode.lock(), background);
    EXPECT_FLOAT_EQ(background->getLocalMatrix().m[0], 300);
    EXPECT_FLOAT_EQ(background->getLocalMatrix().m[3], -150);
    ruler.update(0);
    EXPECT_NE(ruler.backgroundNode.lock(), background);
    // Around 300 ms: one step on each side of ticks 3.
    EXPECT_EQ(xsOf(ruler.minorTicksNode.lock()).size() + xsOf(ruler.majorTicksNode.lock()).size(), 3u);
}

}  // namespace
}  // namespace marqo
