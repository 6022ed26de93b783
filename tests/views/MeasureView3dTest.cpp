// The 3D measure view without GL: which measures a window builds and where it places them, their
// bar and beat lines, the chord views of events that strike a new note, and a measure hidden and
// shown again built once.

#include <gtest/gtest.h>

#include <set>

#include "document/model/Event.h"
#include "document/model/Measure.h"
#include "document/model/Note.h"
#include "tests/views/Scene3dSupport.h"
#include "views/ChordView3d.h"
#include "views/MeasureView3d.h"

namespace marqo {
namespace {

using namespace testing;

struct MeasureScene {
    explicit MeasureScene(int measures = 1) : scene(boardConfig()), doc(documentWithStrings(6, measures)) {
        board = std::make_unique<FretBoard>(scene.context, brisel::Animator::create());
        board->build(root, 6, zoom);
    }
    std::shared_ptr<MeasureView3d> view(size_t index, double start, double end) {
        auto v = std::make_shared<MeasureView3d>(scene.context, doc->tracks[0]->measures[index], zoom);
        v->startDistance = start;
        v->endDistance = end;
        return v;
    }
    // The bar-line segments under a node, by their y.
    std::multiset<float> segmentYs(const std::shared_ptr<brisel::Node>& node) const {
        std::multiset<float> ys;
        for (const auto& segment : nodesWithMaterial(node, "marqo3d.barline3d"))
            ys.insert(segment->getLocalMatrix().m[7]);
        return ys;
    }

    Scene3dContext scene;
    std::shared_ptr<brisel::Node> root = brisel::Node::createRoot();
    std::shared_ptr<brisel::Node> measures = brisel::Node::createChild(root, 0);
    std::shared_ptr<TimeZoomController> zoom = TimeZoomController::create(10, 1, 100);
    std::shared_ptr<Document> doc;
    std::unique_ptr<FretBoard> board;
};

TEST(MeasureView3dTest, TheWindowBuildsAndPlacesTheMeasuresThatTouchIt) {
    struct Case {
        double start, end;
        bool built;
        float y;
    };
    const Case cases[] = {
        {150, 170, true, 50},  // inside
        {190, 210, false, 0},  // beyond the render distance
        {60, 100, true, -40},  // passing the fretboard, its end at `from`
        {180, 200, true, 80},  // its start at `to`
        {40, 99.5, false, 0},  // passed
    };
    MeasureScene s(static_cast<int>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        auto v = s.view(i, cases[i].start, cases[i].end);
        v->update(s.measures, 0, 100, 180, *s.board);
        ASSERT_EQ(static_cast<bool>(v->node), cases[i].built);
        if (!cases[i].built) continue;
        EXPECT_TRUE(v->node->isVisible());
        EXPECT_EQ(v->node->getParent(), s.measures);
        EXPECT_FLOAT_EQ(worldPosition(v->node).y, cases[i].y);
    }
}

TEST(MeasureView3dTest, MeasureAndBeatLinesOneSegmentPerFret) {
    struct Case {
        int32_t numerator;
        std::multiset<float> ys;
    };
    // A 2000 ms measure at 10 units per second spans 20 units; the board has three frets.
    const auto thrice = [](std::initializer_list<float> ys) {
        std::multiset<float> out;
        for (float y : ys) out.insert({y, y, y});
        return out;
    };
    const Case cases[] = {
        {4, thrice({0, 5, 10, 15, 20})}, {1, thrice({0, 20})}, {3, thrice({0, 20 / 3.0F, 40 / 3.0F, 20})}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numerator);
        MeasureScene s;
        s.doc->tracks[0]->measures[0]->header->numerator = c.numerator;
        auto v = s.view(0, 0, 20);
        v->update(s.measures, 0, 0, 30, *s.board);
        ASSERT_TRUE(v->node);
        EXPECT_EQ(s.segmentYs(v->node), c.ys);
    }
}

TEST(MeasureView3dTest, ChordViewsOnlyForEventsThatStrikeANewNote) {
    MeasureScene s;
    const auto& measure = s.doc->tracks[0]->measures[0];
    auto first = appendEvent(measure, 0, 65536);
    auto struck = appendNote(first, 0, 3);
    // All notes continue ties: drawn by the event that started them.
    auto tied = appendEvent(measure, 65536, 65536);
    appendNote(tied, 0, 3)->tiePrevious = struck;
    // One continues, one is new.
    auto mixed = appendEvent(measure, 2 * 65536, 65536);
    appendNote(mixed, 0, 3)->tiePrevious = struck;
    appendNote(mixed, 1, 5);
    s.doc->prepareForSharing();

    auto v = s.view(0, 0, 10);
    v->beginMs = 5000;
    v->update(s.measures, 0, 0, 30, *s.board);
    ASSERT_EQ(v->chords.size(), 2u);
    EXPECT_EQ(v->chords[0]->event, first);
    EXPECT_EQ(v->chords[1]->event, mixed);
    // The chords read the measure's begin through the view.
    EXPECT_EQ(v->chords[0]->measureView.lock()->getBeginMs(), 5000);
}

TEST(MeasureView3dTest, HidingAndShowingAgainBuildsOnce) {
    MeasureScene s;
    appendNote(appendEvent(s.doc->tracks[0]->measures[0], 0, 65536), 0, 2);
    s.doc->prepareForSharing();
    auto v = s.view(0, 0, 10);
    v->update(s.measures, 0, 0, 30, *s.board);
    const auto node = v->node;
    const auto chord = v->chords.at(0);
    const size_t segments = s.segmentYs(v->node).size();

    v->update(s.measures, 2000, 20, 50, *s.board);
    ASSERT_EQ(v->node, node);
    EXPECT_FALSE(node->isVisible());
    v->update(s.measures, 0, 0, 30, *s.board);
    EXPECT_EQ(v->node, node);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(v->chords.at(0), chord);
    EXPECT_EQ(v->chords.size(), 1u);
    EXPECT_EQ(s.segmentYs(v->node).size(), segments);
    EXPECT_EQ(s.measures->getChildren().size(), 1u);
}

TEST(MeasureView3dTest, ADroppedViewQueuesTheRemovalOfItsNode) {
    MeasureScene s;
    auto v = s.view(0, 0, 10);
    v->update(s.measures, 0, 0, 30, *s.board);
    ASSERT_EQ(s.measures->getChildren().size(), 1u);
    v.reset();
    s.scene.context->scheduler.pump(1);
    EXPECT_TRUE(s.measures->getChildren().empty());
}

}  // namespace
}  // namespace marqo
