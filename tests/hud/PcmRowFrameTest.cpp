// A waveform row on the headless context: each texel of its texture lights exactly the one pixel
// whose centre falls on it, wherever the row stands, a fraction of a pixel off included.

#include <gtest/gtest.h>

#include <cmath>

#include "audio/TimeZoomController.h"
#include "document/model/PcmTrack.h"
#include "engine/resources/Atlas.h"
#include "engine/resources/Texture.h"
#include "engine/scene/Node.h"
#include "hud/PcmDispSegment.h"
#include "hud/PcmDisplay.h"
#include "hud/PcmTextureCache.h"
#include "tests/hud/HudWidgetTest.h"

namespace marqo {
namespace {

using testing::Rgba;

class PcmRowFrameTest : public testing::HudWidgetTest {};

TEST_F(PcmRowFrameTest, EachTexelLightsThePixelWhoseCentreFallsOnItAtAFractionalPlace) {
    if (!view) return;
    // A mono track at 1000 frames a second seen at 500 pixels a second: columns of short and
    // long spans at every level, so the row has lone texels, corners and edges of every kind.
    auto zoom = TimeZoomController::create(500, 1, 1000);
    PcmDisplay display(zoom);
    auto track = PcmTrack::create();
    std::vector<int16_t> samples;
    for (int f = 0; f < 400; ++f)
        samples.push_back(static_cast<int16_t>(30000 * std::sin(f * 0.37) * std::cos(f * 0.051)));
    track->setSamples(1, 1000, std::move(samples));
    display.setTrack(track, false);
    PcmTextureCache cache;
    constexpr int kWidth = 160;
    constexpr int kHeight = 40;
    const auto texture = PcmDispSegment::rowTexture(display, cache, false, 0, kWidth, 0, 0, kHeight);
    ASSERT_TRUE(texture);
    const brisel::Atlas& texels = *texture->atlas;
    const auto lit = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return false;
        return texels.pixels[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4 + 3] != 0;
    };

    struct Place {
        float x, y;
    } places[] = {{20, 30}, {20.4f, 30.4f}, {20.6f, 30.3f}, {20.25f, 30.7f}};
    for (const Place& at : places) {
        auto parent = brisel::Node::createChild(view->root, 0);
        parent->setPosition(at.x, at.y, 0);
        auto segment = PcmDispSegment::create(harness->context, parent, display, cache, false, 0, kWidth,
                                              kHeight, 0xffffff);
        harness->frame(*view);
        int wrong = 0;
        for (int py = 20; py < 80; ++py)
            for (int px = 10; px < 190; ++px) {
                const bool expected = lit(static_cast<int>(std::floor(px + 0.5f - at.x)),
                                          static_cast<int>(std::floor(py + 0.5f - at.y)));
                const bool drawn = harness->pixel(px, py).near(Rgba{255, 255, 255, 255}, 8);
                if (expected != drawn) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << "row at " << at.x << ", " << at.y;
        segment.reset();
        parent->removeFromParent();
    }
}

}  // namespace
}  // namespace marqo
