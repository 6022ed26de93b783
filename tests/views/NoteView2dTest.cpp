// The note view's scene: fret texts and their fit, the duration bar's pieces, bends, slides,
// legato marks and vibrato, read back from the nodes; and the highlight it plays.

#include "views/NoteView2d.h"

#include <gtest/gtest.h>

#include "document/model/Event.h"
#include "document/model/Note.h"
#include "engine/core/Animation.h"
#include "engine/resources/MeshBuilder.h"
#include "engine/scene/Font.h"
#include "tests/views/StripFixture.h"

namespace marqo {
namespace {

using testing::glyphText;
using testing::nodesWithMaterial;
using testing::placementOf;
using testing::StripAssets;
using testing::StripSong;
using testing::textNodes;
using testing::uniformOf;

// Builds a note's view from a small song and checks the scene nodes it leaves behind, found by
// their material names. A test sets the note's properties and the zoom first, then calls build(),
// and reads placements, layers, colours and meshes straight from the nodes. Each build replaces
// the fixture's view and parent, so a lookup under the returned node sees that note alone. The
// view refers to its duration bar weakly, so the bar lasts only while the scene, or a test's own
// pointer, holds it.
class NoteView2dTest : public ::testing::Test {
  protected:
    // The prefix gives the materials looked up here their leading "t.", and string 0 is pure red,
    // which the colour check on the bar relies on.
    NoteView2dTest()
        : assets(R"j({"strip": {"tabulature": {"materialsPrefix": "t",
              "stringColor": {"0": "RGB(255,0,0)", "1": "RGB(0,255,0)"}}}})j"),
          config(assets.context->config, "strip") {}

    // Builds the note's view under a fresh parent and returns the note node N.
    std::shared_ptr<brisel::Node> build(const std::shared_ptr<Note>& note) {
        // The event view passed is an expired pointer, so the note view has to build without one.
        view = std::make_shared<NoteView2d>(note, std::weak_ptr<EventView2d>(), assets.context, song.zoom);
        // With a null parent this node is the top of its own tree. The assignment also drops the
        // fixture's hold on the scene of an earlier build.
        parent = brisel::Node::createChild(nullptr, 0);
        view->build(parent, config);
        // Null means that the view added nothing; otherwise the last child is taken as the note
        // node.
        return parent->getChildren().empty() ? nullptr : parent->getChildren().back();
    }
    std::shared_ptr<brisel::Node> only(const std::shared_ptr<brisel::Node>& root,
                                       const std::string& material) {
        auto nodes = nodesWithMaterial(root, material);
        // EXPECT is used because the ASSERT macros return void and cannot stand in a function that
        // returns a node.
        EXPECT_EQ(nodes.size(), 1u) << material;
        // After a failed count the caller still gets a node it can dereference, so the test
        // reports wrong values and does not crash.
        return nodes.empty() ? std::make_shared<brisel::Node>(0) : nodes[0];
    }

    // Must stay above config: members are initialised in declaration order, and config reads
    // assets.context.
    StripAssets assets;
    MeasureConfig config;
    StripSong song;
    std::shared_ptr<NoteView2d> view;
    // Owns the scene of the latest build; resetting it is how a test takes the nodes away.
    std::shared_ptr<brisel::Node> parent;
};

TEST_F(NoteView2dTest, FretTexts) {
    struct Case {
        // A dead note adds an X in the muted font over its fret text, which itself turns into X
        // when the fret is 0.
        bool dead;
        int fret;
        int harmonic;
        // Added to the fret for harmonic type 2: fret 5 with 12.0 reads 5<17>, whereas type 1 puts
        // the fret itself in brackets.
        double offset;
        std::wstring text;
        std::wstring muted;  // the second text, empty when there is none
    } cases[] = {
        {true, 0, 0, 0, L"X", L"X"},     {true, 5, 0, 0, L"5", L"X"},        {false, 7, 0, 0, L"7", L""},
        {false, 12, 1, 0, L"<12>", L""}, {false, 5, 2, 12.0, L"5<17>", L""}, {false, 5, 3, 0, L"", L""},
    };
    for (const Case& c : cases) {
        auto note = testing::appendNote(song.event(0), 0, c.fret);
        note->dead = c.dead;
        note->harmonicType = c.harmonic;
        note->harmonicFret = c.offset;
        auto n = build(note);
        auto texts = textNodes(n, "t.note.frets.font");
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(glyphText(texts[0]), c.text);
        EXPECT_FLOAT_EQ(placementOf(*texts[0]).z, 0.2f);
        auto muted = textNodes(n, "t.note.frets.muted.font");
        ASSERT_EQ(muted.size(), c.muted.empty() ? 0u : 1u);
        if (!muted.empty()) {
            EXPECT_EQ(glyphText(muted[0]), c.muted);
            // The two texts share x and y, so the extra 0.01 in z is what separates them in depth.
            EXPECT_FLOAT_EQ(placementOf(*muted[0]).z, 0.21f);
            EXPECT_FLOAT_EQ(placementOf(*muted[0]).x, placementOf(*texts[0]).x);
            EXPECT_FLOAT_EQ(placementOf(*muted[0]).y, placementOf(*texts[0]).y);
        }
    }
}

TEST_F(NoteView2dTest, NoteNodeSitsHalfALineBelowItsStringLine) {
    auto note = testing::appendNote(song.event(2), 1, 3);
    auto n = build(note);
    // Six strings: string 1's line is at (6 - 1 - 1) x 10.
    const auto p = placementOf(*n);
    // Event 2 starts after two quarters of 40 px each, which gives 80.
    EXPECT_FLOAT_EQ(p.x, 80);
    // The line is at 40, and half of the line distance of 10 makes it 45.
    EXPECT_FLOAT_EQ(p.y, 45);
    EXPECT_FLOAT_EQ(p.z, 0.1f);
}

TEST_F(NoteView2dTest, FretTextShrinksToTheNoteLength) {
    // At 40 px/s a quarter is 40 px; the zoom is chosen so that the note is half as long as the
    // text plus half a line distance.
    const float w =
        brisel::Font(assets.context->getMaterial("t.note.frets.font")).measureLines(L"12", 9).maxWidth;
    auto note = testing::appendNote(testing::appendEvent(song.measure, 0, 4 * StripSong::kQuarter), 0, 12);
    // Has to be set before build(). The event becomes (w + 5) / 2 px wide where the text wants w +
    // 5, so the expected scale is 0.5.
    song.zoom->value = (w + 5) / 2 / 4;  // the event lasts 4 s
    auto n = build(note);
    auto text = textNodes(n, "t.note.frets.font").at(0);
    const auto p = placementOf(*text);
    EXPECT_NEAR(p.sx, 0.5f, 1e-5);
    // A quarter of the line distance shrinks with the text: 0.5 x 2.5 = 1.25.
    EXPECT_NEAR(p.x, 0.5f * 10 / 4, 1e-4);
    // Only the first term carries the scale: 2.5 + 1.25 - 10 = -6.25.
    EXPECT_NEAR(p.y, 0.5f * 10 / 2 + 10.0f / 8 - 10, 1e-4);
}

TEST_F(NoteView2dTest, DurationBarPieces) {
    // D is the line distance, 10 px. The cases sit on both sides of the point where the bar
    // changes from one quad to three pieces, at an event width of exactly D.
    struct Case {
        double pps;  // the event is a sixteenth, 250 ms
        bool single;
        float left, middle, right;
    } cases[] = {
        {40.0, true, 0, 0, 0},        // exactly D: one quad of width D
        {40.04, false, 5, 0.01f, 5},  // D + 0.01: two caps of D/2 and a 0.01 middle
        {20.0, true, 0, 0, 0},        // shorter than D
        {160.0, false, 5, 30, 5},
    };
    for (const Case& c : cases) {
        song.zoom->value = c.pps;
        auto note = testing::appendNote(testing::appendEvent(song.measure, 0, StripSong::kQuarter / 4), 0, 1);
        auto n = build(note);
        // Event width in px: 160 px/s over 250 ms gives 40, which splits into 5 + 30 + 5.
        const float we = static_cast<float>(c.pps * 250 / 1000);
        if (c.single) {
            auto bar = only(n, "t.note.duration");
            // A short bar narrows with the event, down to 5 px at 20 px/s, but keeps its full
            // height.
            EXPECT_NEAR(placementOf(*bar).sx, we, 1e-5);
            EXPECT_FLOAT_EQ(placementOf(*bar).sy, 10);
            EXPECT_FLOAT_EQ(placementOf(*bar).y, -10);
            EXPECT_EQ(bar->getLayer(), 10);
            // The highlight is played on this node, so the view must remember the very quad it
            // drew.
            EXPECT_EQ(view->highlightNode.lock(), bar);
            continue;
        }
        auto left = only(n, "t.note.duration.left");
        auto middle = only(n, "t.note.duration.middle");
        auto right = only(n, "t.note.duration.right");
        EXPECT_NEAR(placementOf(*left).sx, c.left, 1e-4);
        EXPECT_NEAR(placementOf(*middle).sx, c.middle, 1e-4);
        EXPECT_NEAR(placementOf(*middle).x, c.left, 1e-4);
        EXPECT_NEAR(placementOf(*right).sx, c.right, 1e-4);
        // The right cap ends flush with the event: at 40.04 px/s it starts at 10.01 - 5 = 5.01.
        EXPECT_NEAR(placementOf(*right).x, we - c.right, 1e-4);
        EXPECT_EQ(middle->getLayer(), 10);
        // The string's colour reaches every piece.
        EXPECT_EQ(uniformOf(*middle, "color")->values[0], 1.0f);
    }
}

TEST_F(NoteView2dTest, TiedNoteHasNoFretNorLeftCapAndItsSlideSpansTheEvent) {
    auto first = testing::appendNote(song.event(0), 0, 5);
    auto tied = testing::appendNote(song.event(1), 0, 5);
    ASSERT_TRUE(tied->linkTieToPrevious());
    // The slide's target is added before linkSlideToNext() is called, and all links are made
    // before the song is shared.
    testing::appendNote(song.event(2), 0, 3);
    ASSERT_TRUE(tied->linkSlideToNext());
    song.share();
    auto n = build(tied);
    EXPECT_TRUE(textNodes(n, "t.note.frets.font").empty());
    EXPECT_TRUE(nodesWithMaterial(n, "t.note.duration.left").empty());
    EXPECT_TRUE(nodesWithMaterial(n, "t.note.duration.right").empty());
    auto middle = only(n, "t.note.duration.middle");
    EXPECT_NEAR(placementOf(*middle).sx, 40 + 0.1f, 1e-4);  // L = W_e + durationGapCover
    auto slide = only(n, "t.note.slide");
    EXPECT_FLOAT_EQ(placementOf(*slide).sx, 40);
    EXPECT_FLOAT_EQ(placementOf(*slide).x, 20);  // centred: x 0 + width / 2
    // Descending (3 < 5): the picture is not flipped.
    EXPECT_EQ(slide->getMesh(), brisel::MeshBuilder().unitCXYWithUv({0, 1}, {0, 1}, 0));
    // The first note's bar continues right: no right cap, L = W_e + gap.
    auto n0 = build(first);
    EXPECT_TRUE(nodesWithMaterial(n0, "t.note.duration.right").empty());
    // The left cap takes 5 of the 40 px and the gap cover adds 0.1, leaving 35.1.
    EXPECT_NEAR(placementOf(*only(n0, "t.note.duration.middle")).sx, 35.1f, 1e-4);
}

TEST_F(NoteView2dTest, BendArrows) {
    auto note = testing::appendNote(song.event(0), 0, 7);
    // Each point is a position along the event and a bend height. Three points make two arrows,
    // one up and one down, each covering half of the 40 px.
    note->bend = std::vector<BendPoint>{{0, 0, false}, {0.5f, 1, false}, {1, 0, false}};
    auto n = build(note);
    auto arrows = nodesWithMaterial(n, "t.note.bend");
    ASSERT_EQ(arrows.size(), 2u);
    const auto a = placementOf(*arrows[0]);
    const auto b = placementOf(*arrows[1]);
    EXPECT_FLOAT_EQ(a.sx, 20);
    EXPECT_FLOAT_EQ(a.sy, 20);
    EXPECT_FLOAT_EQ(a.x, 20);
    EXPECT_FLOAT_EQ(a.y, -10);
    EXPECT_FLOAT_EQ(b.sx, 20);
    EXPECT_FLOAT_EQ(b.sy, 20);
    // This is the arrow's right edge: its mesh runs from -1 to 0, so a width of 20 reaches back to
    // 20, where the first arrow ends.
    EXPECT_FLOAT_EQ(b.x, 40);
    EXPECT_EQ(arrows[1]->getMesh(), brisel::MeshBuilder().flat2dXY({-1, 0}, {-1, 0}, {0, 1}, {1, 0}, 0, 0));
    EXPECT_NE(arrows[0]->getMesh(), arrows[1]->getMesh());

    auto prebent = testing::appendNote(song.event(1), 1, 7);
    // A single raised point at the very start has no segment to draw as an arrow and uses the
    // prebend material.
    prebent->bend = std::vector<BendPoint>{{0, 1, false}};
    auto p = placementOf(*only(build(prebent), "t.note.bend.prebend"));
    EXPECT_FLOAT_EQ(p.sy, 20);
    EXPECT_FLOAT_EQ(p.sx, 10);
}

TEST_F(NoteView2dTest, LegatoSlideInOutAndVibrato) {
    auto note = testing::appendNote(song.event(0), 0, 5);
    note->pullOff = true;
    note->hammerOn = true;
    note->slideInFret = 7;
    note->slideOutFret = 2;
    // The third value switches vibrato on from its point until a later point switches it off. The
    // heights stay 0.
    note->bend = std::vector<BendPoint>{{0, 0, false}, {0.25f, 0, true}, {0.75f, 0, false}};
    auto n = build(note);
    auto letters = textNodes(n, "t.note.ph.font");
    ASSERT_EQ(letters.size(), 2u);
    EXPECT_EQ(glyphText(letters[0]), L"P");
    EXPECT_EQ(glyphText(letters[1]), L"H");
    EXPECT_EQ(nodesWithMaterial(n, "t.note.ph.background").size(), 2u);
    EXPECT_EQ(nodesWithMaterial(n, "t.note.ph.background")[0]->getLayer(), 20);
    // A sixteenth at 40 px/s is 10 px: slide in from -10, slide out from W_e - 10.
    auto slides = nodesWithMaterial(n, "t.note.slidein");
    ASSERT_EQ(slides.size(), 2u);
    // Slides are placed by their centre: -10 to 0 gives -5, and 30 to 40 gives 35 for the slide
    // out, which shares the slide-in material.
    EXPECT_FLOAT_EQ(placementOf(*slides[0]).x, -5);
    EXPECT_FLOAT_EQ(placementOf(*slides[1]).x, 35);
    // One wave over the vibrato run 0.25..0.75 of the 40 px event; c = ceil(40 / 10).
    auto waves = nodesWithMaterial(n, "t.note.vibrato");
    ASSERT_EQ(waves.size(), 1u);
    // The x range is 0.25 and 0.75 of 40 px. The third pair is the same fractions times c = 4, so
    // the picture repeats in step with the whole event.
    EXPECT_EQ(waves[0]->getMesh(), brisel::MeshBuilder().flat2dXY({10, 30}, {2, 8}, {1, 3}, {0, 1}, 0, 0));
}

TEST_F(NoteView2dTest, HighlightFallsFromOneToZeroInHalfASecond) {
    auto note = testing::appendNote(song.event(0), 0, 5);
    build(note);
    auto animator = brisel::Animator::create();
    view->onPlayAction(animator, config);
    auto bar = view->highlightNode.lock();
    ASSERT_TRUE(bar);
    // Half of the 500 ms fall has passed, so a linear fall from 1 stands at 0.5.
    animator->update(250);
    EXPECT_FLOAT_EQ(uniformOf(*bar, "highlight")->values[0], 0.5f);
    animator->update(250);
    EXPECT_FLOAT_EQ(uniformOf(*bar, "highlight")->values[0], 0.0f);
    // One more step is taken before the animator is expected to have let go of the finished
    // animation.
    animator->update(16);
    EXPECT_TRUE(animator->empty());

    // Once the bar has left the scene, a highlight does nothing.
    parent.reset();
    // The local pointer would keep the bar alive by itself, so both it and the parent must go
    // before the view's weak reference expires.
    bar.reset();
    view->onPlayAction(animator, config);
    EXPECT_TRUE(animator->empty());
}

}  // namespace
}  // namespace marqo
