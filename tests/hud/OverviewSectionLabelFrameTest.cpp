// The overview's section labels stand clear of the bar handles above the staff: a long label over
// many short measures (the overview's default zoom gives a 2-second measure 40 pixels) is drawn
// in rows where no handle is, through the frame harness with the shipped assets, in the per-node
// and in the merged picture.

#include <gtest/gtest.h>

#include "document/model/Document.h"
#include "document/model/MeasureHeader.h"
#include "document/model/Section.h"
#include "foundation/config/Config.h"
#include "hud/Overview.h"
#include "hud/OverviewTrackView.h"
#include "tests/document/model/ModelBuilders.h"
#include "tests/hud/OverviewFixture.h"
#include "tests/views/FrameTest.h"
#include "views/MeasureConfig.h"

namespace marqo {
namespace {

using testing::FrameHarness;
using testing::Rgba;

class OverviewSectionLabelFrameTest : public testing::FrameTest {
  protected:
    FrameHarness::Options options() const override { return sized(1280, 720); }
    void releaseScene() override { view.reset(); }
    std::shared_ptr<Overview> view;
};

TEST_F(OverviewSectionLabelFrameTest, ALongSectionLabelStandsAboveTheBarHandles) {
    auto document = testing::makeDocument(std::vector<int64_t>(12, 2000));
    auto section = Section::create("Tab made by someone with a long name", 0, 11);
    document->sections.push_back(section);
    for (const auto& header : document->measureHeaders) header->setSection(section);
    document->prepareForSharing();
    testing::OverviewControllers controllers(harness->clock);
    view = controllers.make(harness->context, document);
    harness->show(view);
    harness->frame(*view);

    const MeasureConfig config(harness->context->config, "overview");
    const float d = config.lineDistance;
    const float above =
        harness->context->config.getCachedFloat(Config::FloatKey::OverviewTabulatureSpaceAbove);
    // No backing track: the strips start under the 24-pixel ruler; strip 0 is not scrolled.
    const float top = 24 + above;
    const int centre = 640;  // time 0, the first measure's start
    for (const bool merged : {false, true}) {
        SCOPED_TRACE(merged ? "merged" : "per node");
        for (const auto& strip : view->strips) strip->mergeMeasures = merged;
        view->invalidate();
        harness->frame(*view);
        harness->frame(*view);
        // The label's rows: find them by its light glyphs right of the first measure's start.
        int labelTop = -1, labelBottom = -1;
        for (int y = 24; y < static_cast<int>(top); ++y)
            if (harness->countNear(centre + 20, y, centre + 300, y + 1, Rgba{235, 235, 235, 255}, 30) > 0) {
                if (labelTop < 0) labelTop = y;
                labelBottom = y;
            }
        ASSERT_GE(labelTop, 0) << "no label drawn above the staff";
        EXPECT_GE(labelBottom - labelTop, static_cast<int>(d / 2));
        // No handle (yellowish) shares a row with the label.
        const auto yellowish = [&](int y) {
            int n = 0;
            for (int x = centre; x < centre + 300; ++x) {
                const Rgba p = harness->pixel(x, y);
                if (p.r > 150 && p.g > 120 && p.b < 110) ++n;
            }
            return n;
        };
        for (int y = labelTop; y <= labelBottom; ++y) EXPECT_EQ(yellowish(y), 0) << "row " << y;
        // The handles are there, below the label.
        int handleRows = 0;
        for (int y = labelBottom + 1; y < static_cast<int>(top); ++y) handleRows += yellowish(y) > 0;
        EXPECT_GT(handleRows, 0);
    }
}

}  // namespace
}  // namespace marqo
