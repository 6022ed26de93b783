// Measure views made on several workers at once (as the overview lays its strips out), built on
// the rendering thread and dropped on workers: their nodes leave the scene only when the
// rendering queue runs.

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <vector>

#include "document/model/MeasureHeader.h"
#include "document/model/Note.h"
#include "tests/views/StripFixture.h"
#include "views/MeasureView2d.h"

namespace marqo {
namespace {

TEST(MeasureView2dConcurrentTest, MadeOnWorkersBuiltOnTheRenderingThreadDroppedOnWorkers) {
    testing::StripAssets assets(R"j({"strip": {"tabulature": {"materialsPrefix": "t",
        "stringColor": {"0": "RGB(255,0,0)"}}}})j");
    const MeasureConfig config(assets.context->config, "strip");
    assets.context->scheduler.pump(1);  // the test thread is the rendering thread
    testing::StripSong song{std::vector<int64_t>(16, 2000)};
    for (size_t m = 0; m < song.track->measures.size(); ++m)
        for (int32_t q = 0; q < 4; ++q) testing::appendNote(song.event(q, 1, m), q % 6, q);
    song.share();

    // Made on the workers, all at once.
    std::mutex mutex;
    std::vector<std::shared_ptr<MeasureView2d>> views;
    std::vector<std::future<void>> made;
    for (const auto& measure : song.track->measures) {
        auto done = std::make_shared<std::promise<void>>();
        made.push_back(done->get_future());
        assets.context->scheduler.post(
            [&, measure, done] {
                auto view = std::make_shared<MeasureView2d>(assets.context, measure, config, song.zoom);
                view->rect = {static_cast<float>(measure->header->getBeginMs()) * 0.04f, 0,
                              static_cast<float>(measure->header->getEndMs()) * 0.04f, 50};
                std::lock_guard lock(mutex);
                views.push_back(std::move(view));
                done->set_value();
            },
            0);
    }
    for (auto& f : made) f.get();
    ASSERT_EQ(views.size(), 16u);

    // Built here.
    auto root = brisel::Node::createChild(nullptr, 0);
    for (const auto& view : views) view->updateVisibility(root, {0, 0, 100000, 100});
    EXPECT_EQ(root->getChildren().size(), 16u);

    // Dropped on the workers: the removals wait for the rendering queue.
    std::vector<std::future<void>> dropped;
    for (auto& view : views) {
        auto done = std::make_shared<std::promise<void>>();
        dropped.push_back(done->get_future());
        assets.context->scheduler.post(
            [moved = std::move(view), done]() mutable {
                moved.reset();
                done->set_value();
            },
            0);
    }
    views.clear();
    for (auto& f : dropped) f.get();
    EXPECT_EQ(root->getChildren().size(), 16u);
    assets.context->scheduler.pump(1);
    EXPECT_TRUE(root->getChildren().empty());
}

}  // namespace
}  // namespace marqo
