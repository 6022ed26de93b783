// The 3D note view's nodes without GL: body, marks, trails and slide-in by place, scale, material
// and colour, and what the fretboard's events do with them.

#include <gtest/gtest.h>

#include "document/model/Event.h"
#include "document/model/Note.h"
#include "tests/views/Scene3dSupport.h"
#include "views/NoteView3d.h"

namespace marqo {
namespace {

using namespace testing;

// Frets 2 wide (factor 1) so sizes read plainly: fret f spans 2(f - 1) .. 2f.
struct NoteScene {
    NoteScene() : scene(boardConfig(R"("numFrets": 12, "fretSizeFactor": 1)")) {
        // The board is built before any view is made, as the views are placed by its frets and
        // strings.
        board = std::make_unique<FretBoard>(scene.context, brisel::Animator::create());
        board->build(root, 6, zoom);
        event = appendEvent(doc->tracks[0]->measures[0], 0, 2 * 65536);  // 500 ms
    }
    // Makes a fresh parent on each call, so nodes() finds only what the latest view drew. The
    // chord's fret range, 3 to 5 by default, is passed for both range arguments and sets how far
    // an open string reaches. Several tests discard the returned view and still read its nodes
    // through the parent.
    std::shared_ptr<NoteView3d> view(const std::shared_ptr<Note>& note, bool palmMarks = false,
                                     std::pair<int, int> chord = {3, 5}) {
        parent = brisel::Node::createChild(root, 0);
        return NoteView3d::create(scene.context, note, palmMarks, parent, *board, chord, chord, zoom);
    }
    // Needs an earlier view() call, since parent is null until then.
    std::vector<std::shared_ptr<brisel::Node>> nodes(const std::string& material) const {
        return nodesWithMaterial(parent, material);
    }

    Scene3dContext scene;
    std::shared_ptr<brisel::Node> root = brisel::Node::createRoot();
    std::shared_ptr<brisel::Node> parent;
    std::shared_ptr<TimeZoomController> zoom = TimeZoomController::create(10, 1, 100);
    std::unique_ptr<FretBoard> board;
    std::shared_ptr<Document> doc = documentWithStrings(6);
    std::shared_ptr<Event> event;
};

TEST(NoteView3dTest, FrettedNoteBodyAndMarks) {
    NoteScene s;
    auto note = appendNote(s.event, 2, 4);
    note->dead = true;
    note->hammerOn = true;
    auto v = s.view(note);
    // Half of w = 0.8. The cross and the arrow below take this same 0.4 as their x scale.
    EXPECT_FLOAT_EQ(v->halfSize(), 0.4F);  // w = 0.4 x 2
    const auto bodies = s.nodes("marqo3d.chord.note");
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(v->body.lock(), bodies[0]);
    EXPECT_FLOAT_EQ(scaleOf(*bodies[0]).x, 0.6F);
    // Fret 4 spans 6 to 8, so its centre is 7.
    EXPECT_FLOAT_EQ(worldPosition(bodies[0]).x, 7.0F);
    EXPECT_FLOAT_EQ(worldPosition(bodies[0]).z, s.board->stringPositions[2]);
    EXPECT_TRUE(near(colourOf(*bodies[0]), s.board->stringColors[2]));
    const auto cross = s.nodes("marqo3d.chord.note.mute");
    ASSERT_EQ(cross.size(), 1u);
    EXPECT_FLOAT_EQ(scaleOf(*cross[0]).x, 0.4F);
    EXPECT_FLOAT_EQ(scaleOf(*cross[0]).y, 0.2F);
    const auto arrow = s.nodes("marqo3d.chord.note.hammeron");
    ASSERT_EQ(arrow.size(), 1u);
    EXPECT_FLOAT_EQ(scaleOf(*arrow[0]).x, 0.4F);
    EXPECT_TRUE(s.nodes("marqo3d.chord.note.sustain").empty());  // dead notes do not ring
}

TEST(NoteView3dTest, PullOffMirrorsTheArrow) {
    NoteScene s;
    auto note = appendNote(s.event, 0, 2);
    note->pullOff = true;
    s.view(note);
    const auto arrow = s.nodes("marqo3d.chord.note.pulloff");
    ASSERT_EQ(arrow.size(), 1u);
    const Point3 k = scaleOf(*arrow[0]);
    // Turning both x and z negative while y stays positive amounts to a half turn about y, which
    // reverses the arrow but keeps the winding of its triangles.
    EXPECT_LT(k.x, 0);
    EXPECT_GT(k.y, 0);
    EXPECT_LT(k.z, 0);
}

TEST(NoteView3dTest, OpenStringSpansTheChordWithTwoTrailsAndACross) {
    NoteScene s;
    auto ringing = appendNote(s.event, 1, 0);
    ringing->vibrato = true;  // sustained
    auto v = s.view(ringing);
    const auto bar = s.nodes("marqo3d.chord.emptyString");
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_FLOAT_EQ(worldPosition(bar[0]).x, 4.0F);  // left edge of fret 3
    // Fret 5 ends at 10, and 10 - 4 = 6. The bar's node sits at its left edge, not at its centre.
    EXPECT_FLOAT_EQ(scaleOf(*bar[0]).x, 6.0F);       // to the right edge of fret 5
    const auto trails = s.nodes("marqo3d.chord.note.sustain");
    ASSERT_EQ(trails.size(), 2u);
    // The trails run along the centres of the chord's outer frets: fret 3 spans 4 to 6 and fret 5
    // spans 8 to 10.
    EXPECT_FLOAT_EQ(worldPosition(trails[0]).x, 5.0F);
    EXPECT_FLOAT_EQ(worldPosition(trails[1]).x, 9.0F);
    EXPECT_EQ(v->sustainGroups.size(), 2u);

    // A second scene keeps the ringing note out of the dead note's event.
    NoteScene d;
    auto dead = appendNote(d.event, 1, 0);
    dead->dead = true;
    d.view(dead);
    const auto cross = d.nodes("marqo3d.chord.note.mute");
    ASSERT_EQ(cross.size(), 1u);
    const Point3 k = scaleOf(*cross[0]);
    // Twice the size of the cross on a fretted note, in x and y alike.
    EXPECT_FLOAT_EQ(k.x, 0.8F);
    EXPECT_FLOAT_EQ(k.y, 0.4F);
    EXPECT_FLOAT_EQ(k.z, 0.4F);
    // The middle of the whole chord span, 4 to 10.
    EXPECT_FLOAT_EQ(worldPosition(cross[0]).x, 7.0F);
}

TEST(NoteView3dTest, PalmMutedNoteIsDimmedAndCrossedOnlyWithPalmMarks) {
    for (bool palmMarks : {false, true}) {
        NoteScene s;
        // Palm muting is set on the event, and the note's view has to pick it up from there.
        s.event->palmMute = true;
        auto note = appendNote(s.event, 3, 2);
        s.view(note, palmMarks);
        // The factor is read from the configuration, so the test holds for whatever value is set
        // there.
        const float dim = s.scene.context->config.getCachedFloat(ConfigFloatKey::Marqo3dViewPalmDimFactor);
        const auto c = s.board->stringColors[3];
        // Dimming applies with and without palm marks. It scales red, green and blue but leaves
        // alpha alone.
        EXPECT_TRUE(
            near(colourOf(*s.nodes("marqo3d.chord.note")[0]), {c.x * dim, c.y * dim, c.z * dim, c.w}));
        EXPECT_EQ(s.nodes("marqo3d.chord.note.palmmute").size(), palmMarks ? 1u : 0u);
    }
}

// The uncoloured marks keep the colour of their material.
bool materialColoured(const brisel::Node& node) {
    // Reads the colour stored in the material itself, so a node drawn in a different colour fails
    // the comparison.
    const brisel::Uniform& own = node.getMaterial()->getUniform("color");
    return near(colourOf(node), {own.values[0], own.values[1], own.values[2], own.values[3]});
}

TEST(NoteView3dTest, HarmonicMarks) {
    NoteScene s;
    auto natural = appendNote(s.event, 0, 12);
    natural->harmonicType = 1;
    s.view(natural);
    auto marks = s.nodes("marqo3d.chord.note.harmonic");
    ASSERT_EQ(marks.size(), 1u);
    // A natural harmonic puts its single mark on the centre of the fretted position.
    EXPECT_FLOAT_EQ(worldPosition(marks[0]).x, s.board->fretCenter(12));
    EXPECT_TRUE(materialColoured(*marks[0]));

    auto artificial = appendNote(s.event, 1, 5);
    artificial->harmonicType = 2;
    // Counted in frets from the fretted note: 5 + 0.5 = 5.5.
    artificial->harmonicFret = 0.5;
    s.view(artificial);
    marks = s.nodes("marqo3d.chord.note.harmonic");
    // The order matters to the checks below: the mark at the harmonic's position comes first, then
    // the one at the fretted note. The natural note's mark is not counted because view() made a
    // new parent.
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_FLOAT_EQ(worldPosition(marks[0]).x, 11.0F);  // 5.5 frets of 2
    EXPECT_TRUE(materialColoured(*marks[0]));
    // The centre of fret 5, which spans 8 to 10. This mark takes the string's colour, unlike the
    // one at the harmonic.
    EXPECT_FLOAT_EQ(worldPosition(marks[1]).x, 9.0F);
    EXPECT_TRUE(near(colourOf(*marks[1]), s.board->stringColors[1]));
}

TEST(NoteView3dTest, TieContinuationDrawsNothing) {
    NoteScene s;
    auto first = appendNote(s.event, 0, 3);
    auto second = appendNote(appendEvent(s.doc->tracks[0]->measures[0], 2 * 65536, 2 * 65536), 0, 3);
    ASSERT_TRUE(second->linkTieToPrevious());
    auto v = s.view(second);
    // The view still creates its own node under the parent, but leaves it without children.
    EXPECT_TRUE(s.parent->getChildren()[0]->getChildren().empty());
    EXPECT_FALSE(v->body.lock());
    // With no trail to move, the call must still return normally.
    v->consumeSustain(0.5F);  // moves nothing
}

TEST(NoteView3dTest, SustainTrailSegmentsAndConsumption) {
    // The cases differ in how finely the trail is cut along its length: a straight one needs only
    // its two ends, while vibrato and tremolo need sections in between to show their shape.
    struct Case {
        const char* what;
        bool vibrato, tremolo;
        size_t crossSections;
        float end;
    };
    // 500 ms at 10 units per second: L = 5.
    const Case cases[] = {
        {"plain", false, false, 2, 5}, {"vibrato", true, false, 17, 4.8F}, {"tremolo", false, true, 9, 4.8F}};
    for (const Case& c : cases) {
        NoteScene s;
        auto note = appendNote(s.event, 0, 2);
        note->vibrato = c.vibrato;
        note->tremoloPicking = c.tremolo;
        auto v = s.view(note);
        // The length is the full 5 in each case, even where the last section of the mesh lies at
        // 4.8.
        EXPECT_FLOAT_EQ(v->sustainLength(), 5.0F) << c.what;
        const auto trails = s.nodes("marqo3d.chord.note.sustain");
        ASSERT_EQ(trails.size(), 1u) << c.what;
        const auto& mesh = trails[0]->getMesh();
        // Two vertices per cross-section: 4 for the plain trail, 34 with vibrato and 18 with
        // tremolo.
        ASSERT_EQ(mesh->positions.size(), 2 * c.crossSections) << c.what;
        EXPECT_NEAR(mesh->positions.back().y, c.end, 1e-5) << c.what;
        v->consumeSustain(1);
        // The argument is a fraction of the length, so 1 shifts the group by the whole 5 units
        // towards negative y, also for the trails whose mesh stops at 4.8. Element 7 of the matrix
        // is the y translation.
        EXPECT_FLOAT_EQ(v->sustainGroups[0].lock()->getLocalMatrix().m[7], -5.0F) << c.what;
    }
}

TEST(NoteView3dTest, SlideInRibbonComesFromASixteenthEarlier) {
    NoteScene s;
    auto note = appendNote(s.event, 0, 5);
    note->slideInFret = 3;
    s.view(note);
    const auto ribbon = s.nodes("marqo3d.chord.note.slidein");
    ASSERT_EQ(ribbon.size(), 1u);
    const auto& p = ribbon[0]->getMesh()->positions;
    // One quad: the first two vertices form the early end and the last two the end at the note.
    ASSERT_EQ(p.size(), 4u);
    // Rounding to 62 or 63 ms gives 0.62 or 0.63, and the tolerance admits both.
    EXPECT_NEAR(p[0].y, -0.625F, 0.011F);           // a sixteenth (62.5 ms, whole ms) at 10 units per second
    // Vertices are relative to the note: fret 3's centre is 5 and fret 5's is 9, so the ribbon
    // starts at 5 - 9 = -4 and arrives at 0.
    EXPECT_FLOAT_EQ((p[0].x + p[1].x) / 2, -4.0F);  // from fret 3's centre
    EXPECT_FLOAT_EQ((p[2].x + p[3].x) / 2, 0.0F);
}

}  // namespace
}  // namespace marqo
