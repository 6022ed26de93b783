// The fretboard drawn through the frame harness with the 3D view's fixed camera and flat test
// colours: strings at half colour where they project and full once a note's attack is over, a lit
// wire brighter than a resting one, and a chord's base, an inlay dot, a fret number and a flare
// (gone after 200 ms) on their pixels. The base and the dots are mirrored quads: they must
// survive front-face culling.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "document/model/Event.h"
#include "document/model/Note.h"
#include "engine/core/Animation.h"
#include "engine/core/RenderingState.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderingBatcher.h"
#include "tests/document/model/ModelBuilders.h"
#include "tests/views/Flat3dAssets.h"
#include "tests/views/FrameTest.h"
#include "tests/views/Scene3dSupport.h"
#include "views/ChordView3d.h"
#include "views/Fret.h"
#include "views/FretBoard.h"
#include "views/FretNumber.h"

namespace marqo {
namespace {

using testing::FrameHarness;
using testing::Rgba;

// The 3D view's camera at cameraX, cameraZ 0: a 20 degree perspective from behind and above the
// neck towards the strings.
class Board3dTestView : public ViewGL {
  public:
    explicit Board3dTestView(std::shared_ptr<AppContext> context)
        : ViewGL(std::move(context), "test", kMarqo3d) {}
    void update() override {}
    void draw() override {
        const int w = static_cast<int>(rect.width());
        const int h = static_cast<int>(rect.height());
        state->setViewportSize(w, h);
        // The shaders take projection x view as "mPV".
        brisel::Vector3f up{0, 0, 1};
        state->view = brisel::Matrix4f::lookAt({cameraX, -16 - cameraX / 5, 12}, {cameraX + 0.25F, 2, 5}, up);
        state->projection = brisel::Matrix4f::multiply(
            brisel::Matrix4f::perspective(20, static_cast<float>(w) / static_cast<float>(h), 1, 50),
            state->view);
        state->clearColour = backgroundColour;
        batcher->clear();
        root->collect(*batcher);
        batcher->render(state);
    }
    // The pixel (top-left based) where a world point lands.
    std::pair<int, int> project(float x, float y, float z) const {
        const brisel::Matrix4f& pv = state->projection;
        const float v[4] = {x, y, z, 1};
        float clip[4] = {};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) clip[r] += pv.m[r * 4 + c] * v[c];
        const float nx = clip[0] / clip[3];
        const float ny = clip[1] / clip[3];
        return {static_cast<int>((nx + 1) * 0.5F * rect.width()),
                static_cast<int>((1 - ny) * 0.5F * rect.height())};
    }

    float cameraX = 7;
    std::shared_ptr<brisel::Node> root = brisel::Node::createRoot();
    std::shared_ptr<brisel::RenderingBatcher> batcher = brisel::RenderingBatcher::create();
    std::shared_ptr<brisel::RenderingState> state = brisel::RenderingState::create();
};

std::shared_ptr<Document> documentWithStringsForFrame() {
    return testing::documentWithStrings(6);
}

class FretBoardFrameTest : public testing::FrameTest {
  protected:
    FrameHarness::Options options() const override {
        FrameHarness::Options o;
        o.width = 640;
        o.height = 400;
        o.testAssets = testing::flat3dAssets("test");
        o.testAssets["config/zz-board.json"] =
            R"j({"marqo3dView": {"numFrets": 12, "fretWidth": 0.4, "inlay": "00100",
                "attackTimeMs": 100, "releaseTimeMs": 100, "fretColor": "RGB(200,200,200)",
                "fretboardNumberColor": "RGB(255,255,0)", "fretboardNumberInlayColor": "RGB(255,255,0)",
                "stringColor": {"0": "RGB(200,0,0)", "1": "RGB(0,200,0)", "2": "RGB(200,200,0)",
                "3": "RGB(0,200,200)", "4": "RGB(200,0,200)", "5": "RGB(120,60,200)"}}})j";
        return o;
    }
    void SetUp() override {
        FrameTest::SetUp();
        if (!harness || !harness->ready()) return;
        view = std::make_shared<Board3dTestView>(harness->context);
        harness->show(view);
        board = std::make_unique<FretBoard>(harness->context, animator);
        board->build(view->root, 6, zoom);
    }
    void releaseScene() override {
        chord.reset();
        board.reset();
        view.reset();
    }
    // The colour at a world point; alpha is left out (the framebuffer keeps the nodes' alpha, and
    // lit parts carry their light there).
    Rgba at(float x, float y, float z) {
        const auto [px, py] = view->project(x, y, z);
        Rgba c = harness->pixel(px, py);
        c.a = 255;
        return c;
    }
    // Pixels of the box of half-size `r` around a world point whose colour matches.
    int countAround(float x, float y, float z, int r, const std::function<bool(const Rgba&)>& match) {
        const auto [px, py] = view->project(x, y, z);
        int n = 0;
        for (int j = py - r; j < py + r; ++j)
            for (int i = px - r; i < px + r; ++i)
                if (i >= 0 && j >= 0 && i < 640 && j < 400 && match(harness->pixel(i, j))) ++n;
        return n;
    }
    static Rgba scaled(const brisel::Vector4f& c, float f) {
        return {static_cast<int>(c.x * f * 255 + 0.5F), static_cast<int>(c.y * f * 255 + 0.5F),
                static_cast<int>(c.z * f * 255 + 0.5F), 255};
    }

    std::shared_ptr<brisel::Animator> animator = brisel::Animator::create();
    std::shared_ptr<TimeZoomController> zoom = TimeZoomController::create(10, 1, 100);
    std::shared_ptr<Board3dTestView> view;
    std::unique_ptr<FretBoard> board;
    std::shared_ptr<ChordView3d> chord;
};

TEST_F(FretBoardFrameTest, StringsRestAtHalfColourAndSoundAtFull) {
    board->update(0);
    harness->frame(*view);
    const float x = board->fretCenter(6);
    for (int s = 0; s < 6; ++s)
        EXPECT_TRUE(at(x, 0, board->stringPositions[s]).near(scaled(board->stringColors[s], 0.5F), 3)) << s;

    auto doc = documentWithStringsForFrame();
    auto note = testing::appendNote(testing::appendEvent(doc->tracks[0]->measures[0], 0, 4 * 65536), 2, 1);
    board->addNoteEvent(0, 1000, note);
    board->update(0);
    harness->frame(*view);
    EXPECT_TRUE(at(x, 0, board->stringPositions[2]).near(scaled(board->stringColors[2], 0.5F), 3));
    board->update(100);
    harness->frame(*view);
    EXPECT_TRUE(at(x, 0, board->stringPositions[2]).near(scaled(board->stringColors[2], 1), 3));
    EXPECT_TRUE(at(x, 0, board->stringPositions[3]).near(scaled(board->stringColors[3], 0.5F), 3));
}

TEST_F(FretBoardFrameTest, ALitWireIsBrighter) {
    board->frets[5]->highlight(0, 0);
    harness->frame(*view);
    const float z = (board->stringPositions[1] + board->stringPositions[2]) / 2;
    const Rgba lit = at(board->fretPositions[5], 0, z);
    const Rgba resting = at(board->fretPositions[7], 0, z);
    EXPECT_TRUE(
        lit.near(scaled({200 / 255.0F, 200 / 255.0F, 200 / 255.0F, 1}, board->frets[5]->envelope.light), 3));
    EXPECT_TRUE(resting.near(
        scaled({200 / 255.0F, 200 / 255.0F, 200 / 255.0F, 1}, board->frets[7]->envelope.light), 3));
    EXPECT_GT(lit.r, resting.r + 40);
}

TEST_F(FretBoardFrameTest, BaseInlayNumberAndFlareOnTheirPixels) {
    // Inlay "00100": one dot in the middle of fret 3, half way up the board.
    const float dotZ = (board->topZ + board->bottomZ) / 2;
    // A chord on frets 5..6 a little ahead of the board.
    auto doc = documentWithStringsForFrame();
    auto event = testing::appendEvent(doc->tracks[0]->measures[0], 65536, 65536);
    testing::appendNote(event, 0, 5);
    testing::appendNote(event, 3, 6);
    event->minFret = 5;
    event->maxFret = 6;
    auto measureNode = brisel::Node::createChild(view->root, 0);
    chord =
        std::make_shared<ChordView3d>(harness->context, event, std::make_shared<testing::FixedMeasure>(0));
    chord->build(measureNode, *board, zoom);
    board->update(0);
    harness->frame(*view);

    EXPECT_TRUE(at(board->fretCenter(3), 0, dotZ).near({0, 90, 255, 255}, 3));
    const float baseY = 2.5F;  // 250 ms at 10 units per second
    const auto green = [](const Rgba& c) { return c.r < 5 && c.g > 250 && c.b > 85 && c.b < 95; };
    EXPECT_GT(countAround(board->fretPositions[5], baseY, 2.5F, 10, green), 100);

    // Fret 4's number: glyph pixels of its lit colour (yellow at its light) around where it stands.
    const float light = board->fretNumbers[3]->envelope.light;
    const auto yellow = [light](const Rgba& c) {
        return std::abs(c.r - c.g) < 4 && c.b < 4 && c.r > 20 && c.r <= static_cast<int>(255 * light) + 2;
    };
    EXPECT_GT(countAround(board->fretCenter(4), 0, -0.3F, 15, yellow), 5);
    EXPECT_EQ(countAround(board->fretCenter(4), 0, 3.0F, 15, yellow), 0);

    const Rgba before = at(board->fretPositions[4], -0.4F, board->topZ * 0.6F);
    board->frets[4]->playFlare(*animator);
    harness->frame(*view);
    const Rgba flaring = at(board->fretPositions[4], -0.4F, board->topZ * 0.6F);
    EXPECT_GT(flaring.r + flaring.g + flaring.b, before.r + before.g + before.b + 60);
    animator->update(200);
    animator->update(1);
    harness->frame(*view);
    EXPECT_TRUE(at(board->fretPositions[4], -0.4F, board->topZ * 0.6F).near(before, 2));
}

}  // namespace
}  // namespace marqo
