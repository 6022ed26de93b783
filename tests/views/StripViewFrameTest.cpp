// The 2D and 2.5D views drawn through the frame harness with the shipped assets and a small test
// song: in 2D at 800 x 400 the marker's column below the strip, a note bar's colour inside its
// computed rectangle and the background between the strings; in 2.5D the marker and a string line
// where the view's own matrices project them. No GL or material error line may appear (the
// fixture fails on one).

#include <gtest/gtest.h>

#include <cmath>

#include "document/model/Event.h"
#include "document/model/Measure.h"
#include "document/model/MeasureHeader.h"
#include "document/model/Note.h"
#include "document/model/Track.h"
#include "tests/views/FrameTest.h"
#include "tests/views/StripViewFixture.h"

namespace marqo {
namespace {

using testing::FrameHarness;
using testing::Rgba;

class StripViewFrameTest : public testing::FrameTest {
  protected:
    FrameHarness::Options options() const override { return sized(800, 400); }
    void SetUp() override {
        FrameTest::SetUp();
        if (!harness || !harness->ready()) return;
        controllers = std::make_unique<testing::StripViewControllers>(harness->clock);
        document = testing::stripViewSong();
    }
    void releaseScene() override { view.reset(); }

    // Where a world point lands in the frame (top-left pixels), through the scene pass's matrix.
    std::pair<int, int> project(float x, float y, float z) const {
        const auto& m = view->renderingState->projection.m;
        const float v[4] = {x, y, z, 1};
        float clip[4];
        for (int r = 0; r < 4; ++r)
            clip[r] = m[4 * r] * v[0] + m[4 * r + 1] * v[1] + m[4 * r + 2] * v[2] + m[4 * r + 3];
        const float w = static_cast<float>(harness->fullRect().width());
        const float h = static_cast<float>(harness->fullRect().height());
        return {static_cast<int>(std::floor((clip[0] / clip[3] + 1) / 2 * w)),
                static_cast<int>(std::floor((1 - clip[1] / clip[3]) / 2 * h))};
    }
    // The scene pass's matrix, as the view's draw sets it (the HUD pass replaces it afterwards).
    void sceneMatrices() {
        view->renderingState->projection = view->projectionView();
        view->renderingState->view = view->viewMatrix();
    }

    std::unique_ptr<testing::StripViewControllers> controllers;
    std::shared_ptr<Document> document;
    std::shared_ptr<StripView> view;
};

TEST_F(StripViewFrameTest, TheFlatViewDrawsTheMarkerANoteBarAndTheGapsBetweenStrings) {
    view = controllers->make<Marqo2dView>(harness->context, document);
    harness->show(view);
    controllers->current->update(1000, 100, false);
    harness->frame(*view);
    harness->frame(*view);

    const MeasureConfig& config = view->trackView->config;
    const float d = config.lineDistance;
    const float top = view->trackView->spaceAbove;
    const double pps = view->timeZoom->value;
    const auto column = [&](int64_t ms) {
        return static_cast<int>(pps * static_cast<double>(ms - view->scrollTimeMs) / 1000 + 400);
    };
    const auto lineRow = [&](int32_t string) { return top + (5 - string) * d; };

    // The marker: column 200, below the strip, in the marker material's colour.
    const Rgba marker = testing::rgbaOf(view->readMaterialColor("overview.marker.current"));
    const int below = static_cast<int>(top + 6 * d) + 20;
    EXPECT_TRUE(harness->pixel(200, below).near(marker, 3))
        << harness->pixel(200, below).r << "," << harness->pixel(200, below).g << ","
        << harness->pixel(200, below).b << " want " << marker.r << "," << marker.g << "," << marker.b;
    EXPECT_TRUE(harness->pixel(199, below).near(testing::rgbaOf(view->backgroundColour), 2));
    EXPECT_TRUE(harness->pixel(201, below).near(testing::rgbaOf(view->backgroundColour), 2));

    // The third note (string 2, 1000..1500 ms): its bar in the string's colour, three quarters
    // along (away from its fret number) and a fifth of a line distance off the string line.
    const auto note = document->tracks[0]->measures[0]->events[2]->notes[0];
    ASSERT_EQ(note->string, 2);
    const int x = column(1000) + static_cast<int>(0.75 * pps * 500 / 1000);
    const int y = static_cast<int>(lineRow(2) + 0.2f * d);
    EXPECT_TRUE(
        harness->pixel(x, y).near(testing::rgbaOf(MeasureConfig::paletteColor(config.stringColors, 2)), 3))
        << harness->pixel(x, y).r << "," << harness->pixel(x, y).g << "," << harness->pixel(x, y).b;

    // Between strings 3 and 4, mid-event: the background.
    const Rgba background = testing::rgbaOf(view->backgroundColour);
    const int gap = static_cast<int>(lineRow(4) + d / 2);
    EXPECT_TRUE(
        harness->pixel(column(1500) + static_cast<int>(0.6 * pps * 500 / 1000), gap).near(background, 2));
}

TEST_F(StripViewFrameTest, The25dViewDrawsTheMarkerAndAStringLineWhereItsMatricesProjectThem) {
    view = controllers->make<Marqo25dView>(harness->context, document);
    harness->show(view);
    harness->frame(*view);
    harness->frame(*view);
    sceneMatrices();

    // The marker runs over the view's height at x 0..1, z 0.81: above the strip it is in view.
    const Rgba marker = testing::rgbaOf(view->readMaterialColor("overview.marker.current"));
    const float top = view->trackView->spaceAbove;
    const auto [mx, my] = project(0.5f, top * 0.5f, 0.81f);
    ASSERT_TRUE(mx > 0 && mx < 800 && my > 0 && my < 400) << mx << "," << my;
    EXPECT_TRUE(harness->pixel(mx, my).near(marker, 3))
        << mx << "," << my << ": " << harness->pixel(mx, my).r << "," << harness->pixel(mx, my).g << ","
        << harness->pixel(mx, my).b;

    // String 5 (the top line, no note in the first measure) at three eighths of the first measure,
    // between two beat lines; the content root mirrors z.
    const MeasureConfig& config = view->trackView->config;
    const float t = config.lineThicknes;
    const double pps = view->timeZoom->value;
    const auto x = static_cast<float>(pps * 2000 * 3 / 8 / 1000);
    const auto [sx, sy] = project(x, top - t / 2, -(1 - t));
    ASSERT_TRUE(sx > 0 && sx < 800 && sy > 0 && sy < 400) << sx << "," << sy;
    EXPECT_TRUE(
        harness->pixel(sx, sy).near(testing::rgbaOf(MeasureConfig::paletteColor(config.stringColors, 5)), 6))
        << sx << "," << sy << ": " << harness->pixel(sx, sy).r << "," << harness->pixel(sx, sy).g << ","
        << harness->pixel(sx, sy).b;
}

}  // namespace
}  // namespace marqo
