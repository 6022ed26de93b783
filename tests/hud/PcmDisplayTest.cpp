// The waveform machinery without a GL context: peaks of a synthetic stereo track per column and
// channel, the lit texels and keys of a segment's row textures, refresh and zoom changes, the
// texture cache's purge, and the segments a band appends and drops as it scrolls.

#include "hud/PcmDisplay.h"

#include <gtest/gtest.h>

#include "audio/TimeZoomController.h"
#include "document/model/PcmTrack.h"
#include "engine/resources/Atlas.h"
#include "engine/resources/Mesh.h"
#include "engine/resources/Texture.h"
#include "engine/scene/Node.h"
#include "foundation/base/Limits.h"
#include "hud/PcmDispSegment.h"
#include "hud/PcmDisplayStrip.h"
#include "hud/PcmTextureCache.h"
#include "tests/hud/OverviewFixture.h"

namespace marqo {
namespace {

using P = PcmDisplay;

// 1000 Hz, so a millisecond is a frame: channel 0 counts 0, 1, 2, ... (frame f holds f % 1000),
// channel 1 holds -f % 1000.
std::shared_ptr<PcmTrack> rampTrack(int64_t frames = 4000) {
    auto track = PcmTrack::create();
    std::vector<int16_t> samples;
    for (int64_t f = 0; f < frames; ++f) {
        samples.push_back(static_cast<int16_t>(f % 1000));
        samples.push_back(static_cast<int16_t>(-(f % 1000)));
    }
    track->setSamples(2, 1000, std::move(samples));
    return track;
}

TEST(PcmDisplayTest, PeaksOfAStereoTrackPerColumnAndChannel) {
    auto zoom = TimeZoomController::create(100, 1, 1000);
    PcmDisplay display(zoom);
    auto track = rampTrack();
    display.setTrack(track, false);
    EXPECT_EQ(display.channelCount(), 2);
    // At 100 pixels per second column c covers 10 c .. 10 c + 10 ms, both ends included (column 99
    // reaches frame 1000, which holds 0).
    struct Case {
        int channel, column;
        int16_t min, max;
    } cases[] = {{0, 0, 0, 10}, {0, 5, 50, 60}, {1, 5, -60, -50}, {0, 99, 0, 999}, {0, 100, 0, 10}};
    for (const Case& c : cases) {
        const P::Peak p = display.peakAt(c.channel, c.column);
        EXPECT_EQ(P::minOf(p), c.min) << c.channel << " " << c.column;
        EXPECT_EQ(P::maxOf(p), c.max) << c.channel << " " << c.column;
    }
    const P::Peak joined = display.joinedPeakAt(5);
    EXPECT_EQ(P::minOf(joined), -60);
    EXPECT_EQ(P::maxOf(joined), 60);
    // Left of time 0, for a channel the track does not have, and without a track: not computed.
    EXPECT_FALSE(P::isComputed(display.peakAt(0, -1)));
    EXPECT_FALSE(P::isComputed(display.joinedPeakAt(-1)));
    EXPECT_FALSE(P::isComputed(display.peakAt(2, 3)));
    PcmDisplay empty(zoom);
    EXPECT_EQ(empty.channelCount(), 1);
    EXPECT_FALSE(P::isComputed(empty.peakAt(0, 3)));
    EXPECT_FALSE(P::isComputed(empty.joinedPeakAt(3)));
}

TEST(PcmDisplayTest, RefreshAndAWholeZoomChangeRecomputeAFractionalOneKeeps) {
    auto zoom = TimeZoomController::create(100, 1, 1000);
    PcmDisplay display(zoom);
    auto track = rampTrack();
    display.setTrack(track, false);
    EXPECT_EQ(P::maxOf(display.peakAt(0, 5)), 60);
    // The offset moves the samples against the timeline; the stored pair stays until a refresh.
    track->offsetFrames = 20;
    EXPECT_EQ(P::maxOf(display.peakAt(0, 5)), 60);
    display.refresh();
    EXPECT_EQ(P::maxOf(display.peakAt(0, 5)), 40);
    zoom->value = 100.5;
    display.setTrack(track, false);
    EXPECT_EQ(display.storedColumns(0), 6u);
    zoom->value = 50;
    display.setTrack(track, false);
    EXPECT_EQ(display.storedColumns(0), 0u);
    EXPECT_EQ(display.zoomPixelsPerSecond(), 50);
}

TEST(PcmDisplayTest, AColumnPastTheCapIsComputedButNotStored) {
    auto zoom = TimeZoomController::create(100, 1, 1000);
    PcmDisplay display(zoom);
    auto track = rampTrack();
    // Far out on the timeline: its end lies past the cap at this zoom.
    track->offsetFrames = INT32_MAX;
    display.setTrack(track, false);
    const int column = static_cast<int>(limits::kPcmPeakMaxColumns) + 7;
    EXPECT_TRUE(P::isComputed(display.peakAt(0, column)));
    EXPECT_EQ(display.storedColumns(0), 0u);
}

// The lit texels of a row texture's column `i`, as pixel rows from `top` down.
std::vector<int> litRows(const brisel::Texture& texture, int i, float top) {
    const brisel::Atlas& atlas = *texture.atlas;
    std::vector<int> rows;
    for (uint64_t k = 0; k < atlas.height; ++k)
        if (atlas.pixels[(k * atlas.width + static_cast<uint64_t>(i)) * 4 + 3] != 0)
            rows.push_back(static_cast<int>(top) + static_cast<int>(k));
    return rows;
}

// The pixels of a column lit as the waveform's rule has it: a pixel centre at y lights when the
// row's level there (+32768 at the top, -32768 at the bottom) lies within the column's span
// widened by half a pixel.
TEST(PcmDispSegmentTest, AColumnLightsThePixelsWhoseLevelLiesWithinItsSpanWidenedByHalfAPixel) {
    const auto byTexture = [](int16_t smallest, int16_t largest, float top, float height) {
        auto zoom = TimeZoomController::create(1000, 1, 1000);
        PcmDisplay display(zoom);
        auto track = PcmTrack::create();
        // At 1000 pixels per second and 1000 Hz, column 0 covers frames 0 and 1.
        track->setSamples(1, 1000, {smallest, largest, 0, 0});
        display.setTrack(track, false);
        PcmTextureCache cache;
        const auto texture = PcmDispSegment::rowTexture(display, cache, false, 0, 1, 0, top, height);
        return texture ? litRows(*texture, 0, top) : std::vector<int>{};
    };
    const auto byRule = [](int16_t smallest, int16_t largest, float top, float height) {
        std::vector<int> rows;
        if (largest < smallest) return rows;
        const double half = 32768.0 / height;
        for (int y = 0; y < 200; ++y) {
            const double v = (y + 0.5 - top) / height;
            if (v < 0 || v >= 1) continue;
            const double level = (1 - 2 * v) * 32768;
            if (level + half >= smallest && level - half <= largest) rows.push_back(y);
        }
        return rows;
    };
    struct Case {
        int16_t smallest, largest;
        float top, height;
    };
    const Case cases[] = {
        {-32768, 32767, 0, 60},     // the whole row
        {0, 0, 0, 61},              // silence: one line in the middle
        {16384, 16384, 0, 61},      // a flat span a quarter down
        {-20000, 5000, 30, 30},     // a second row
        {-32768, -32768, 0, 64},    // the bottom line
        {12000, 12001, 10, 45.5f},  // a fractional row height
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.smallest) + ".." + std::to_string(c.largest));
        EXPECT_EQ(byTexture(c.smallest, c.largest, c.top, c.height),
                  byRule(c.smallest, c.largest, c.top, c.height));
        EXPECT_FALSE(byTexture(c.smallest, c.largest, c.top, c.height).empty());
    }
    // Not computed (largest below smallest): nothing.
    auto zoom = TimeZoomController::create(1000, 1, 1000);
    PcmDisplay display(zoom);
    PcmTextureCache cache;
    EXPECT_FALSE(PcmDispSegment::rowTexture(display, cache, false, 0, 1, 0, 0, 60));
}

TEST(PcmDispSegmentTest, ARowTextureHasATexelPerPixelLitWhereColumnsHavePeaks) {
    auto zoom = TimeZoomController::create(1000, 1, 1000);
    PcmDisplay display(zoom);
    auto track = PcmTrack::create();
    // At 1000 pixels per second and 1000 Hz, column c covers frames c and c + 1.
    track->setSamples(1, 1000, {-32768, -32768, 32767, 32767, 0, 0});
    display.setTrack(track, false);
    PcmTextureCache cache;
    // Column -1 has no peaks; columns 0, 1 and 2 have.
    const auto texture = PcmDispSegment::rowTexture(display, cache, false, -1, 4, 0, 0, 40);
    ASSERT_TRUE(texture);
    ASSERT_EQ(texture->atlas->width, 4u);
    ASSERT_EQ(texture->atlas->height, 40u);
    EXPECT_TRUE(litRows(*texture, 0, 0).empty());
    // Column 0 (-32768 only) lights the bottom line; column 1 spans the whole row.
    EXPECT_EQ(litRows(*texture, 1, 0), std::vector<int>{39});
    EXPECT_EQ(litRows(*texture, 2, 0).size(), 40u);
    // Shared by key; a segment of columns without peaks has no texture; a row of a fractional
    // height has a texel row for its last partial pixel.
    EXPECT_EQ(PcmDispSegment::rowTexture(display, cache, false, -1, 4, 0, 0, 40), texture);
    EXPECT_FALSE(PcmDispSegment::rowTexture(display, cache, false, -10, 4, 0, 0, 40));
    EXPECT_EQ(PcmDispSegment::rowTexture(display, cache, false, -1, 4, 0, 0, 39.5f)->atlas->height, 40u);
    // Sizes no texture can have draw nothing instead of allocating them.
    EXPECT_FALSE(PcmDispSegment::rowTexture(display, cache, false, 0, 4, 0, 0, 1e9f));
    EXPECT_FALSE(PcmDispSegment::rowTexture(display, cache, false, 0, INT32_MAX, 0, 0, 40));
    // The quad it is drawn on: the segment's width by the texel rows.
    const auto quad = PcmDispSegment::rowQuad(4, 10, 39.5f);
    ASSERT_EQ(quad->positions.size(), 4u);
    EXPECT_FLOAT_EQ(quad->positions[0].y, 10);
    EXPECT_FLOAT_EQ(quad->positions[2].x, 4);
    EXPECT_FLOAT_EQ(quad->positions[2].y, 50);
}

// The quad a row is drawn on covers only the rectangle its lit texels span, with their texture
// coordinates: a texel keeps its pixel, and the unlit margins are not filled at all.
TEST(PcmDispSegmentTest, ARowIsDrawnOverTheRectangleItsLitTexelsSpan) {
    brisel::Atlas texels;
    texels.width = 8;
    texels.height = 6;
    texels.pixels.assign(8 * 6 * 4, 0);
    for (const auto& [x, y] : {std::pair{2, 1}, std::pair{4, 3}})
        std::fill_n(texels.pixels.begin() + (y * 8 + x) * 4, 4, uint8_t{255});
    const auto quad = PcmDispSegment::litQuad(texels, 10);
    ASSERT_EQ(quad->positions.size(), 4u);
    EXPECT_EQ(quad->positions[0], (brisel::Vector3f{2, 11, 0}));
    EXPECT_EQ(quad->positions[2], (brisel::Vector3f{5, 14, 0}));
    EXPECT_FLOAT_EQ(quad->texcoords[0].u, 2.0f / 8);
    EXPECT_FLOAT_EQ(quad->texcoords[0].v, 1.0f / 6);
    EXPECT_FLOAT_EQ(quad->texcoords[2].u, 5.0f / 8);
    EXPECT_FLOAT_EQ(quad->texcoords[2].v, 4.0f / 6);
    // The corners keep the order of the whole row's quad (the pass culls the other winding).
    EXPECT_EQ(quad->indices, PcmDispSegment::rowQuad(8, 10, 6)->indices);
}

TEST(PcmDispSegmentTest, ShapeKeysNameKindWidthStartRowTopAndHeight) {
    EXPECT_EQ(PcmDispSegment::shapeKey(false, 256, 1024, 0, 0, 60), "xw256s1024c0t0h60");
    EXPECT_EQ(PcmDispSegment::shapeKey(true, 512, -512, 0, 0, 45.5f), "jw512s-512c0t0h45.5");
    EXPECT_EQ(PcmDispSegment::shapeKey(false, 64, 0, 1, 30, 30), "xw64s0c1t30h30");
}

TEST(PcmTextureCacheTest, ExpiredTexturesAreNotFoundAndPurgedEveryThousandthLookup) {
    PcmTextureCache cache;
    const auto shape = [] { return brisel::Texture::create(nullptr, 0, 1, 0, 1); };
    auto kept = shape();
    cache.insert("kept", kept);
    {
        auto gone = shape();
        cache.insert("gone", gone);
        EXPECT_EQ(cache.find("gone"), gone);
    }
    EXPECT_FALSE(cache.find("gone"));
    EXPECT_EQ(cache.size(), 2u);
    // Lookups so far: 2. The 1000th sweeps.
    for (int i = 2; i < PcmTextureCache::kPurgeEvery - 1; ++i) cache.find("kept");
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache.find("kept"), kept);
    EXPECT_EQ(cache.size(), 1u);
    // An insert replaces an entry of the same key.
    auto other = shape();
    cache.insert("kept", other);
    EXPECT_EQ(cache.find("kept"), other);
    cache.clear();
    EXPECT_FALSE(cache.find("kept"));
}

TEST(PcmDisplayStripTest, SegmentsAreAppendedAndDroppedAsTheBandScrolls) {
    testing::OverviewContext context;
    auto zoom = TimeZoomController::create(100, 1, 1000);
    PcmDisplay display(zoom);
    const auto track = rampTrack();
    display.setTrack(track, false);
    PcmTextureCache cache;
    PcmDisplayStrip band(context.context, false, 0x00FF00);
    band.segmentSize = 100;
    auto parent = brisel::Node::createRoot();
    const Rect r{-150, 0, 150, 40};
    const auto starts = [&] {
        std::vector<int> out;
        for (const auto& s : band.segments) out.push_back(s->start);
        return out;
    };
    band.update(0, r, display, cache, parent);
    // first = -150, last = 300 - 0 + 100 - 150 = 250: four segments cover it.
    EXPECT_EQ(starts(), (std::vector<int>{-150, -50, 50, 150}));
    // Two rows (stereo) per segment, the first channel on top, each placed at start - scroll.
    const auto& first = band.segments.front();
    ASSERT_EQ(first->nodes.size(), 2u);
    EXPECT_FLOAT_EQ(first->nodes[0]->getLocalMatrix().m[3], -150);
    EXPECT_EQ(parent->getChildren().size(), 8u);
    // Scrolling less than a segment makes nothing.
    band.update(40, r, display, cache, parent);
    EXPECT_EQ(starts(), (std::vector<int>{-150, -50, 50, 150}));
    EXPECT_FLOAT_EQ(first->nodes[0]->getLocalMatrix().m[3], -190);
    // One whole segment: one appended at the back; the old front, ending at the first column, stays.
    band.update(100, r, display, cache, parent);
    EXPECT_EQ(starts(), (std::vector<int>{-150, -50, 50, 150, 250}));
    band.update(210, r, display, cache, parent);
    EXPECT_EQ(starts(), (std::vector<int>{-50, 50, 150, 250, 350}));
    // Far back: everything replaced.
    band.update(-1000, r, display, cache, parent);
    EXPECT_EQ(starts().front(), -1150);
    // Joined bands share their textures by key.
    PcmDisplayStrip joined(context.context, true, 0);
    joined.segmentSize = 100;
    joined.update(0, r, display, cache, {});
    ASSERT_EQ(joined.segments.front()->nodes.size(), 1u);
    PcmDisplayStrip twin(context.context, true, 0);
    twin.segmentSize = 100;
    twin.update(0, r, display, cache, {});
    ASSERT_EQ(joined.segments.size(), twin.segments.size());
    // Columns before time 0 have no peaks and so nothing to draw; the last segment's have.
    EXPECT_FALSE(joined.segments.front()->nodes[0]->getMesh());
    ASSERT_TRUE(joined.segments.back()->nodes[0]->getMesh());
    ASSERT_TRUE(joined.segments.back()->nodes[0]->getTextureAtlas(0));
    EXPECT_EQ(twin.segments.back()->nodes[0]->getTextureAtlas(0),
              joined.segments.back()->nodes[0]->getTextureAtlas(0));
    band.clear();
    joined.clear();
    twin.clear();
    context.pumpRendering();
}

}  // namespace
}  // namespace marqo
