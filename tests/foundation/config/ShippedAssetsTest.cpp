// The asset files the program ships: every cached key reads without an exception, and the
// texts load with a default language.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/config/Config.h"
#include "foundation/config/Texts.h"
#include "foundation/json/Parser.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace marqo {
namespace {

namespace fs = std::filesystem;

// The tests read the real files under SV_SOURCE_DIR/assets, while the user configuration is a path
// inside a temporary folder, so the user's own settings are not involved. The log capture is a
// member and so exists before a test body constructs Config or Texts, which lets errorLines()
// count what their loading logs.
class ShippedAssets : public ::testing::Test {
  protected:
    std::shared_ptr<brisel::AssetManager> assets() const {
        return std::make_shared<brisel::AssetManager>(fs::path(SV_SOURCE_DIR "/assets").wstring());
    }
    size_t errorLines() const { return capture.countWithPrefix("Strumvane E:"); }

    testing::TempDir userFolder{"sv_shipped"};
    // Initialised from userFolder, so it has to stay declared after it: members are initialised in
    // declaration order.
    fs::path userFile = userFolder / "config.json";
    testing::LogCapture capture;
};

TEST_F(ShippedAssets, EveryCachedKeyReads) {
    Config config(assets(), userFile);
    // Counted before the reads below, so a file that fails to load is reported as such.
    EXPECT_EQ(errorLines(), 0u);
    // Casting a running index reaches the whole enum as long as its values run from 0 to the count
    // without gaps; the other three loops rely on the same.
    for (size_t i = 0; i < kConfigIntKeyCount; ++i) {
        EXPECT_NO_THROW(config.getCachedInt(static_cast<Config::IntKey>(i)))
            << configKeyPath(static_cast<Config::IntKey>(i));
    }
    for (size_t i = 0; i < kConfigFloatKeyCount; ++i) {
        EXPECT_NO_THROW(config.getCachedFloat(static_cast<Config::FloatKey>(i)))
            << configKeyPath(static_cast<Config::FloatKey>(i));
    }
    for (size_t i = 0; i < kConfigColorKeyCount; ++i) {
        // Colours never throw; a shipped colour is also never the black of a missing value.
        EXPECT_NE(config.getCachedColor(static_cast<Config::ColorKey>(i)), 0u)
            << configKeyPath(static_cast<Config::ColorKey>(i));
    }
    for (size_t i = 0; i < kConfigBoolKeyCount; ++i) {
        EXPECT_NO_THROW(config.getCachedBool(static_cast<Config::BoolKey>(i)))
            << configKeyPath(static_cast<Config::BoolKey>(i));
    }
}

TEST_F(ShippedAssets, PlainKeysReadByTheFoundationAndAudioHaveSensibleValues) {
    Config config(assets(), userFile);
    int minSpeed = config.getCachedInt(Config::IntKey::PcmPlaybackTimeScaleMin);
    int maxSpeed = config.getCachedInt(Config::IntKey::PcmPlaybackTimeScaleMax);
    // Together these three checks require 1 <= min <= 100 <= max, so 100 itself is always an
    // allowed speed.
    EXPECT_GT(minSpeed, 0);
    EXPECT_LE(minSpeed, 100);
    EXPECT_GE(maxSpeed, 100);
    EXPECT_GT(config.getCachedInt(Config::IntKey::PcmPlaybackBufferTime), 0);
    EXPECT_GT(config.getCachedInt(Config::IntKey::PcmPlaybackTimeScaleFrameTime), 0);
    EXPECT_GT(config.getCachedInt(Config::IntKey::MaxDocLibrarySize), 0);
    std::string args = config.getDefaultText("ffmpeg/args");
    // The placeholders are searched for as literal text: the arguments have to come back as an
    // unfilled template.
    EXPECT_NE(args.find("${input}"), std::string::npos);
    EXPECT_NE(args.find("${output}"), std::string::npos);
    EXPECT_FALSE(config.getText("ffmpeg/path", "").empty());
}

TEST_F(ShippedAssets, TextsLoadWithEnglishAsTheDefault) {
    Texts texts(assets());
    EXPECT_EQ(errorLines(), 0u);
    EXPECT_EQ(texts.getLanguage(), "en");
    EXPECT_EQ(texts.getText(L"playback_speed_percent", {L"90"}), L"Speed 90%");
    EXPECT_EQ(texts.getText(L"d_update_found_message", {L"5.1", L"5.0 Linux x64"}),
              L"Version 5.1 is available. You are running version 5.0 Linux x64.");
}

// Dialogs translate their "title" and the "text" of their controls as text keys: each shipped
// description's keys are English texts, so no dialog shows a bare key.
TEST_F(ShippedAssets, DialogTitlesAndTextsAreKeysOfTheTexts) {
    Texts texts(assets());
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fs::path(SV_SOURCE_DIR "/assets/ui")))
        files.push_back(entry.path());
    // The fixed count keeps the loop from passing on an empty folder; adding or removing a file in
    // assets/ui means changing it here.
    ASSERT_EQ(files.size(), 6u);
    for (const fs::path& file : files) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        const std::string source = text.str();
        // A description without "title" or "ctrls" also fails the test, because at() throws for a
        // missing member.
        nimbjson::json description = nimbjson::Parser(source).parse();
        std::vector<std::wstring> keys{description.at("title").asWString()};
        for (const nimbjson::json& control : description.at("ctrls").asArray()) {
            if (control.has("text")) keys.push_back(control.at("text").asWString());
        }
        for (const std::wstring& key : keys) {
            // A text missing in English comes back as its key, so an English text identical to its
            // key would fail here too.
            EXPECT_NE(texts.getText(key), key)
                << file.filename() << ": " << std::string(key.begin(), key.end());
        }
    }
    // An unknown key also logs a warning, whereas a key that merely lacks the language does not;
    // the comparison above catches both.
    EXPECT_EQ(capture.countWithPrefix("Strumvane W:"), 0u);
}

}  // namespace
}  // namespace marqo
