/*
 * Checks how an AppContext is built from an asset manager and a user file, and how its helpers
 * pass work between threads. The first test writes small asset folders of its own; the others
 * share a fixture whose application makes a context over the shipped assets and counts wake-ups.
 * Queue 0 belongs to the UI thread and queue 1 to the rendering thread, and work posted to a queue
 * waits until that queue is pumped. The tests therefore check the result before and after a pump.
 */
#include "app/context/AppContext.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "app/context/ApplicationBase.h"
#include "app/context/GlobalApplication.h"
#include "engine/assets/Exceptions.h"
#include "engine/scene/Material.h"
#include "engine/scene/Node.h"
#include "foundation/base/TextConversion.h"
#include "tests/support/LogCapture.h"

namespace marqo {
namespace {

namespace fs = std::filesystem;

TEST(AppContext, BuildsConfigurationAndTextsFromOneSharedAssetManager) {
    // The process id keeps test processes that run side by side out of each other's folders, and
    // the removal below clears what an earlier run with the same id may have left.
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
        // The user folder exists but holds no config.json. A missing user file is accepted, and
        // the value 5 comes from the assets alone.
        auto context = std::make_shared<AppContext>(assets, base / "user/config.json");
        EXPECT_EQ(context->assets, assets);
        EXPECT_EQ(context->config.getCachedInt(Config::IntKey::MaxDocLibrarySize), 5);
        EXPECT_EQ(context->texts.getText(L"ok"), L"OK");
        EXPECT_EQ(context->inProgress.take(), nullptr);
        EXPECT_GE(context->scheduler.workerCount(), 4u);
        ASSERT_TRUE(context->commands);
        // Without "userActivityTimeTresholdMs" the timer's threshold is one second.
        EXPECT_EQ(context->userActivity.getThresholdMs(), 1000);
        // The configuration loads before the texts.
        const std::vector<std::string> lines = capture.snapshot();
        ASSERT_GE(lines.size(), 2u);
        // Only the first and the last line are fixed, so other lines may be logged in between.
        EXPECT_EQ(lines.front(), "Strumvane I: Loading config: \"config/a.json\"");
        EXPECT_EQ(lines.back(), "Strumvane I: Loading i18n texts: \"i18n/en.json\"");
    }
    // The block above has ended, so the context and its asset manager are destroyed before their
    // folder goes.
    fs::remove_all(base);
}

// An application base over the shipped assets that counts wake-ups; it is the global one while
// it lives.
class WakeCounter final : public ApplicationBase {
  public:
    WakeCounter()
        : ApplicationBase(std::make_shared<brisel::AssetManager>(wideFromUtf8(SV_SOURCE_DIR "/assets")),
                          fs::path()) {
        setGlobalApplication(nullptr, this);
    }
    // Runs before the base part is destroyed, so the global pointer never outlives the application
    // it refers to.
    ~WakeCounter() override { setGlobalApplication(nullptr, nullptr); }
    void showFFmpegProgress(const std::shared_ptr<AudioConverter>&) override {}
    void wakeUpUiThread() override { ++wakeUps; }
    // Atomic because a worker that posts a task may raise it from its own thread.
    std::atomic<int> wakeUps{0};
};

class AppContextHelpers : public ::testing::Test {
  protected:
    // Declared first so that it also takes in what the application logs while it is built and
    // destroyed.
    testing::LogCapture capture;
    WakeCounter app;
    // Bound to the application's context, so it has to stay below the application in this class.
    AppContext& context = *app.context;
};

TEST_F(AppContextHelpers, PostToUiThreadOnTheUiThreadQueuesTheTaskAndWakesTheUiThread) {
    context.scheduler.pump(0);  // the test thread is the UI thread
    int runs = 0;
    context.postToUiThread([&] { ++runs; });
    // Even on the UI thread the task does not run inside the call; a caller cannot count on its
    // effect until the next pump.
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(app.wakeUps, 1);
    context.scheduler.pump(0);
    EXPECT_EQ(runs, 1);
}

TEST_F(AppContextHelpers, PostToUiThreadFromAWorkerWakesTheUiThreadOnce) {
    std::atomic<int> runs{0};
    std::thread worker([&] { context.postToUiThread([&] { ++runs; }); });
    worker.join();
    EXPECT_EQ(app.wakeUps, 1);
    context.scheduler.pump(0);
    EXPECT_EQ(runs, 1);
}

TEST_F(AppContextHelpers, RemoveNodeWaitsForTheRenderingThreadUnlessCalledThere) {
    auto root = brisel::Node::createRoot();
    auto first = brisel::Node::createChild(root, 0);
    auto second = brisel::Node::createChild(root, 0);
    std::weak_ptr<brisel::Node> firstAlive = first;

    // From another thread: queued on queue 1, and the task keeps the node alive.
    context.removeNode(std::move(first));
    context.removeNode(nullptr);
    // Queue 1 has not been pumped yet, so both children are still attached.
    EXPECT_EQ(root->getChildren().size(), 2u);
    std::thread rendering([&] {
        context.scheduler.pump(1);
        EXPECT_EQ(root->getChildren(), std::vector<std::shared_ptr<brisel::Node>>{second});
        // On queue 1's owner: at once.
        context.removeNode(second);
        EXPECT_TRUE(root->getChildren().empty());
    });
    rendering.join();
    // The test's own reference was moved into the call. Once the task has run and is gone, nothing
    // else may hold the node.
    EXPECT_TRUE(firstAlive.expired());
}

TEST_F(AppContextHelpers, RemoveNodeOfAnEmptyPointerPostsNothing) {
    context.removeNode(nullptr);
    int runs = 0;
    context.scheduler.postTo(
        1, [&] { ++runs; }, 1);
    // One pump runs every priority-0 task, then one more: an empty-pointer task would have run
    // first and left the marker waiting.
    context.scheduler.pump(1);
    EXPECT_EQ(runs, 1);
}

TEST_F(AppContextHelpers, GetMaterialGivesOneCachedObjectPerNameAndFailsForAnUnknownName) {
    auto material = context.getMaterial("marqo2d.background.color");
    ASSERT_TRUE(material);
    EXPECT_EQ(material->name, "marqo2d.background.color");
    // Compares the pointers: a second request returns the same object and not an equal copy.
    EXPECT_EQ(context.getMaterial("marqo2d.background.color"), material);
    EXPECT_NE(context.getMaterial("marqo3d.background.color"), material);
    EXPECT_THROW(context.getMaterial("no.such.material"), brisel::MaterialNotFound);
}

}  // namespace
}  // namespace marqo
