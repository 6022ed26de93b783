// The 3D fretboard's scene without GL: what build makes and where, how a frame lights frets,
// numbers, lanes, strings and camera weights, and the guards around strings, fret counts and
// failed builds.

#include <gtest/gtest.h>

#include <algorithm>

#include "document/model/Event.h"
#include "document/model/Note.h"
#include "tests/views/Scene3dSupport.h"
#include "views/CameraHighlight.h"
#include "views/Fret.h"
#include "views/FretNumber.h"
#include "views/GhostNote.h"
#include "views/Lane.h"
#include "views/NoteView3d.h"

namespace marqo {
namespace {

using namespace testing;

// Builds a fretboard under a bare root node and reads its state and scene nodes directly. The
// Board constructor already runs build, so a test starts from a finished board, with three frets
// and six strings unless it passes other values. Tests then queue notes with addNoteEvent and call
// update with a time in milliseconds: string and fret light is checked after that update, while a
// chord's name and flares are there as soon as the note is added. String, flare and chord nodes
// are held weakly and must be locked before use.
struct Board {
    explicit Board(const std::string& json = boardConfig(), int strings = 6) : scene(json) {
        board = std::make_unique<FretBoard>(scene.context, animator);
        board->build(root, strings, zoom);
    }
    Scene3dContext scene;
    std::shared_ptr<brisel::Animator> animator = brisel::Animator::create();
    std::shared_ptr<brisel::Node> root = brisel::Node::createRoot();
    std::shared_ptr<TimeZoomController> zoom = TimeZoomController::create(10, 1, 100);
    // Declared last so that it is destroyed first, while the context, animator and nodes it was
    // built with still exist.
    std::unique_ptr<FretBoard> board;
};

TEST(FretBoardTest, BuildPlacesWiresStringsDotsAndNumbers) {
    Board b;
    FretBoard& fb = *b.board;
    EXPECT_EQ(fb.fretPositions, (std::vector<float>{0, 2, 3, 3.5F}));
    // Three frets need four wires: wire 0 starts the neck and wire n closes fret n. Numbers, lanes
    // and camera highlights are one per fret, so fret n sits at index n - 1 in those.
    ASSERT_EQ(fb.frets.size(), 4u);
    EXPECT_EQ(fb.fretNumbers.size(), 3u);
    EXPECT_EQ(fb.lanes.size(), 3u);
    EXPECT_EQ(fb.cameraHighlights.size(), 3u);
    for (size_t i = 0; i < fb.frets.size(); ++i)
        EXPECT_FLOAT_EQ(worldPosition(fb.frets[i]->barNode).x, fb.fretPositions[i]);

    // Strings 1 apart (the shipped distance), the board from half a string below to half above.
    EXPECT_EQ(fb.stringPositions, (std::vector<float>{1, 2, 3, 4, 5, 6}));
    EXPECT_FLOAT_EQ(fb.topZ, 6.5F);
    EXPECT_FLOAT_EQ(fb.bottomZ, 0.5F);
    const auto strings = nodesWithMaterial(b.root, "marqo3d.fretboard.string");
    ASSERT_EQ(strings.size(), 6u);
    EXPECT_FLOAT_EQ(scaleOf(*strings[0]).x, 3.5F);  // over the whole neck

    // "0020": two dots in the middle of fret 3 at a third and two thirds of the board's height.
    const auto dots = nodesWithMaterial(b.root, "marqo3d.fretboard.inlay");
    ASSERT_EQ(dots.size(), 2u);
    EXPECT_FLOAT_EQ(worldPosition(dots[0]).x, 3.25F);
    // The thirds are taken of bottomZ + topZ, measured from zero: 0.5 + 6.5 = 7 gives 7/3 and
    // 14/3. Thirds of the span between the two edges would start at 2.5 instead.
    EXPECT_FLOAT_EQ(worldPosition(dots[0]).z, 7.0F / 3);
    EXPECT_FLOAT_EQ(worldPosition(dots[1]).z, 14.0F / 3);

    // Fret 3 has the inlay envelope and colour; fret 2 the plain ones.
    EXPECT_TRUE(fb.fretNumbers[2]->inlay);
    EXPECT_FALSE(fb.fretNumbers[1]->inlay);
    Config& config = b.scene.context->config;
    EXPECT_FLOAT_EQ(fb.fretNumbers[2]->envelope.minLight,
                    config.get("marqo3dView/fretNumberInlayHihglight/minLight").asFloat());
    EXPECT_FLOAT_EQ(fb.fretNumbers[1]->envelope.minLight,
                    config.get("marqo3dView/fretNumberHihglight/minLight").asFloat());
    // The expected colour is the configured one multiplied by the number's current light, so it
    // holds whatever light the number rests at.
    const auto inlayColour =
        brisel::Vector4f::fromPackedRgb(
            config.getCachedColor(ConfigColorKey::Marqo3dViewFretboardNumberInlayColor), 1)
            .scaled(fb.fretNumbers[2]->envelope.light);
    EXPECT_TRUE(near(colourOf(*fb.fretNumbers[2]->node), inlayColour));
    EXPECT_FLOAT_EQ(worldPosition(fb.fretNumbers[2]->node).x, 3.25F);
}

TEST(FretBoardTest, RebuildWithAnotherStringCountMovesTheBoardsTop) {
    Board b;
    // Holding the old root keeps its address in use, so the inequality below proves a new node
    // rather than a reused address.
    auto oldRoot = b.board->root;
    b.board->build(b.root, 4, b.zoom);
    // One child means build detached the previous tree; otherwise both boards would hang under the
    // same parent.
    ASSERT_EQ(b.root->getChildren().size(), 1u);
    EXPECT_NE(b.root->getChildren()[0], oldRoot);
    EXPECT_FLOAT_EQ(b.board->topZ, 4.5F);
    for (const auto& fret : b.board->frets) EXPECT_EQ(fret->topZ, 4.5F);
    EXPECT_EQ(nodesWithMaterial(b.root, "marqo3d.fretboard.string").size(), 4u);
    // Index 1 is the upper dot. With four strings the edges are 0.5 and 4.5, so it stands at two
    // thirds of 5, which is 10/3.
    EXPECT_FLOAT_EQ(worldPosition(nodesWithMaterial(b.root, "marqo3d.fretboard.inlay")[1]).z, 10.0F / 3);
}

TEST(FretBoardTest, FretCountIsClampedWithOneWarning) {
    struct Case {
        int configured;
        int64_t used;
    };
    // The accepted range is 1 to 64. Both ends are used as configured and without a warning, while
    // values outside move to the nearer end and log one line.
    for (const Case c : {Case{-5, 1}, Case{0, 1}, Case{1, 1}, Case{64, 64}, Case{100000, 64}}) {
        Board b(boardConfig(R"("numFrets": )" + std::to_string(c.configured)));
        const auto& log = b.scene.log;
        EXPECT_EQ(b.board->numFrets, c.used) << c.configured;
        EXPECT_EQ(b.board->fretNumbers.size(), static_cast<size_t>(c.used));
        const auto warnings = std::count_if(log.lines.begin(), log.lines.end(), [](const std::string& line) {
            return line.find("numFrets") != std::string::npos;
        });
        EXPECT_EQ(warnings, c.configured == c.used ? 0 : 1) << c.configured;
        b.board->update(100);  // a one-fret board lights nothing and indexes nothing it lacks
    }
}

TEST(FretBoardTest, BuildThatThrowsKeepsTheBoardItHad) {
    Board b(boardConfig());
    // A copy of the shared pointers: comparing it later checks that the very same fret objects are
    // still in place, not just equally many.
    const auto frets = b.board->frets;
    const auto root = b.board->root;
    // A lane setting that is not a number throws half-way through the next build.
    b.scene.context->config.setString("marqo3dView/laneHihglight/minLight", "dim");
    // The failing build works with a different fret count from the board in place, so three
    // numbers afterwards show that nothing of it was taken over.
    b.board->numFrets = 5;
    EXPECT_ANY_THROW(b.board->build(b.root, 6, b.zoom));
    EXPECT_EQ(b.board->frets, frets);
    EXPECT_EQ(b.board->root, root);
    // The half-built tree must not stay attached beside the old one, and the kept board must still
    // survive an update.
    EXPECT_EQ(b.root->getChildren().size(), 1u);
    EXPECT_EQ(b.board->fretNumbers.size(), 3u);
    b.board->update(10);
}

// A note sounding on `fret` of `string`, 0..1000 ms.
std::shared_ptr<Note> soundingNote(const std::shared_ptr<Document>& doc, int string, int fret) {
    // Each call appends its own event at the start of the first measure. The board's times do not
    // come from here: tests pass start and end to addNoteEvent.
    auto event = appendEvent(doc->tracks[0]->measures[0], 0, 4 * 65536);
    return appendNote(event, string, fret);
}

TEST(FretBoardTest, FrameLightsFretsAroundSoundingNotesAndTheLaneBetween) {
    Board b(boardConfig(R"("numFrets": 8)"));
    FretBoard& fb = *b.board;
    auto doc = documentWithStrings(6);
    auto a = soundingNote(doc, 0, 3);
    auto c = soundingNote(doc, 1, 5);
    auto last = soundingNote(doc, 2, 8);
    for (const auto& n : {a, c, last}) fb.addNoteEvent(0, 1000, n);
    fb.update(500);
    const float fretMax = fb.frets[0]->envelope.maxLight;
    const float fretMin = fb.frets[0]->envelope.minLight;
    // Fret n lies between wires n - 1 and n, so fret 3 lights wires 2 and 3 and fret 5 lights 4
    // and 5. The note on fret 8, the last, leaves wires 7 and 8 dark.
    for (int wire : {2, 3, 4, 5}) EXPECT_FLOAT_EQ(fb.frets[wire]->envelope.light, fretMax) << wire;
    for (int wire : {0, 1, 6, 7, 8}) EXPECT_FLOAT_EQ(fb.frets[wire]->envelope.light, fretMin) << wire;
    const float laneMax = fb.lanes[0]->envelope.maxLight;
    // Fret 4 has no note, but both its neighbours sound at distance 0, so their mean lights its
    // lane fully. Lane 6 has only one lit neighbour and stays below full.
    for (int fret : {3, 4, 5}) EXPECT_FLOAT_EQ(fb.lanes[fret - 1]->light(), laneMax) << fret;
    EXPECT_LT(fb.lanes[7]->light(), laneMax);  // the last fret lights nothing
    EXPECT_LT(fb.lanes[5]->light(), laneMax);
    EXPECT_LT(fb.fretNumbers[7]->envelope.light, fb.fretNumbers[7]->envelope.maxLight);
    EXPECT_LT(fb.cameraHighlights[7]->light(), fb.cameraHighlights[7]->envelope.maxLight);
    EXPECT_FLOAT_EQ(fb.cameraHighlights[2]->light(), fb.cameraHighlights[2]->envelope.maxLight);
}

TEST(FretBoardTest, StringsRestAtHalfAndRiseOverTheAttack) {
    Board b;
    FretBoard& fb = *b.board;
    auto doc = documentWithStrings(6);
    auto note = soundingNote(doc, 1, 2);
    Config& config = b.scene.context->config;
    const int attack = config.getCachedInt(ConfigIntKey::Marqo3dViewAttackTimeMs);
    // With no attack time a note is at full brightness from its first moment, and the half-bright
    // start expected below could not occur.
    ASSERT_GT(attack, 0);
    const auto half = [&](int s) { return fb.stringColors[s].scaled(0.5F); };
    const auto stringNode = [&](int s) { return fb.stringNodes[s].lock(); };

    fb.update(0);
    for (int s = 0; s < 6; ++s) {
        auto expected = half(s);
        // Halving also scales w, but the string node stays opaque, so alpha is put back to 1
        // before comparing.
        expected.w = 1;
        EXPECT_TRUE(near(colourOf(*stringNode(s)), expected)) << s;
    }
    fb.addNoteEvent(0, 1000, note);
    fb.update(0);
    auto start = half(1);
    start.w = 1;
    EXPECT_TRUE(near(colourOf(*stringNode(1)), start));
    // The rise from 0.5 to 1 is complete after exactly the attack time, provided the release at
    // the end of the 1000 ms has not begun.
    fb.update(attack);
    EXPECT_TRUE(near(colourOf(*stringNode(1)), fb.stringColors[1]));
    fb.update(1001);  // over: the event stops and the string rests again
    EXPECT_TRUE(fb.events.empty());
    EXPECT_TRUE(near(colourOf(*stringNode(1)), start));
}

TEST(FretBoardTest, TracksOfAnyStringCountBuildAndLight) {
    for (int strings : {1, 3, 4, 7, 8, 12}) {
        Board b(boardConfig(R"("numFrets": 12)"), strings);
        FretBoard& fb = *b.board;
        ASSERT_EQ(fb.stringColors.size(), static_cast<size_t>(strings));
        // Colours repeat after seven strings: on a board of 12, string 7 takes the colour of
        // string 0 and string 11 that of string 4.
        for (int s = 7; s < strings; ++s) EXPECT_TRUE(near(fb.stringColors[s], fb.stringColors[s % 7])) << s;
        auto doc = documentWithStrings(strings);
        auto top = soundingNote(doc, strings - 1, 4);
        auto beyond = soundingNote(doc, strings + 2, 5);  // a string the board lacks
        fb.addNoteEvent(0, 1000, top);
        fb.addNoteEvent(0, 1000, beyond);
        fb.update(50);
        fb.setStringBrightness(strings, 1);  // nothing
        fb.setStringBrightness(-1, 1);
        // An index outside the board is held to the nearest string, so a note on a string the
        // board lacks still gets a usable height.
        EXPECT_FLOAT_EQ(fb.stringZ(strings + 2), fb.stringPositions.back());
        EXPECT_FLOAT_EQ(fb.stringZ(-3), fb.stringPositions.front());
    }
}

TEST(FretBoardTest, LanesTakeBarLinesAndForgetDroppedOnes) {
    Board b;
    FretBoard& fb = *b.board;
    auto measure = brisel::Node::createChild(b.root, 0);
    fb.addBarLine(measure, true, 4.0F);
    ASSERT_EQ(measure->getChildren().size(), 3u);  // one segment per fret
    for (const auto& segment : measure->getChildren()) EXPECT_FLOAT_EQ(worldPosition(segment).y, 4.0F);
    const Lane& lane = *fb.lanes[0];
    EXPECT_FLOAT_EQ(colourOf(*measure->getChildren()[0]).w, lane.envelope.minLight);  // alpha is the light
    for (int i = 0; i < 5; ++i) {
        auto dropped = brisel::Node::createChild(b.root, 0);
        fb.addBarLine(dropped, false, 1.0F);
        // Once detached, the node dies at the end of each pass, because the lanes do not own their
        // segments. Without pruning, lane 0 would count seven entries below instead of two.
        dropped->removeFromParent();
    }
    fb.addBarLine(measure, false, 6.0F);
    EXPECT_EQ(fb.lanes[0]->segmentCount(), 2u);  // a dark lane keeps no dead entries
    // Highlighting writes to the segments at once, with no update in between. Child 1 of the
    // measure is the segment lane 1 added for the first bar line.
    fb.lanes[1]->highlight(0, 0);
    EXPECT_FLOAT_EQ(colourOf(*measure->getChildren()[1]).w, fb.lanes[1]->envelope.maxLight);
}

TEST(FretBoardTest, GhostNotesOnlyForLitFretsAndOncePerPlace) {
    Board b(boardConfig(R"("numFrets": 8)"));
    FretBoard& fb = *b.board;
    // Of eight frets only 1 to 7 can light, so frets 0 and 8 are refused. The repeat at 2000 is
    // dropped and the first entry keeps its start of 1000; a different first argument makes a
    // separate ghost.
    fb.addGhostNote(0, 1000, 0, 0);
    fb.addGhostNote(0, 1000, 0, 8);
    fb.addGhostNote(0, 1000, 0, 3);
    fb.addGhostNote(0, 2000, 0, 3);
    fb.addGhostNote(2, 1000, 0, 3);
    ASSERT_EQ(fb.ghostNotes.size(), 2u);
    EXPECT_EQ(fb.ghostNotes.front()->startMs, 1000);
}

TEST(FretBoardTest, ChordNameAndFlaresFollowTheStruckChord) {
    Board b(boardConfig(R"("numFrets": 8)"));
    FretBoard& fb = *b.board;
    auto doc = documentWithStrings(6);
    auto event = appendEvent(doc->tracks[0]->measures[0], 0, 65536);
    auto low = appendNote(event, 0, 1);
    auto high = appendNote(event, 1, 3);
    event->minFret = 1;
    event->maxFret = 3;
    event->setChordName("Am", false);
    fb.addNoteEvent(0, 250, low);
    // Flares stand on the outer wires of the chord: minFret - 1 = 0 on the left and maxFret = 3 on
    // the right.
    EXPECT_TRUE(fb.frets[0]->flareNode.lock());
    EXPECT_TRUE(fb.frets[3]->flareNode.lock());
    auto shown = fb.chordNode.lock();
    ASSERT_TRUE(shown);
    EXPECT_EQ(fb.chordName, L"Am");
    fb.addNoteEvent(0, 250, high);
    EXPECT_EQ(fb.chordNode.lock(), shown);  // the same name on the same fret stays
    fb.addNoteEvent(0, 250, high);
    // Adding the same note again with the same times is ignored, so two events remain for three
    // calls.
    EXPECT_EQ(fb.events.size(), 2u);
    // Flares run on the animator, which the test steps itself; the board gets no update until the
    // chord is over.
    b.animator->update(250);
    b.animator->update(1);
    EXPECT_FALSE(fb.frets[0]->flareNode.lock());  // gone after 200 ms
    fb.update(300);
    // The local pointer still owns the node, so this lock fails only because the board cleared its
    // own handle.
    EXPECT_FALSE(fb.chordNode.lock());
    EXPECT_EQ(fb.chordFret, -1);
}

TEST(FretBoardTest, ANoteOfNoLengthEndsAtOnce) {
    Board b;
    auto doc = documentWithStrings(6);
    auto note = soundingNote(doc, 0, 2);
    note->tremoloPicking = true;  // sustained: it has a trail to consume
    b.board->addNoteEvent(100, 100, note);
    // Start, end and current time are all 100, so progress through the note would be 0/0. It must
    // count as finished instead, while the event stays listed for this frame.
    b.board->update(100);
    ASSERT_EQ(b.board->events.size(), 1u);
    const auto& view = b.board->events.front()->noteView;
    ASSERT_FALSE(view->sustainGroups.empty());
    auto holder = view->sustainGroups.front().lock();
    // Element 7 of the row-major matrix is the y translation, the axis notes travel along. A shift
    // by minus the full length means the trail is used up.
    EXPECT_FLOAT_EQ(holder->getLocalMatrix().m[7], -view->sustainLength());
}

}  // namespace
}  // namespace marqo
