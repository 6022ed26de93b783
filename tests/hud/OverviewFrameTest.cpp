// The overview drawn through the frame harness with the shipped assets at 800 x 400: a square-wave
// backing track lights the computed rows of the band's computed columns and nothing left of time
// 0; the markers, a ruler tick and a string line show at their positions in their colours; every
// material the overview takes builds its shader and every setting it reads exists. No GL or
// material error line may appear (the fixture fails on one). With SV_FRAMES_DIR set, a frame of a
// real song with a generated backing track is written there to look at.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/core/Shader.h"
#include "engine/scene/Material.h"
#include "hud/Overview.h"
#include "import/tab/TabImporter.h"
#include "tests/hud/OverviewFixture.h"
#include "tests/support/GpFixtures.h"
#include "tests/views/FrameTest.h"

namespace marqo {
namespace {

using testing::FrameHarness;
using testing::Rgba;

// Red, green and blue within `tolerance` (blending leaves the frame's alpha its own way).
bool nearRgb(Rgba a, const Rgba& b, int tolerance) {
    a.a = b.a;
    return a.near(b, tolerance);
}

// `top` drawn with its alpha over `under`.
Rgba over(const brisel::Vector4f& top, const Rgba& under) {
    const auto mix = [&](float c, int u) {
        return static_cast<int>(std::lround(c * 255 * top.w + u * (1 - top.w)));
    };
    return {mix(top.x, under.r), mix(top.y, under.g), mix(top.z, under.b), 255};
}

class OverviewFrameTest : public testing::FrameTest {
  protected:
    FrameHarness::Options options() const override { return sized(800, 400); }
    void SetUp() override {
        FrameTest::SetUp();
        if (!harness || !harness->ready()) return;
        controllers = std::make_unique<testing::OverviewControllers>(harness->clock);
    }
    void releaseScene() override { view.reset(); }
    void show(const std::shared_ptr<Document>& document) {
        view = controllers->make(harness->context, document);
        harness->show(view);
        harness->frame(*view);
        harness->frame(*view);
    }
    Rgba background() const { return testing::rgbaOf(view->backgroundColour); }

    std::unique_ptr<testing::OverviewControllers> controllers;
    std::shared_ptr<Overview> view;
};

TEST_F(OverviewFrameTest, ASquareWaveLightsItsRowsInTheBandAndNothingLeftOfTimeZero) {
    // Mono, +-16384 in halves of one second; at 20 pixels per second a column is 50 ms, so
    // columns 1..18 see only +16384 and columns 21..38 only -16384. Window x = 400 + column.
    auto document = testing::makeDocument({}, 0, 0);
    document->pcmTrack = testing::squareTrack(1, 8000, 30, 1000, {16384});
    document->prepareForSharing();
    show(document);
    ASSERT_EQ(view->pcmHeight(), 60);
    const Rgba wave = testing::rgbaOf(brisel::Vector4f::fromPackedRgb(
        harness->context->config.getCachedColor(Config::ColorKey::OverviewPcmDisplayColor), 1));
    // Level +16384 is a quarter down the 60-pixel row, -16384 three quarters.
    const auto litRows = [&](int x) {
        std::vector<int> rows;
        for (int y = 0; y < 60; ++y)
            if (harness->pixel(x, y).near(wave, 3)) rows.push_back(y);
        return rows;
    };
    for (int column : {8, 12, 15}) {
        const auto rows = litRows(400 + column);
        ASSERT_FALSE(rows.empty()) << column;
        EXPECT_GE(rows.front(), 14) << column;
        EXPECT_LE(rows.back(), 15) << column;
    }
    for (int column : {28, 32, 35}) {
        const auto rows = litRows(400 + column);
        ASSERT_FALSE(rows.empty()) << column;
        EXPECT_GE(rows.front(), 44) << column;
        EXPECT_LE(rows.back(), 45) << column;
    }
    // Column 19 covers the step from +16384 to -16384: the whole span between is lit.
    const auto step = litRows(400 + 19);
    ASSERT_FALSE(step.empty());
    EXPECT_LE(step.front(), 15);
    EXPECT_GE(step.back(), 44);
    EXPECT_EQ(static_cast<int>(step.size()), step.back() - step.front() + 1);
    // Left of time 0 no peak exists: the band stays dark.
    EXPECT_TRUE(harness->allNear(250, 0, 390, 60, background(), 2));
}

TEST_F(OverviewFrameTest, MarkersARulerTickAndAStringLineShowAtTheirPositionsAndColours) {
    auto document = testing::makeDocument(std::vector<int64_t>(8, 2000), 0, 1);
    document->pcmTrack = testing::squareTrack(1, 8000, 30, 1000, {16384});
    document->prepareForSharing();
    controllers->current->update(6000, 100, false);
    controllers->start->update(2000, 100, false);
    controllers->stop->update(8000, 100, false);
    controllers->stop->enabled = true;
    show(document);
    const Rgba bg = background();
    // At 20 pixels per second: the current position at x 120, start 40, stop 160 (window + 400),
    // each a one-pixel bar over the whole height; y 350 is below the only strip.
    const struct {
        const char* material;
        int x;
    } markers[] = {
        {"overview.marker.current", 520}, {"overview.marker.start", 440}, {"overview.marker.end", 560}};
    for (const auto& m : markers) {
        const Rgba expected = over(view->readMaterialColor(m.material), bg);
        const Rgba got = harness->pixel(m.x, 350);
        EXPECT_TRUE(nearRgb(got, expected, 3))
            << m.material << " " << got.r << "," << got.g << "," << got.b << " want " << expected.r << ","
            << expected.g << "," << expected.b;
        EXPECT_TRUE(nearRgb(harness->pixel(m.x + 1, 350), bg, 2)) << m.material;
    }
    // The major tick of second 1 at x 20 spans y 60..67 of the ruler band (the band starts at 60);
    // minor ticks reach y 65.
    const Rgba tick = testing::rgbaOf(view->readMaterialColor("ruler.ticks"));
    EXPECT_TRUE(harness->pixel(420, 63).near(tick, 2));
    const Rgba band = harness->pixel(430, 66);
    EXPECT_TRUE(band.near(testing::rgbaOf(view->readMaterialColor("ruler.background")), 2))
        << band.r << "," << band.g << "," << band.b;
    // The top string line (string 5 of 6) lies one pixel above the staff's top: strips begin at
    // 60 + 24, the staff 50 lower.
    const auto& config = view->strips[0]->config;
    const Rgba line = testing::rgbaOf(MeasureConfig::paletteColor(config.stringColors, 5));
    EXPECT_TRUE(harness->pixel(450, 84 + 49).near(line, 3));
    EXPECT_TRUE(harness->pixel(450, 84 + 49 + 14)
                    .near(testing::rgbaOf(MeasureConfig::paletteColor(config.stringColors, 4)), 3));
    // Turning repeat off hides the stop marker.
    controllers->stop->enabled = false;
    harness->frame(*view);
    EXPECT_TRUE(nearRgb(harness->pixel(560, 350), bg, 2));
}

// Every material the overview, its ruler, waveform, strips and handles take, and every setting
// they read, among the shipped assets.
TEST_F(OverviewFrameTest, EveryMaterialBuildsItsShaderAndEverySettingExists) {
    std::vector<std::string> names = {"overview.background.color",
                                      "overview.marker.current",
                                      "overview.marker.start",
                                      "overview.marker.end",
                                      "overview.draggable",
                                      "overview.scrollbar.track",
                                      "overview.scrollbar.track.highlighted",
                                      "overview.scrollbar.knob",
                                      "overview.scrollbar.knob.highlighted",
                                      "overview.lock",
                                      "overview.debug.lock.text",
                                      "ruler.ticks",
                                      "ruler.background",
                                      "ruler.font",
                                      "pcm"};
    for (const char* suffix : {".measure.barline",
                               ".measure.beat",
                               ".measure.string",
                               ".measure.palmmute.background",
                               ".measure.note.tremolo",
                               ".note.duration",
                               ".note.duration.left",
                               ".note.duration.right",
                               ".note.duration.middle",
                               ".note.ph.background",
                               ".note.bend",
                               ".note.bend.prebend",
                               ".note.slide",
                               ".note.slidein",
                               ".note.vibrato",
                               ".track.tuning.font",
                               ".track.name.font",
                               ".measure.sectionname.font",
                               ".measure.palmmute.font",
                               ".chord.chordname.font",
                               ".lyric.font",
                               ".note.frets.font",
                               ".note.frets.muted.font",
                               ".note.ph.font"})
        names.push_back(std::string("overview") + suffix);
    for (const std::string& name : names) {
        std::shared_ptr<brisel::Material> material;
        ASSERT_NO_THROW(material = harness->context->getMaterial(name)) << name;
        const std::shared_ptr<brisel::Shader> shader = material->shader;
        ASSERT_TRUE(shader) << name;
        shader->prepareShader();
        EXPECT_FALSE(shader->failed()) << name;
    }
    Config& config = harness->context->config;
    for (auto key : {Config::IntKey::OverviewPcmTrackHeight, Config::IntKey::OverviewDraggableWidth,
                     Config::IntKey::OverviewDraggableHeight, Config::IntKey::OverviewPcmDisplaySegmentSize,
                     Config::IntKey::OverviewTimelineScrollResolution})
        EXPECT_GT(config.getCachedInt(key), 0) << configKeyPath(key);
    for (auto key :
         {Config::FloatKey::OverviewPixelsPerSecondDefault, Config::FloatKey::OverviewPixelsPerSecondMin,
          Config::FloatKey::OverviewPixelsPerSecondMax, Config::FloatKey::OverviewTabulatureSpaceAbove})
        EXPECT_GT(config.getCachedFloat(key), 0) << configKeyPath(key);
    for (auto key : {Config::ColorKey::OverviewTabulaturePcmColor, Config::ColorKey::OverviewPcmDisplayColor})
        EXPECT_NO_THROW(config.getCachedColor(key)) << configKeyPath(key);
    const MeasureConfig strip(config, "overview");
    EXPECT_EQ(strip.materialsPrefix, "overview");
    EXPECT_TRUE(strip.showEndingTimeLock);
    EXPECT_GE(strip.stringColors.size(), 7u);
    EXPECT_FALSE(strip.fretColors.empty());
    // Seven strings and the handles above them fit the 200-pixel strip.
    const float spaceAbove = config.getCachedFloat(Config::FloatKey::OverviewTabulatureSpaceAbove);
    EXPECT_LE(spaceAbove + 6 * strip.lineDistance, OverviewTrackView::kHeight);
    EXPECT_GE(spaceAbove - 2 * strip.lineDistance -
                  config.getCachedInt(Config::IntKey::OverviewDraggableHeight) / 2,
              0);
}

// A real song (the fixture's GP5 file) with a generated 40-second backing track: decaying
// plucks twice a second. Written as a PNG when SV_FRAMES_DIR is set.
TEST_F(OverviewFrameTest, ARealSongDrawsWithoutErrorLines) {
    auto document = TabImporter().importFromFile(testing::gpFixture("song.gp5"));
    ASSERT_TRUE(document);
    auto pcm = PcmTrack::create();
    constexpr uint32_t kRate = 22050;
    std::vector<int16_t> samples(static_cast<size_t>(kRate) * 40 * 2);
    for (size_t f = 0; f < samples.size() / 2; ++f) {
        const double t = static_cast<double>(f) / kRate;
        const double since = std::fmod(t, 0.5);
        const double level = 20000 * std::exp(-since * 6) * std::sin(2 * M_PI * 220 * t);
        samples[2 * f] = static_cast<int16_t>(level);
        samples[2 * f + 1] = static_cast<int16_t>(level * 0.6);
    }
    pcm->setSamples(2, kRate, std::move(samples));
    pcm->offsetFrames = static_cast<int32_t>(kRate);
    document->setPcmTrack(pcm);
    controllers->start->update(3000, 100, false);
    controllers->stop->update(9000, 100, false);
    controllers->stop->enabled = true;
    controllers->current->update(5000, 100, false);
    show(document);
    view->horizontalScrollbar->position = 60.0;
    harness->frame(*view);
    harness->frame(*view);
    EXPECT_FALSE(view->strips.empty());
    if (const char* dir = std::getenv("SV_FRAMES_DIR")) {
        EXPECT_TRUE(harness->savePng(std::filesystem::path(dir) / "overview-song.png"));
    }
}

}  // namespace
}  // namespace marqo
