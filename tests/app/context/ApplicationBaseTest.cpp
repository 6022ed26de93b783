/*
 * Checks that an ApplicationBase builds its context from the asset manager and the user file
 * passed to its constructor. The same setting is written as 100 in the assets and as 80 in the
 * user file, and 80 is read back, so the user's value wins. A small subclass fills in the platform
 * hooks and counts one of them.
 */
#include "app/context/ApplicationBase.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace marqo {
namespace {

namespace fs = std::filesystem;

class TestApplication : public ApplicationBase {
  public:
    using ApplicationBase::ApplicationBase;
    void showFFmpegProgress(const std::shared_ptr<AudioConverter>&) override { ++progressShown; }
    void wakeUpUiThread() override {}
    int progressShown = 0;
};

TEST(ApplicationBase, BuildsItsContextFromTheAssetsAndTheUserFile) {
    const fs::path base = fs::temp_directory_path() / ("sv_application_" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::create_directories(base / "assets/config");
    fs::create_directories(base / "assets/i18n");
    fs::create_directories(base / "user");
    std::ofstream(base / "assets/config/a.json") << R"({"pcmPlayback": {"bufferTime": 100}})";
    std::ofstream(base / "assets/i18n/en.json") << R"({"default": "en", "strings": {}})";
    std::ofstream(base / "user/config.json") << R"({"pcmPlayback": {"bufferTime": 80}})";
    {
        auto assets = std::make_shared<brisel::AssetManager>((base / "assets").wstring());
        TestApplication app(assets, base / "user/config.json");
        ASSERT_TRUE(app.context);
        EXPECT_EQ(app.context->assets, assets);
        EXPECT_EQ(app.context->config.getCachedInt(Config::IntKey::PcmPlaybackBufferTime), 80);
        ApplicationBase& abstract = app;
        // Called through the base class, so the count proves that the override is reached. The
        // override ignores its argument, which is why a null converter will do.
        abstract.showFFmpegProgress(nullptr);
        EXPECT_EQ(app.progressShown, 1);
    }
    fs::remove_all(base);
}

}  // namespace
}  // namespace marqo
