// The measure view's scene: when it is in view, its lines, tuning, palm-mute and tremolo runs,
// lock mark and string lines; clearing and rebuilding; which notes an interval fires; and the
// shared playback step of the track views.

#include "views/MeasureView2d.h"

#include <gtest/gtest.h>

#include <set>

#include "audio/PlaybackPosController.h"
#include "document/model/Event.h"
#include "document/model/Note.h"
#include "engine/core/Animation.h"
#include "engine/resources/MeshBuilder.h"
#include "tests/views/StripFixture.h"
#include "views/EventView2d.h"
#include "views/TrackViewPlayback.h"

namespace marqo {
namespace {

using testing::appendEvent;
using testing::glyphText;
using testing::nodesWithMaterial;
using testing::placementOf;
using testing::StripAssets;
using testing::StripSong;
using testing::textNodes;

// In the 4000 ms measures used here a quarter lasts 1000 ms, which is 40 px at the tests' scale.
// An eighth is kQ / 2, or 500 ms and 20 px.
constexpr int32_t kQ = StripSong::kQuarter;

// The extra text is spliced in after the stringColor object and still inside "tabulature", so it
// must begin with a comma. The three closing braces end "tabulature", "strip" and the root object.
std::string settings(const std::string& extra = "") {
    return R"j({"debug": {"overviewShowLockTime": true, "overviewShowRealTime": true},
        "strip": {"tabulature": {"materialsPrefix": "t", "lineThicknes": 2,
        "stringColor": {"0": "RGB(255,0,0)", "1": "RGB(0,255,0)"})j" +
           extra + "}}}";
}

class MeasureView2dTest : public ::testing::Test {
  protected:
    // The settings come in through the constructor because config is read from assets during
    // member initialisation. A derived fixture could not change them later in its own body. For
    // the same reason assets must stay declared before config.
    explicit MeasureView2dTest(const std::string& userConfig = settings())
        : assets(userConfig), config(assets.context->config, "strip") {
        // The test thread plays the rendering thread.
        assets.context->scheduler.pump(1);
    }

    // A view of measure `index` laid out at 40 px/s from time 0, top at 0.
    std::shared_ptr<MeasureView2d> view(size_t index = 0) {
        // The header's times are scaled by 0.04 px per ms, so measure 0 spans 0..160 and measure 1
        // spans 160..200. The height of 50 is five gaps of 10 between six strings.
        auto m = song.track->measures[index];
        auto v = std::make_shared<MeasureView2d>(assets.context, m, config, song.zoom);
        v->rect = {static_cast<float>(m->header->getBeginMs()) * 0.04f, 0,
                   static_cast<float>(m->header->getEndMs()) * 0.04f, 50};
        return v;
    }
    // The viewport is far wider than the song, so one call is enough to build any view of it.
    // Tests that need a view out of sight call updateVisibility themselves.
    void show(const std::shared_ptr<MeasureView2d>& v) { v->updateVisibility(root, {0, 0, 10000, 100}); }

    StripAssets assets;
    MeasureConfig config;
    StripSong song{{4000, 1000}};
    std::shared_ptr<brisel::Node> root = brisel::Node::createChild(nullptr, 0);
};

// The cases share one view and depend on their order. The node is built at the first sight and
// then kept: at 201..300 the view is out of sight again, yet its node still exists and is merely
// hidden. Touching counts as in view on both sides, at 200 and at 160.
TEST_F(MeasureView2dTest, InViewIncludesTheEdges) {
    auto v = view(1);  // 160..200
    struct Case {
        float left, right;
        bool built, visible;
    } cases[] = {
        {0, 159, false, false}, {200, 300, true, true}, {201, 300, true, false}, {0, 160, true, true}};
    for (const Case& c : cases) {
        v->updateVisibility(root, {c.left, 0, c.right, 100});
        EXPECT_EQ(v->node != nullptr, c.built) << c.left << ".." << c.right;
        // The first case leaves the node null, so visibility can be checked only once a node has
        // been built.
        if (v->node) {
            EXPECT_EQ(v->node->isVisible(), c.visible) << c.left << ".." << c.right;
        }
    }
    EXPECT_FLOAT_EQ(placementOf(*v->node).x, 160);
}

TEST_F(MeasureView2dTest, BarAndBeatLines) {
    // A 1/4 measure has a single beat and so no inner division, which is why the second view must
    // show no beat line.
    song.document->measureHeaders[1]->setTimeSignature(1, 4);
    auto first = view(0);
    auto second = view(1);
    show(first);
    show(second);
    auto beats = nodesWithMaterial(first->node, "t.measure.beat");
    ASSERT_EQ(beats.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // Centred on W/4, W/2, 3W/4 of the 160 px measure; T = 2.
        EXPECT_FLOAT_EQ(placementOf(*beats[i]).x, 40.0f * static_cast<float>(i + 1) - 1);
        EXPECT_FLOAT_EQ(placementOf(*beats[i]).sx, 2);
        EXPECT_FLOAT_EQ(placementOf(*beats[i]).sy, 50);
    }
    EXPECT_TRUE(nodesWithMaterial(second->node, "t.measure.beat").empty());
    auto bars = nodesWithMaterial(first->node, "t.measure.barline");
    ASSERT_EQ(bars.size(), 2u);
    // The closing bar line stays inside the measure: its left edge is 160 - 2 = 158, so it ends
    // exactly where the next measure begins.
    EXPECT_FLOAT_EQ(testing::worldPosition(bars[1]).x, 158);
}

TEST_F(MeasureView2dTest, FirstMeasureShowsTheTuningWithoutTheTrackName) {
    auto first = view(0);
    auto second = view(1);
    show(first);
    show(second);
    auto names = textNodes(first->node, "t.track.tuning.font");
    ASSERT_EQ(names.size(), 6u);
    // The names run from the highest string at the top to the lowest at the bottom, one line
    // distance of 10 apart, each 1 px below its line.
    const wchar_t* expected[] = {L"E", L"B", L"G", L"D", L"A", L"E"};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(glyphText(names[i]), expected[i]);
        EXPECT_FLOAT_EQ(placementOf(*names[i]).y, static_cast<float>(i) * 10 + 1);
    }
    // The settings leave showTrackName at its default of false. The tuning does not depend on that
    // flag, only on the measure being the first.
    EXPECT_TRUE(textNodes(first->node, "t.track.name.font").empty());
    EXPECT_TRUE(textNodes(second->node, "t.track.tuning.font").empty());
}

TEST_F(MeasureView2dTest, StringLinesTakeThePaletteModuloItsSize) {
    auto v = view(0);
    show(v);
    auto lines = nodesWithMaterial(v->node, "t.measure.string");
    ASSERT_EQ(lines.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        const auto p = placementOf(*lines[i]);
        // String 0 is the lowest line on screen. Its top is at 5 * 10 - 2 = 48, while string 5 is
        // at 0 - 2 = -2, so each line sits directly above its multiple of 10.
        EXPECT_FLOAT_EQ(p.y, static_cast<float>(5 - i) * 10 - 2);
        EXPECT_FLOAT_EQ(p.sx, 160);
        EXPECT_FLOAT_EQ(p.sy, 2);
        // The palette holds red and green, so even strings take entry 0 with a red channel of 1
        // and odd strings entry 1 with a red channel of 0.
        EXPECT_EQ(testing::uniformOf(*lines[i], "color")->values[0], i % 2 == 0 ? 1.0f : 0.0f);
    }
}

// Neighbouring events with the same flag merge into one run, and palm mute and tremolo are grouped
// independently. In the last case the second event belongs to both runs.
TEST_F(MeasureView2dTest, PalmMuteAndTremoloRuns) {
    using Pair = brisel::MeshBuilder::Pair;
    using Quad = brisel::MeshBuilder::Quad;
    // The arguments are the four column positions: outer left, inner left, inner right and outer
    // right. For three muted quarters the run is 0..120; the outer right edge lies 1 px past it at
    // 121, and the inner columns are 5 px in from the outer ones, at 5 and 116.
    const auto box = [](float a, float c1, float c2, float b1) {
        return brisel::MeshBuilder().flat9p(Quad{a, c1, c2, b1}, Quad{-5, 0, 50, 55}, Quad{0, 0.5f, 0.5f, 1},
                                            Quad{0, 0.5f, 0.5f, 1}, 0, 0);
    };
    struct Case {
        const char* name;
        std::vector<bool> palm, tremolo;
        std::vector<std::shared_ptr<brisel::Mesh>> boxes;
        std::vector<std::shared_ptr<brisel::Mesh>> tremolos;
    } cases[] = {
        {"three palm-muted and an open one", {true, true, true, false}, {}, {box(0, 5, 116, 121)}, {}},
        {"a palm-muted last event", {false, false, true, true}, {}, {box(80, 85, 156, 161)}, {}},
        {"tremolo over 2-3, palm over 1-2",
         {true, true, false, false},
         {false, true, true, false},
         {box(0, 5, 76, 81)},
         {brisel::MeshBuilder().flat2dXY(Pair{5, 75}, Pair{0, 5}, Pair{0, 16}, Pair{0, 1}, 0, 0)}},
    };
    for (const Case& c : cases) {
        StripSong s{{4000}};
        for (size_t i = 0; i < c.palm.size(); ++i) {
            auto e = s.event(static_cast<int32_t>(i));
            e->palmMute = c.palm[i];
            // Cases without tremolo leave that vector empty, so the index is checked before it is
            // read.
            testing::appendNote(e, 0, 1)->tremoloPicking = i < c.tremolo.size() && c.tremolo[i];
        }
        auto v = std::make_shared<MeasureView2d>(assets.context, s.measure, config, song.zoom);
        v->rect = {0, 0, 160, 50};
        show(v);
        std::vector<std::shared_ptr<brisel::Mesh>> boxes, tremolos;
        for (const auto& n : nodesWithMaterial(v->node, "t.measure.palmmute.background"))
            boxes.push_back(n->getMesh());
        for (const auto& n : nodesWithMaterial(v->node, "t.measure.note.tremolo")) {
            tremolos.push_back(n->getMesh());
            EXPECT_FLOAT_EQ(placementOf(*n).x, 40) << c.name;
            EXPECT_FLOAT_EQ(placementOf(*n).y, -20) << c.name;
        }
        // These vectors hold shared pointers, so the comparison is by identity. It relies on
        // MeshBuilder returning the same mesh for equal arguments, and it also checks the number
        // and order of the runs.
        EXPECT_EQ(boxes, c.boxes) << c.name;
        EXPECT_EQ(tremolos, c.tremolos) << c.name;
        EXPECT_EQ(textNodes(v->node, "t.measure.palmmute.font").size(), c.boxes.size()) << c.name;
    }
}

TEST_F(MeasureView2dTest, ARunShorterThanALineDistanceHasCoincidingInnerColumns) {
    StripSong s{{4000}};
    // The run is 0..5, so the outer right edge is 6. Insets of 5 px would put the inner columns at
    // 5 and 1, crossing each other; both go to the middle, 3, instead.
    appendEvent(s.measure, 0, kQ / 8)->palmMute = true;  // 125 ms: 5 px
    auto v = std::make_shared<MeasureView2d>(assets.context, s.measure, config, song.zoom);
    v->rect = {0, 0, 160, 50};
    show(v);
    auto boxes = nodesWithMaterial(v->node, "t.measure.palmmute.background");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->getMesh(),
              brisel::MeshBuilder().flat9p({0, 3, 3, 6}, {-5, 0, 50, 55}, {0, 0.5f, 0.5f, 1},
                                           {0, 0.5f, 0.5f, 1}, 0, 0));
}

class MeasureView2dLockTest : public MeasureView2dTest {
  protected:
    MeasureView2dLockTest() : MeasureView2dTest(settings(R"j(, "showEndingTimeLock": true)j")) {}
};

TEST_F(MeasureView2dLockTest, BothDebugFlagsGiveTwoLockTextLines) {
    // 61,234 ms reads as 01:01.234, and the second line is the measure's own end at 4000 ms,
    // 00:04.000. The expected text has them run together because glyphText puts no separator
    // between lines.
    song.document->measureHeaders[0]->endLockMs = 61'234;
    auto v = view(0);
    show(v);
    auto lock = nodesWithMaterial(v->node, "overview.lock");
    ASSERT_EQ(lock.size(), 1u);
    EXPECT_FLOAT_EQ(placementOf(*lock[0]).y, -30);
    auto texts = textNodes(v->node, "overview.debug.lock.text");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(glyphText(texts[0]), L"01:01.23400:04.000");
    // Since the joined text cannot show a line break, the lines are counted by the distinct
    // heights of the nodes that carry a texture.
    std::set<float> lineTops;
    for (const auto& glyph :
         testing::findNodes(texts[0], [](const brisel::Node& n) { return !n.textures.empty(); }))
        lineTops.insert(placementOf(*glyph).y);
    EXPECT_EQ(lineTops.size(), 2u);
    // Not locked: no mark.
    auto other = view(1);
    show(other);
    EXPECT_TRUE(nodesWithMaterial(other->node, "overview.lock").empty());
}

TEST_F(MeasureView2dTest, ClearRemovesTheNodeAndTheNextSightBuildsAgain) {
    testing::appendNote(song.event(0), 0, 1);
    auto v = view(0);
    show(v);
    // Holding the old node keeps its address in use, so the later inequality proves that a new
    // node was built.
    auto first = v->node;
    ASSERT_EQ(v->eventViews.size(), 1u);
    v->clear();
    EXPECT_EQ(v->node, nullptr);
    // The removal is immediate because clear runs on the rendering thread here; no pump of the
    // queue is needed.
    EXPECT_TRUE(root->getChildren().empty());
    EXPECT_TRUE(v->eventViews.empty());
    show(v);
    EXPECT_NE(v->node, first);
    EXPECT_EQ(v->eventViews.size(), 1u);
}

// The interval excludes its start and includes its end, so consecutive frames never fire a note
// twice. Thus 1000..1500 fires only the note at 1500, a note at 0 needs a start of -1, and
// 2000..9000 fires nothing because the event at 2500 has no notes.
TEST_F(MeasureView2dTest, PlayRangeFiresTheNotesDueInTheInterval) {
    testing::appendNote(song.event(0), 0, 1);
    // Counted in eighths, these values start the notes at 1000, 1500 and 2000 ms.
    for (int32_t half : {2, 3, 4})
        testing::appendNote(appendEvent(song.measure, half * kQ / 2, kQ / 2), 1, 1);
    appendEvent(song.measure, 5 * kQ / 2, kQ / 2);  // a rest at 2500
    song.share();
    auto v = view(0);
    show(v);
    struct Case {
        int64_t from, to;
        size_t fired;
    } cases[] = {{1000, 1500, 1}, {0, 0, 0}, {-1, 0, 1}, {0, 2000, 3}, {2000, 9000, 0}};
    for (const Case& c : cases) {
        auto animator = brisel::Animator::create();
        v->playRange(c.from, c.to, animator);
        EXPECT_EQ(animator->size(), c.fired) << c.from << ".." << c.to;
    }
    // A highlight after clear does nothing.
    auto animator = brisel::Animator::create();
    // The copy keeps the event views alive after clear has emptied the measure's list, so they can
    // still be asked to play once their nodes are gone.
    auto events = v->eventViews;
    v->clear();
    for (const auto& e : events) e->playRange(-1, 9000, animator, config);
    EXPECT_TRUE(animator->empty());
}

// A measure that begins after the range fires nothing, unless its first note continues a tie
// from an earlier measure: that note fires with the first note of its tie.
TEST_F(MeasureView2dTest, ALaterMeasureFiresOnlyANoteTiedFromTheRange) {
    const auto struck = testing::appendNote(song.event(3), 0, 1);          // 3000 ms
    testing::appendNote(song.event(0, 1, 1), 0, 1)->tiePrevious = struck;  // 4000 ms, tied
    song.share();
    auto tied = view(1);
    show(tied);
    StripSong plain{{4000, 1000}};
    testing::appendNote(plain.event(3), 0, 1);
    testing::appendNote(plain.event(0, 1, 1), 0, 1);
    plain.share();
    auto untied =
        std::make_shared<MeasureView2d>(assets.context, plain.track->measures[1], config, plain.zoom);
    // Both views get the same place, so the tie is the only difference that can change what fires.
    untied->rect = tied->rect;
    show(untied);
    // The tied note goes by the start of its tie, 3000 ms, and not by its own 4000 ms. So
    // 2500..3500 fires it before its measure begins, and 3900..4500, which holds its own start,
    // fires only the untied one.
    struct Case {
        int64_t from, to;
        size_t tiedFired, untiedFired;
    } cases[] = {{2500, 3500, 1, 0}, {3500, 3900, 0, 0}, {3900, 4500, 0, 1}};
    for (const Case& c : cases) {
        auto animator = brisel::Animator::create();
        tied->playRange(c.from, c.to, animator);
        EXPECT_EQ(animator->size(), c.tiedFired) << "tied " << c.from << ".." << c.to;
        animator = brisel::Animator::create();
        untied->playRange(c.from, c.to, animator);
        EXPECT_EQ(animator->size(), c.untiedFired) << "untied " << c.from << ".." << c.to;
    }
}

TEST_F(MeasureView2dTest, TrackViewPlaybackFiresWhilePlayingOnly) {
    testing::appendNote(song.event(1), 0, 1);
    testing::appendNote(song.event(3), 0, 1);
    song.share();
    auto clock = std::make_shared<testing::ManualClock>();
    TrackViewPlayback track{PlaybackPosController::create(true, clock), {view(0)}, 0};
    show(track.measureViews[0]);
    auto animator = brisel::Animator::create();

    // Stopped: nothing fires and lastPlayedMs stays.
    track.currentPos->update(1500, 100, false);
    // Leaving lastPlayedMs alone while stopped matters for the next step: had it moved to 1500,
    // the note at 1000 would be skipped when playback starts.
    updateTrackViewPlayback(track, animator);
    EXPECT_TRUE(animator->empty());
    EXPECT_EQ(track.lastPlayedMs, 0);

    // The first frame after the start fires everything since lastPlayedMs.
    track.currentPos->update(1500, 100, true);
    track.currentPos->tick();
    updateTrackViewPlayback(track, animator);
    EXPECT_EQ(animator->size(), 1u);
    EXPECT_EQ(track.lastPlayedMs, 1500);

    // The clock takes the position from 1500 to 3000, and the inclusive end catches the note at
    // exactly 3000. The size reaches 2 because the animator is never advanced here, so the first
    // highlight is still in it.
    clock->advance(1500);
    track.currentPos->tick();
    updateTrackViewPlayback(track, animator);
    EXPECT_EQ(animator->size(), 2u);
    EXPECT_EQ(track.lastPlayedMs, 3000);
}

TEST_F(MeasureView2dTest, TheDestructorQueuesTheRemovalOnTheRenderingQueue) {
    auto v = view(0);
    show(v);
    auto node = v->node;
    // The view is moved into the thread so that its last reference is released there. The join
    // makes sure the destructor has finished, and the node is still a child because only queue 1
    // may detach it.
    std::thread([moved = std::move(v)]() mutable { moved.reset(); }).join();
    EXPECT_EQ(root->getChildren().size(), 1u);
    assets.context->scheduler.pump(1);
    EXPECT_TRUE(root->getChildren().empty());
}

}  // namespace
}  // namespace marqo
