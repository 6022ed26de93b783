// The waveform machinery without a GL context: peaks of a synthetic stereo track per column and
// channel, the texel bytes and keys of a segment's texture, refresh and zoom changes, the
// texture cache's purge, and the segments a band appends and drops as it scrolls.

#include "hud/PcmDisplay.h"

#include <gtest/gtest.h>

#include "audio/TimeZoomController.h"
#include "document/model/PcmTrack.h"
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

TEST(PcmDispSegmentTest, TexelBytesHoldTheSamplePlus32767LeastSignificantByteFirst) {
    auto zoom = TimeZoomController::create(1000, 1, 1000);
    PcmDisplay display(zoom);
    auto track = PcmTrack::create();
    // At 1000 pixels per second and 1000 Hz, column c covers frames c and c + 1.
    track->setSamples(1, 1000, {-32768, -32768, 32767, 32767, 0, 0});
    display.setTrack(track, false);
    // Column -1 (not computed), then columns 0, 1 and 2 of the first channel.
    const std::vector<uint8_t> t = PcmDispSegment::rowTexels(display, false, -1, 4, 0);
    ASSERT_EQ(t.size(), 4u * 2 * 4);
    const auto texel = [&](int column, int row) {
        return std::vector<uint8_t>(t.begin() + (row * 4 + column) * 4,
                                    t.begin() + (row * 4 + column) * 4 + 4);
    };
    // Not computed: min 1, max -1.
    EXPECT_EQ(texel(0, 0), (std::vector<uint8_t>{0x00, 0x80, 0, 0}));
    EXPECT_EQ(texel(0, 1), (std::vector<uint8_t>{0xFE, 0x7F, 0, 0}));
    // -32768 stores all ones.
    EXPECT_EQ(texel(1, 0), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(texel(1, 1), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
    // Column 1 covers -32768 and 32767.
    EXPECT_EQ(texel(2, 0), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(texel(2, 1), (std::vector<uint8_t>{0xFE, 0xFF, 0, 0}));
    EXPECT_EQ(texel(3, 0), (std::vector<uint8_t>{0xFE, 0xFF, 0, 0}));
}

TEST(PcmDispSegmentTest, TextureKeysNameKindWidthStartAndRow) {
    EXPECT_EQ(PcmDispSegment::textureKey(false, 256, 1024, 0), "xw256s1024c0");
    EXPECT_EQ(PcmDispSegment::textureKey(true, 512, -512, 0), "jw512s-512c0");
    EXPECT_EQ(PcmDispSegment::textureKey(false, 64, 0, 1), "xw64s0c1");
}

TEST(PcmTextureCacheTest, ExpiredTexturesAreNotFoundAndPurgedEveryThousandthLookup) {
    PcmTextureCache cache;
    const uint8_t pixels[8] = {};
    auto kept = brisel::Texture::createFromPixels(1, 2, 2, pixels);
    cache.insert("kept", kept);
    {
        auto gone = brisel::Texture::createFromPixels(1, 2, 2, pixels);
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
    auto other = brisel::Texture::createFromPixels(1, 2, 2, pixels);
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
    EXPECT_EQ(twin.segments.front()->nodes[0]->textures[0], joined.segments.front()->nodes[0]->textures[0]);
    band.clear();
    joined.clear();
    twin.clear();
    context.pumpRendering();
}

}  // namespace
}  // namespace marqo
