// The 3D chord view and its ghost notes without GL: base, timestamp, numbers and name by place,
// material and visibility; notes handed to the board while they sound; ghosts before.

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "document/model/Event.h"
#include "document/model/Note.h"
#include "tests/views/Scene3dSupport.h"
#include "views/ChordView3d.h"
#include "views/GhostNote.h"
#include "views/NoteView3d.h"

namespace marqo {
namespace {

using namespace testing;

// Frets 2 wide; the measure begins at 10 000 ms; events of a quarter (250 ms).
struct ChordScene {
    // extra is spliced into the board's JSON object behind a comma, so an empty string has to
    // leave the comma out too, or the object would end in one. A caller that passes its own extra
    // loses the default ghostNoteTimeMs of 1000 unless it repeats it.
    explicit ChordScene(int strings = 6, const std::string& extra = R"("ghostNoteTimeMs": 1000)")
        : scene(boardConfig(R"("numFrets": 12, "fretSizeFactor": 1)" + (extra.empty() ? "" : ", " + extra))),
          doc(documentWithStrings(strings)) {
        board = std::make_unique<FretBoard>(scene.context, brisel::Animator::create());
        board->build(root, strings, zoom);
    }
    // position counts quarters from the start of the measure: event(1) starts at 10 250 ms and
    // ends at 10 500.
    std::shared_ptr<Event> event(int position = 0) {
        return appendEvent(doc->tracks[0]->measures[0], position * 65536, 65536);
    }
    // The event must be complete before this call: no post-processing pass runs here, so the tests
    // append the notes and set minFret and maxFret by hand first.
    std::shared_ptr<ChordView3d> chord(const std::shared_ptr<Event>& e) {
        auto view = std::make_shared<ChordView3d>(scene.context, e, measure);
        view->build(measureNode, *board, zoom);
        return view;
    }

    // Members are destroyed in reverse order, so the board goes before the nodes and the context
    // it was built with. The constructor's body makes it, once scene, root and zoom exist.
    Scene3dContext scene;
    std::shared_ptr<brisel::Node> root = brisel::Node::createRoot();
    std::shared_ptr<brisel::Node> measureNode = brisel::Node::createChild(root, 0);
    std::shared_ptr<TimeZoomController> zoom = TimeZoomController::create(10, 1, 100);
    std::unique_ptr<FretBoard> board;
    std::shared_ptr<Document> doc;
    std::shared_ptr<FixedMeasure> measure = std::make_shared<FixedMeasure>(10000);
};

// A count other than one fails the test without ending it, since the fatal ASSERT macros need a
// void function. With no node the result is null, so callers assert it before use; with several it
// is the first.
std::shared_ptr<brisel::Node> only(const std::vector<std::shared_ptr<brisel::Node>>& nodes) {
    EXPECT_EQ(nodes.size(), 1u);
    return nodes.empty() ? nullptr : nodes[0];
}

TEST(ChordView3dTest, ChordOfFretsThreeToFive) {
    ChordScene s;
    auto e = s.event(1);
    for (int string = 0; string < 5; ++string) appendNote(e, string, 3 + string % 3);
    e->minFret = 3;
    e->maxFret = 5;
    auto c = s.chord(e);
    EXPECT_FALSE(c->single);
    EXPECT_FLOAT_EQ(worldPosition(c->chordNode).y, 2.5F);  // 250 ms into the measure
    auto base = only(nodesWithMaterial(c->chordNode, "marqo3d.chord.base"));
    ASSERT_TRUE(base);
    EXPECT_TRUE(base->isTransparent());
    // Fret n spans x 2n-2 to 2n, so frets 3 to 5 cover 4 to 10: the node sits at the left edge, 4,
    // and its mesh reaches 6 in its own coordinates.
    EXPECT_FLOAT_EQ(worldPosition(base).x, 4.0F);
    float zMax = 0, xMax = 0;
    for (const auto& p : base->getMesh()->positions) zMax = std::max(zMax, p.z), xMax = std::max(xMax, p.x);
    EXPECT_FLOAT_EQ(zMax, s.board->stringPositions[4]);
    EXPECT_FLOAT_EQ(xMax, 6.0F);
    EXPECT_TRUE(only(nodesWithMaterial(c->chordNode, "marqo3d.chord.timestamp")));
    EXPECT_EQ(c->noteViews.size(), 5u);
    // Fret numbers 3, 4 and 5, their holders (the glyphs' grandparents) at the frets' middles.
    std::set<float> numberXs;
    for (const auto& glyph : nodesWithMaterial(c->chordNode, "marqo3d.chord.frets.font"))
        numberXs.insert(worldPosition(glyph->getParent()->getParent()).x);
    // The middle of fret n is at 2n-1. The set keeps each x once, however many glyphs share a
    // fret.
    EXPECT_EQ(numberXs, (std::set<float>{5, 7, 9}));
}

TEST(ChordView3dTest, SingleAndPalmMutedBases) {
    struct Case {
        bool palm;
        int lo, hi;
        const char* material;
        bool bigCross;
    };
    const Case cases[] = {
        {false, 7, 7, "marqo3d.chord.base.single", false},
        {true, 7, 7, "marqo3d.chord.base.single.palmmute", false},
        {true, 2, 4, "marqo3d.chord.base.palmmute", true},
    };
    for (const Case& k : cases) {
        ChordScene s;
        auto e = s.event();
        appendNote(e, 1, k.lo);
        if (k.hi != k.lo) appendNote(e, 2, k.hi);
        e->minFret = k.lo;
        e->maxFret = k.hi;
        e->palmMute = k.palm;
        auto c = s.chord(e);
        auto base = only(nodesWithMaterial(c->chordNode, k.material));
        ASSERT_TRUE(base) << k.material;
        float zMax = 0;
        for (const auto& p : base->getMesh()->positions) zMax = std::max(zMax, p.z);
        // The chord has notes on strings 1 and 2, yet its base reaches string 3; the five-note
        // chord in the test before ends at string 4, its highest. The single bases end at string
        // 1.
        const int top = k.lo == k.hi ? 1 : 3;
        EXPECT_FLOAT_EQ(zMax, s.board->stringPositions[top]) << k.material;
        const auto cross = nodesWithMaterial(c->chordNode, "marqo3d.chord.palmmute");
        EXPECT_EQ(cross.size(), k.bigCross ? 1u : 0u) << k.material;
        if (k.bigCross) {
            EXPECT_FLOAT_EQ(worldPosition(cross[0]).x, 5.0F);  // the middle of frets 2..4
        }
    }
}

TEST(ChordView3dTest, StrokeRepeatAndTopStringsOnFewStrings) {
    for (int strings : {1, 3, 4, 7, 8, 12}) {
        ChordScene s(strings);
        auto first = s.event(0);
        appendNote(first, strings - 1, 2);
        first->minFret = first->maxFret = 2;
        auto repeat = s.event(1);
        appendNote(repeat, strings - 1, 2);
        repeat->minFret = repeat->maxFret = 2;
        repeat->strokeRepeat = true;
        auto a = s.chord(first);
        auto r = s.chord(repeat);
        EXPECT_TRUE(r->noteViews.empty());
        auto base = nodesWithMaterial(r->chordNode, "marqo3d.chord.base.single");
        ASSERT_EQ(base.size(), 1u);
        float zMax = 0;
        for (const auto& p : base[0]->getMesh()->positions) zMax = std::max(zMax, p.z);
        // The height is asked of stringZ and not read from stringPositions, because with one
        // string the board has no string of index 2.
        EXPECT_FLOAT_EQ(zMax, s.board->stringZ(2)) << strings;
        // No expectation follows: striking a note on the highest string and stepping the board
        // only has to run through for each string count.
        a->update(10000, *s.board);
        s.board->update(10000);
        s.board->update(10100);
    }
}

TEST(ChordView3dTest, NamesShowUnlessRepeated) {
    for (bool repeated : {false, true}) {
        ChordScene s;
        auto e = s.event();
        appendNote(e, 0, 3);
        e->minFret = e->maxFret = 3;
        e->setChordName("C", repeated);
        auto c = s.chord(e);
        EXPECT_EQ(nodesWithMaterial(c->chordNode, "marqo3d.chord.chordname.font").empty(), repeated);
    }
}

TEST(ChordView3dTest, VisibleUntilStruckThenHandsItsNotesToTheBoard) {
    ChordScene s;
    auto e = s.event(1);  // starts at 10 250
    auto note = appendNote(e, 0, 3);
    e->minFret = e->maxFret = 3;
    auto c = s.chord(e);
    c->update(10249, *s.board);
    EXPECT_TRUE(c->chordNode->isVisible());
    // The first millisecond of the event already counts as struck: the chord is hidden and its
    // note is on the board, ending at 10 250 + 250.
    c->update(10250, *s.board);
    EXPECT_FALSE(c->chordNode->isVisible());
    ASSERT_EQ(s.board->events.size(), 1u);
    EXPECT_EQ(s.board->events.front()->endMs, 10500);
    c->update(10300, *s.board);
    EXPECT_EQ(s.board->events.size(), 1u);  // one event per note
}

TEST(ChordView3dTest, GhostGrowsBeforeTheNoteAndGoesWhenStruck) {
    ChordScene s;
    auto e = appendEvent(s.doc->tracks[0]->measures[0], 0, 65536);  // strikes at 10 000
    appendNote(e, 1, 4);
    e->minFret = e->maxFret = 4;
    auto c = s.chord(e);
    c->update(9000, *s.board);  // the window's first millisecond is not yet inside it
    EXPECT_TRUE(s.board->ghostNotes.empty());
    c->update(9001, *s.board);
    ASSERT_EQ(s.board->ghostNotes.size(), 1u);
    auto ghost = s.board->ghostNotes.front();
    s.board->update(9001);
    auto mark = ghost->mark.lock();
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->getMaterial()->name, "marqo3d.chord.ghostnote");
    // A scale that grows with the square of the elapsed share of the window fits both checks:
    // 0.001 squared is 1e-6, within the tolerance, and 0.5 squared is 0.25 at 9500. Linear growth
    // to the same 0.25 would give 0.0005 here and fail.
    EXPECT_NEAR(scaleOf(*mark).x, 0.0F, 1e-5);
    s.board->update(9500);
    EXPECT_FLOAT_EQ(scaleOf(*mark).x, 0.25F);
    EXPECT_FLOAT_EQ(colourOf(*mark).w, 0.225F);
    s.board->update(10000);
    EXPECT_TRUE(ghost->isShown());
    s.board->update(10001);
    // ghost is the test's own reference, so it can still be asked after the board has dropped it
    // from its list.
    EXPECT_FALSE(ghost->isShown());
    EXPECT_TRUE(s.board->ghostNotes.empty());
}

TEST(ChordView3dTest, OpenStringAsksForUndrawnGhostsOverTheChord) {
    ChordScene s;
    auto e = appendEvent(s.doc->tracks[0]->measures[0], 0, 65536);
    appendNote(e, 0, 0);
    appendNote(e, 1, 5);
    appendNote(e, 2, 7);
    // The range covers the fretted notes alone; the open string's fret 0 stays out of it.
    e->minFret = 5;
    e->maxFret = 7;
    auto c = s.chord(e);
    c->update(9500, *s.board);
    s.board->update(9500);
    int kind2 = 0;
    for (const auto& ghost : s.board->ghostNotes) {
        if (ghost->kind != 2) continue;
        ++kind2;
        EXPECT_TRUE(ghost->mark.lock()->getChildren().empty());
        EXPECT_FALSE(ghost->mark.lock()->getMesh());
    }
    EXPECT_EQ(kind2, 3);
}

TEST(ChordView3dTest, DroppingTheViewQueuesItsRemovalOnTheRenderingThread) {
    ChordScene s;
    auto e = s.event();
    appendNote(e, 0, 3);
    auto c = s.chord(e);
    std::weak_ptr<brisel::Node> node = c->chordNode;
    // The view is moved, not copied, so c keeps no reference and the reset on the other thread
    // destroys it. Joining first means the checks below don't race with that.
    std::thread([view = std::move(c)]() mutable { view.reset(); }).join();
    ASSERT_TRUE(node.lock());
    EXPECT_TRUE(node.lock()->getParent());  // not yet: only queued
    // Queue 1 runs on the test thread here, and its task takes the node out of the tree, which
    // held the last reference.
    s.scene.context->scheduler.pump(1);
    EXPECT_FALSE(node.lock());
}

}  // namespace
}  // namespace marqo
