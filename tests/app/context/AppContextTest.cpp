#include "app/context/AppContext.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "tests/support/LogCapture.h"

namespace marqo {
namespace {

namespace fs = std::filesystem;

TEST(AppContext, BuildsConfigurationAndTextsFromOneSharedAssetManager) {
    fs::path base = fs::temp_directory_path() / ("sv_appcontext_" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::create_directories(base / "assets/config");
    fs::create_directories(base / "assets/i18n");
    fs::create_directories(base / "user");
    std::ofstream(base / "assets/config/a.json") << R"({"maxDocLibrarySize": 5})";
    std::ofstream(base / "assets/i18n/en.json") << R"({"default": "en", "strings": {"ok": {"en": "OK"}}})";
    testing::LogCapture capture;
    {
        auto assets = std::make_shared<brisel::AssetManager>((base / "assets").wstring());
        auto context = std::make_shared<AppContext>(assets, base / "user/config.json");
        EXPECT_EQ(context->assets, assets);
        EXPECT_EQ(context->config.getCachedInt(Config::IntKey::MaxDocLibrarySize), 5);
        EXPECT_EQ(context->texts.getText(L"ok"), L"OK");
        EXPECT_EQ(context->inProgress.take(), nullptr);
        EXPECT_GE(context->scheduler.workerCount(), 4u);
        // The configuration loads before the texts.
        const std::vector<std::string> lines = capture.snapshot();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines.front(), "Strumvane I: Loading config: \"config/a.json\"");
        EXPECT_EQ(lines.back(), "Strumvane I: Loading i18n texts: \"i18n/en.json\"");
    }
    fs::remove_all(base);
}

}  // namespace
}  // namespace marqo
