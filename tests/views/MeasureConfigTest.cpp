// The strip settings: palettes up to their first gap, scalars with their fallbacks, "@"
// references, and the grey an empty palette draws with.

#include "views/MeasureConfig.h"

#include <gtest/gtest.h>

#include "foundation/config/Config.h"
#include "tests/support/LogCapture.h"
#include "tests/views/StripFixture.h"

namespace marqo {
namespace {

using testing::StripAssets;

// The object "strip" exists here but holds no "tabulature" child, so these expectations are the
// full list of fallbacks. A changed default in the constructor has to be changed here too.
TEST(MeasureConfigTest, NoTabulatureObjectGivesTheDefaults) {
    StripAssets assets(R"j({"strip": {"other": 1}})j");
    const MeasureConfig c(assets.context->config, "strip");
    EXPECT_EQ(c.lineDistance, 10.0f);
    EXPECT_EQ(c.lineThicknes, 1.0f);
    EXPECT_EQ(c.notesRotation, 0.0f);
    EXPECT_FALSE(c.showTrackName);
    EXPECT_FALSE(c.showSectionName);
    EXPECT_FALSE(c.useFretsColors);
    EXPECT_EQ(c.palmDimFactor, 0.6f);
    EXPECT_EQ(c.durationGapCover, 0.1f);
    EXPECT_FALSE(c.showLyrics);
    EXPECT_EQ(c.materialsPrefix, "");
    EXPECT_FALSE(c.showEndingTimeLock);
    EXPECT_TRUE(c.stringColors.empty());
    EXPECT_TRUE(c.fretColors.empty());
}

// Palette keys are read as "0", "1", "2" and so on until one is missing. Here "2" is absent, so
// the colour under "3" is dropped and stringColors ends with two entries.
TEST(MeasureConfigTest, ReadsEveryKeyAndStopsPalettesAtTheFirstGap) {
    StripAssets assets(R"j({"@": {"red": "RGB(255,0,0)"},
      "strip": {"tabulature": {
        "stringColor": {"0": "@red", "1": "RGB(0,128,255)", "3": "RGB(1,2,3)"},
        "fretColor": {"0": "RGB(0,0,255)"},
        "lineDistance": 12, "lineThicknes": 2.5, "notesRotation": 0.25, "palmDimFactor": 0.5,
        "durationGapCover": 0.2, "showTrackName": true, "showSectionName": true, "useFretsColors": true,
        "showLyrics": true, "showEndingTimeLock": true, "materialsPrefix": "P"}}})j");
    const MeasureConfig c(assets.context->config, "strip");
    ASSERT_EQ(c.stringColors.size(), 2u);
    EXPECT_EQ(c.stringColors[0], brisel::Vector4f(1, 0, 0, 1));
    // Channels are divided by 255 and alpha is filled in as 1, so RGB(0,128,255) becomes (0,
    // 128/255, 1, 1).
    EXPECT_EQ(c.stringColors[1], brisel::Vector4f(0, 128 / 255.0f, 1, 1));
    ASSERT_EQ(c.fretColors.size(), 1u);
    EXPECT_EQ(c.lineDistance, 12.0f);
    EXPECT_EQ(c.lineThicknes, 2.5f);
    EXPECT_EQ(c.notesRotation, 0.25f);
    EXPECT_EQ(c.palmDimFactor, 0.5f);
    EXPECT_EQ(c.durationGapCover, 0.2f);
    EXPECT_TRUE(c.showTrackName && c.showSectionName && c.useFretsColors && c.showLyrics &&
                c.showEndingTimeLock);
    EXPECT_EQ(c.materialsPrefix, "P");
}

// Scalars are not converted: the string "12" does not become a number, 1 does not count as true
// and 5 does not become a string. Each falls back without an exception.
TEST(MeasureConfigTest, ValuesOfTheWrongKindKeepTheirDefaults) {
    StripAssets assets(R"j({"strip": {"tabulature": {"lineDistance": "12", "showLyrics": 1,
        "materialsPrefix": 5, "stringColor": {"0": "RGB(1,2,3)"}}}})j");
    const MeasureConfig c(assets.context->config, "strip");
    EXPECT_EQ(c.lineDistance, 10.0f);
    EXPECT_FALSE(c.showLyrics);
    EXPECT_EQ(c.materialsPrefix, "");
}

// Palettes are stricter than scalars. Entry "0" is valid, so reading goes on to "1", where the
// number 7 throws instead of ending the palette as a missing key would.
TEST(MeasureConfigTest, AColourThatIsNotAStringLeavesTheConstructor) {
    StripAssets assets(R"j({"strip": {"tabulature": {"stringColor": {"0": "RGB(1,2,3)", "1": 7}}}})j");
    EXPECT_THROW(MeasureConfig(assets.context->config, "strip"), Config::InvalidTypeException);
}

// Only the palette selected by useFretsColors matters for the warning. The first case has no fret
// colours but does not use them, so it stays silent; the last has string colours but selects the
// empty fret palette, so it warns.
TEST(MeasureConfigTest, AnEmptyPaletteInUseDrawsGreyWithOneWarning) {
    struct Case {
        const char* tabulature;
        int warnings;
    } cases[] = {
        {R"j({"stringColor": {"0": "RGB(1,2,3)"}})j", 0},
        {R"j({})j", 1},
        {R"j({"useFretsColors": true})j", 1},
        {R"j({"stringColor": {"0": "RGB(1,2,3)"}, "useFretsColors": true})j", 1},
    };
    for (const Case& c : cases) {
        StripAssets assets(std::string(R"j({"strip": {"tabulature": )j") + c.tabulature + "}}");
        // The capture has to exist before the MeasureConfig is constructed, because the warning
        // comes from the constructor and not from a later colour lookup.
        testing::LogCapture log;
        const MeasureConfig config(assets.context->config, "strip");
        EXPECT_EQ(static_cast<int>(log.countWithPrefix("Strumvane W: ")), c.warnings) << c.tabulature;
    }
    // An empty palette must be handled before the index is wrapped, since a remainder by size zero
    // is undefined. With two colours, index 5 wraps to 5 % 2 = 1.
    EXPECT_EQ(MeasureConfig::paletteColor({}, 3), MeasureConfig::kFallbackColor);
    const std::vector<brisel::Vector4f> two{{1, 0, 0, 1}, {0, 1, 0, 1}};
    EXPECT_EQ(MeasureConfig::paletteColor(two, 5), two[1]);
}

}  // namespace
}  // namespace marqo
