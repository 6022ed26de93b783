/*
 * Checks the typed getters of Config that are looked up by enumeration key. The first successful
 * read converts the value and keeps it, so later setters do not show through that getter until a
 * load. Each type has its own rule for unsuitable values: floats and booleans throw, colours read
 * as zero.
 */
#include "ConfigFixture.h"

namespace marqo::testing {
namespace {

TEST_F(ConfigFixture, CachedIntsConvertOnceAndKeepTheirValueUntilTheNextLoad) {
    asset("config/a.json", R"({"pcmPlayback": {"bufferTime": 200.7}})");
    auto config = makeConfig();
    // 200.7 is truncated to 200, and this read also fills the cache, so the 50 set next is not
    // seen.
    EXPECT_EQ(config->getCachedInt(Config::IntKey::PcmPlaybackBufferTime), 200);
    config->setInt("pcmPlayback/bufferTime", 50);
    EXPECT_EQ(config->getCachedInt(Config::IntKey::PcmPlaybackBufferTime), 200);
    config->load();
    // The 50 was never saved, so the load reads 200.7 from the asset again.
    EXPECT_EQ(config->getCachedInt(Config::IntKey::PcmPlaybackBufferTime), 200);
}

TEST_F(ConfigFixture, KeysOutsideTheirEnumerationAreRejected) {
    asset("config/a.json", R"({"a": 1})");
    auto config = makeConfig();
    // A call that returns normally is recorded as a failure, and the message must match in full.
    auto expectRejected = [](auto call, const char* text) {
        try {
            call();
            ADD_FAILURE() << "no exception: " << text;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), text);
        }
    };
    // These are the nearest values outside the valid range, which runs from 0 to the count minus
    // 1.
    for (int bad : {-1, static_cast<int>(kConfigIntKeyCount)}) {
        expectRejected([&] { config->getCachedInt(static_cast<Config::IntKey>(bad)); },
                       "Invalid argument passed to Config::getCachedInt");
    }
    for (int bad : {-5, static_cast<int>(kConfigFloatKeyCount)}) {
        expectRejected([&] { config->getCachedFloat(static_cast<Config::FloatKey>(bad)); },
                       "Invalid argument passed to Config::getCachedFloat");
    }
    expectRejected([&] { config->getCachedColor(static_cast<Config::ColorKey>(kConfigColorKeyCount)); },
                   "Invalid argument passed to Config::getCachedColor");
    expectRejected([&] { config->getCachedBool(static_cast<Config::BoolKey>(kConfigBoolKeyCount)); },
                   "Invalid argument passed to Config::getCachedBool");
}

TEST_F(ConfigFixture, AMissingCachedFloatThrowsUntilTheValueExists) {
    asset("config/a.json", R"({"hud": {}})");
    auto config = makeConfig();
    EXPECT_THROW(config->getCachedFloat(Config::FloatKey::HudLyricsSize), nimbjson::InvalidType);
    // The second throw shows that a failure is not cached, so the getter can succeed once the
    // value exists. The 18 is then kept, and the later 30 is ignored.
    EXPECT_THROW(config->getCachedFloat(Config::FloatKey::HudLyricsSize), nimbjson::InvalidType);
    config->setInt("hud/lyricsSize", 18);
    EXPECT_FLOAT_EQ(config->getCachedFloat(Config::FloatKey::HudLyricsSize), 18.0f);
    config->setInt("hud/lyricsSize", 30);
    EXPECT_FLOAT_EQ(config->getCachedFloat(Config::FloatKey::HudLyricsSize), 18.0f);
}

TEST_F(ConfigFixture, CachedColoursReadZeroForAnythingButAnRgbText) {
    asset("config/a.json", R"js({"marqo3dView": {"fretColor": "RGB(0,0,255)", "fretPathColor": 7}})js");
    auto config = makeConfig();
    // Red is in the lowest byte and blue in the third, so full blue is 255 << 16, or 0xFF0000.
    EXPECT_EQ(config->getCachedColor(Config::ColorKey::Marqo3dViewFretColor), 255u << 16);
    // Here the value is a number, and on the next line the key is missing; both give zero without
    // an exception.
    EXPECT_EQ(config->getCachedColor(Config::ColorKey::Marqo3dViewFretPathColor), 0u);
    EXPECT_EQ(config->getCachedColor(Config::ColorKey::Marqo3dViewBeatBarColor), 0u);
    // The zero is cached like any other colour.
    config->setString("marqo3dView/beatBarColor", "RGB(1,1,1)");
    EXPECT_EQ(config->getCachedColor(Config::ColorKey::Marqo3dViewBeatBarColor), 0u);
}

TEST_F(ConfigFixture, StringColoursAreMembersNamedByDigits) {
    // The digits are object keys and not array positions, so 0 and 6 can be set without those
    // between them.
    asset("config/a.json", R"js({"marqo3dView": {"stringColor": {"0": "RGB(1,0,0)", "6": "RGB(0,0,6)"}}})js");
    auto config = makeConfig();
    EXPECT_EQ(config->getCachedColor(Config::ColorKey::Marqo3dViewStringColor0), 1u);
    EXPECT_EQ(config->getCachedColor(Config::ColorKey::Marqo3dViewStringColor6), 6u << 16);
}

TEST_F(ConfigFixture, CachedBoolsTakeOnlyBooleans) {
    asset("config/a.json", R"({"debug": {"overviewShowRealTime": "true", "overviewShowLockTime": true}})");
    auto config = makeConfig();
    // The text "true" is not converted; only a real JSON boolean is accepted.
    EXPECT_THROW(config->getCachedBool(Config::BoolKey::DebugOverviewShowRealTime), nimbjson::InvalidType);
    EXPECT_TRUE(config->getCachedBool(Config::BoolKey::DebugOverviewShowLockTime));
}

}  // namespace
}  // namespace marqo::testing
