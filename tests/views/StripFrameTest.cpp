// One measure of the strip drawn through the frame harness under a y-down pixel projection with
// flat test colours (lineDistance 20, lineThicknes 2): string lines at their computed rows, the
// start bar, the beat lines and a note's bar right of its fret number, without a GL error line.

#include <gtest/gtest.h>

#include "document/model/MeasureHeader.h"
#include "document/model/Note.h"
#include "engine/scene/Node.h"
#include "tests/views/FlatSceneView.h"
#include "tests/views/FrameTest.h"
#include "tests/views/StripFixture.h"
#include "views/MeasureView2d.h"

namespace marqo {
namespace {

using testing::FrameHarness;
using testing::Rgba;

// The flat test screen with room in depth for the strip's z offsets; it shows its measures.
class StripTestView : public testing::FlatSceneView {
  public:
    explicit StripTestView(std::shared_ptr<AppContext> context) : FlatSceneView(std::move(context), "test") {
        depth = 10;
    }
    void update() override {
        for (const auto& measure : measures)
            measure->updateVisibility(root, {0, 0, rect.width(), rect.height()});
    }
    std::vector<std::shared_ptr<MeasureView2d>> measures;
};

// Six string colours a probe tells apart, none of them a test material's own colour.
const Rgba kStrings[] = {{200, 0, 0, 255},   {0, 200, 0, 255},   {200, 200, 0, 255},
                         {0, 200, 200, 255}, {200, 0, 200, 255}, {120, 60, 200, 255}};

class StripFrameTest : public testing::FrameTest {
  protected:
    FrameHarness::Options options() const override {
        FrameHarness::Options o;
        o.testAssets = {{"materials.mdb", testing::stripTestMaterials("t")},
                        {"config/strip.json", R"j({"strip": {"tabulature": {"materialsPrefix": "t",
                            "lineDistance": 20, "lineThicknes": 2, "stringColor": {
                            "0": "RGB(200,0,0)", "1": "RGB(0,200,0)", "2": "RGB(200,200,0)",
                            "3": "RGB(0,200,200)", "4": "RGB(200,0,200)", "5": "RGB(120,60,200)"}}}})j"}};
        return o;
    }
    void releaseScene() override {
        view.reset();
        config.reset();
    }

    testing::StripSong song;
    std::unique_ptr<MeasureConfig> config;
    std::shared_ptr<StripTestView> view;
};

TEST_F(StripFrameTest, LinesBarsAndANoteLandOnTheirPixels) {
    config = std::make_unique<MeasureConfig>(harness->context->config, "strip");
    testing::appendNote(song.event(1), 2, 5);  // x 40..80 of the measure, on string 2
    song.share();
    view = std::make_shared<StripTestView>(harness->context);
    auto measure = std::make_shared<MeasureView2d>(harness->context, song.measure, *config, song.zoom);
    const float left = 60, top = 40;
    measure->rect = {left, top, left + 160, top + 100};
    view->measures.push_back(measure);
    harness->show(view);
    harness->frame(*view);

    const int l = static_cast<int>(left), t = static_cast<int>(top);
    // String s lies at y = (5 - s) x 20 and is drawn over the two rows above it.
    for (int s = 0; s < 6; ++s) {
        const int y = t + (5 - s) * 20 - 1;
        const Rgba on = harness->pixel(l + 100, y);
        const Rgba above = harness->pixel(l + 100, y - 2);
        EXPECT_TRUE(on.near(kStrings[s])) << "string " << s << ": " << on.r << "," << on.g << "," << on.b;
        EXPECT_TRUE(above.near({0, 0, 0, 255}))
            << "above string " << s << ": " << above.r << "," << above.g << "," << above.b;
    }
    // The start bar covers x 0..T between the lines; a beat line is centred on W/4.
    EXPECT_TRUE(harness->allNear(l, t + 5, l + 2, t + 15, {255, 0, 0, 255}));
    EXPECT_TRUE(harness->pixel(l + 2, t + 10).near({0, 0, 0, 255}));
    EXPECT_TRUE(harness->allNear(l + 39, t + 5, l + 41, t + 15, {0, 0, 255, 255}));
    // The note's bar: the band of string 2 (line at y 60) right of its fret number.
    const int band = t + 60;
    EXPECT_TRUE(harness->allNear(l + 65, band - 8, l + 78, band - 3, kStrings[2]));
    EXPECT_TRUE(harness->allNear(l + 65, band + 2, l + 78, band + 8, kStrings[2]));
    EXPECT_TRUE(harness->pixel(l + 100, band - 8).near({0, 0, 0, 255}));
}

}  // namespace
}  // namespace marqo
