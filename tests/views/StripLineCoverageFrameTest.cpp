// Every line of the 2D and 2.5D strips covers a device pixel at every view height: the six string
// lines of a six-string track are found in the frame (by their colours, up and down the column at
// a bar's free stretch) at heights from 400 to 2160, where the 2.5D view's thin far lines used to
// fall between pixel centres at some heights and not at others. The bar and beat lines are found
// along a row through the strip. Widths are 16:9 and 4:3 of the height.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "document/model/Track.h"
#include "tests/views/FrameTest.h"
#include "tests/views/StripViewFixture.h"

namespace marqo {
namespace {

using testing::FrameHarness;
using testing::Rgba;

using Size = testing::FrameSize;

class StripLineCoverageFrameTest : public testing::SizedFrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        if (!harness || !harness->ready()) return;
        controllers = std::make_unique<testing::StripViewControllers>(harness->clock);
        // One measure of rests first: the lines of the second measure's first half are free of notes.
        document = testing::stripViewSong();
        for (const auto& measure : document->tracks[0]->measures) measure->events.clear();
        document->prepareForSharing();
    }
    void releaseScene() override { view.reset(); }

    // Where a track point lands in the frame (top-left pixels), through the scene pass's matrices.
    std::pair<float, float> project(float x, float y, float z) const {
        const brisel::Matrix4f m = view->projectionView() * view->contentMatrix();
        const float v[4] = {x, y, z, 1};
        float clip[4];
        for (int r = 0; r < 4; ++r)
            clip[r] = m.m[4 * r] * v[0] + m.m[4 * r + 1] * v[1] + m.m[4 * r + 2] * v[2] + m.m[4 * r + 3];
        const auto w = static_cast<float>(GetParam().width);
        const auto h = static_cast<float>(GetParam().height);
        return {(clip[0] / clip[3] + 1) / 2 * w, (1 - clip[1] / clip[3]) / 2 * h};
    }

    // A pixel near `colour` within `reach` rows of (x, y).
    bool foundNear(int x, float y, const Rgba& colour, int reach) const {
        for (int row = static_cast<int>(std::floor(y)) - reach;
             row <= static_cast<int>(std::floor(y)) + reach; ++row)
            if (row >= 0 && row < GetParam().height && harness->pixel(x, row).near(colour, 40)) return true;
        return false;
    }

    // Draws `view` and looks for each string line at several points along the strip.
    void expectAllStringLines() {
        harness->show(view);
        harness->frame(*view);
        harness->frame(*view);
        const MeasureConfig& config = view->trackView->config;
        const float d = config.lineDistance;
        const float top = view->trackView->rect.top + view->trackView->spaceAbove;
        const float t = view->trackView->lineWidths.stringLine;
        const double pps = view->timeZoom->value;
        const auto measureX = [&](int64_t ms) {
            return static_cast<float>(pps * static_cast<double>(ms - view->scrollTimeMs) / 1000);
        };
        // Points between the beat lines of the first measures, left, middle and right of the view.
        int checked = 0;
        for (const int64_t ms : {250, 750, 2250, 2750, 4250, 6250}) {
            for (int32_t string = 0; string < 6; ++string) {
                const float y = top + static_cast<float>(5 - string) * d - t / 2;
                const float z = 1 - config.lineThicknes;
                const auto [sx, sy] = project(measureX(ms), y, z);
                if (sx < 2 || sx > static_cast<float>(GetParam().width) - 2 || sy < 2 ||
                    sy > static_cast<float>(GetParam().height) - 2)
                    continue;
                ++checked;
                const Rgba colour = testing::rgbaOf(MeasureConfig::paletteColor(config.stringColors, string));
                EXPECT_TRUE(foundNear(static_cast<int>(sx), sy, colour, 2))
                    << "string " << string << " at " << ms << " ms, pixel " << sx << "," << sy << " of "
                    << GetParam().width << "x" << GetParam().height;
            }
        }
        EXPECT_GE(checked, 12);
    }

    std::unique_ptr<testing::StripViewControllers> controllers;
    std::shared_ptr<Document> document;
    std::shared_ptr<StripView> view;
};

TEST_P(StripLineCoverageFrameTest, The25dViewDrawsEveryStringLine) {
    view = controllers->make<Marqo25dView>(harness->context, document);
    expectAllStringLines();
}

TEST_P(StripLineCoverageFrameTest, TheFlatViewDrawsEveryStringLine) {
    view = controllers->make<Marqo2dView>(harness->context, document);
    expectAllStringLines();
}

TEST_P(StripLineCoverageFrameTest, The25dViewDrawsTheBarAndBeatLinesOfTheFarthestString) {
    view = controllers->make<Marqo25dView>(harness->context, document);
    harness->show(view);
    harness->frame(*view);
    harness->frame(*view);
    // Along the row just below the top string line, every bar and beat line of the first
    // measures crosses: each must reach at least one pixel there.
    const MeasureConfig& config = view->trackView->config;
    const float top = view->trackView->rect.top + view->trackView->spaceAbove + config.lineDistance / 2;
    const double pps = view->timeZoom->value;
    const Rgba background = testing::rgbaOf(view->backgroundColour);
    int checked = 0;
    for (int64_t ms = 500; ms <= 6000; ms += 500) {
        const auto x = static_cast<float>(pps * static_cast<double>(ms - view->scrollTimeMs) / 1000);
        const auto [sx, sy] = project(x, top, 0);
        if (sx < 3 || sx > static_cast<float>(GetParam().width) - 3) continue;
        ++checked;
        bool found = false;
        for (int dx = -2; dx <= 2; ++dx)
            found = found ||
                    !harness->pixel(static_cast<int>(sx) + dx, static_cast<int>(sy)).near(background, 12);
        EXPECT_TRUE(found) << "line at " << ms << " ms, pixel " << sx << "," << sy;
    }
    EXPECT_GE(checked, 6);
}

std::string sizeName(const ::testing::TestParamInfo<Size>& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

INSTANTIATE_TEST_SUITE_P(Heights, StripLineCoverageFrameTest,
                         ::testing::Values(Size{711, 400}, Size{965, 543}, Size{1134, 638}, Size{1219, 686},
                                           Size{973, 730}, Size{1920, 1080}, Size{1440, 1080},
                                           Size{1366, 768}, Size{3840, 2160}),
                         sizeName);

}  // namespace
}  // namespace marqo
