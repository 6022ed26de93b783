// The 3D view drawn through the frame harness at 1920 x 1080 with flat test materials and no HUD
// widgets: the background above the neck, an approaching chord's base where the view's own
// matrices project it and in its colour, the string of a sounding note at full colour beside a
// resting one at half; then the same pixels once the GL context was replaced and the cache's GL
// handles forgotten. No GL or material error line may appear (the fixture fails on one).

#include <gtest/gtest.h>

#include <cmath>

#include "document/model/Event.h"
#include "document/model/Measure.h"
#include "document/model/Note.h"
#include "document/model/Track.h"
#include "tests/views/Flat3dAssets.h"
#include "tests/views/FrameTest.h"
#include "tests/views/StripViewFixture.h"
#include "views/Marqo3dView.h"

namespace marqo {
namespace {

using namespace testing;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

class Marqo3dViewFrameTest : public FrameTest {
  protected:
    FrameHarness::Options options() const override {
        FrameHarness::Options o;
        o.width = kWidth;
        o.height = kHeight;
        o.testAssets = flat3dAssets("marqo3d");
        o.testAssets["config/hud.json"] = R"({"marqoHud": {"widgets": []}})";
        o.testAssets["config/zz-3d.json"] =
            R"j({"marqo3dView": {"pixelsPerSecond": {"default": 10, "min": 2, "max": 40}, "renderDistance": 30,
                "fretWidth": 0.4, "inlay": "00100", "attackTimeMs": 100, "releaseTimeMs": 100,
                "ghostNoteTimeMs": 500, "stringColor": {"0": "RGB(200,0,0)", "1": "RGB(0,200,0)",
                "2": "RGB(200,200,0)", "3": "RGB(0,200,200)", "4": "RGB(200,0,200)", "5": "RGB(120,60,200)"}}})j";
        return o;
    }
    void SetUp() override {
        FrameTest::SetUp();
        if (!harness || !harness->ready()) return;
        controllers = std::make_unique<StripViewControllers>(harness->clock);
    }
    void releaseScene() override { view.reset(); }

    // The pixel (top-left based) where a world point lands through the scene pass's matrices.
    std::pair<int, int> project(float x, float y, float z) const {
        const brisel::Matrix4f pv = view->projectionMatrix() * view->viewMatrix();
        const float v[4] = {x, y, z, 1};
        float clip[4] = {};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) clip[r] += pv.m[r * 4 + c] * v[c];
        return {static_cast<int>(std::floor((clip[0] / clip[3] + 1) / 2 * kWidth)),
                static_cast<int>(std::floor((1 - clip[1] / clip[3]) / 2 * kHeight))};
    }
    // The pixel at a world point is `want` (alpha left out: the framebuffer keeps the nodes'
    // alpha).
    void expectAt(float x, float y, float z, const Rgba& want, int tolerance) const {
        const auto [px, py] = project(x, y, z);
        ASSERT_TRUE(px >= 0 && px < kWidth && py >= 0 && py < kHeight) << px << "," << py;
        Rgba c = harness->pixel(px, py);
        c.a = 255;
        EXPECT_TRUE(c.near(want, tolerance)) << "(" << x << ", " << y << ", " << z << ") at " << px << ","
                                             << py << ": " << c.r << "," << c.g << "," << c.b;
    }

    std::unique_ptr<StripViewControllers> controllers;
    std::shared_ptr<Marqo3dView> view;
};

TEST_F(Marqo3dViewFrameTest, BackgroundApproachingChordAndSoundingString) {
    auto document = makeDocument({2000, 2000});
    const auto& measure = document->tracks[0]->measures[0];
    // Sounding at 200 ms: string 3, fret 5, 0 .. 500 ms.
    auto sounding = appendEvent(measure, 0, 65536);
    appendNote(sounding, 3, 5);
    // Approaching: strings 0 and 4 on frets 3 and 5 at 1250 ms (between two beat lines).
    auto chord = appendEvent(measure, 163840, 65536);
    appendNote(chord, 0, 3);
    appendNote(chord, 4, 5);
    document->prepareForSharing();
    for (const auto& event : {sounding, chord}) {
        event->minFret = event->notes.front()->fret;
        event->maxFret = event->notes.back()->fret;
    }

    view = controllers->make<Marqo3dView>(harness->context, document);
    harness->show(view);
    controllers->current->update(200, 100, false);
    harness->frame(*view);

    const FretBoard& board = view->fretBoard;
    const auto check = [&] {
        // Above the neck, in both top corners: the background.
        EXPECT_TRUE(harness->allNear(0, 0, 200, 60, {0, 0, 0, 255}, 1));
        EXPECT_TRUE(harness->allNear(kWidth - 200, 0, kWidth, 60, {0, 0, 0, 255}, 1));
        // The chord's base stands 10.5 units ahead (1050 ms at 10 units per second), over frets
        // 3 to 5 and up to string 4: green between its notes, above the strings in front of it.
        expectAt(board.fretCenter(4), 10.5F, 4.5F, {0, 255, 90, 255}, 2);
        // String 3 sounds at full colour, string 2 rests at half.
        expectAt(board.fretCenter(9), 0, board.stringZ(3), {0, 200, 200, 255}, 3);
        expectAt(board.fretCenter(9), 0, board.stringZ(2), {100, 100, 0, 255}, 3);
    };
    check();

    // A new context: every GL object is made again, the picture stays.
    ASSERT_TRUE(harness->newContext()) << harness->whyNot;
    harness->frame(*view);
    check();
}

}  // namespace
}  // namespace marqo
