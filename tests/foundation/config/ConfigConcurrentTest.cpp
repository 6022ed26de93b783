#include <atomic>
#include <thread>

#include "ConfigFixture.h"

namespace marqo::testing {
namespace {

// Readers on the rendering thread and audio workers, writers on import tasks, a save task and a
// reload on the UI thread, all at once.
TEST_F(ConfigFixture, ReadersWritersSavesAndReloadsRunConcurrently) {
    asset("config/a.json", R"js({"@": {"c": "RGB(1,2,3)"}, "pcmPlayback": {"bufferTime": 100},
                              "maxDocLibrarySize": 4, "view": {"color": "@c"}})js");
    auto config = makeConfig();
    std::atomic<int> changes{0};
    config->onChange = [&] { ++changes; };
    const std::string uuids[] = {"0f8fad5b-d9cb-469f-a165-70867728950e",
                                 "7c9e6679-7425-40de-944b-e07fc1f90ae7"};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        while (!stop) {
            EXPECT_EQ(config->getCachedInt(Config::IntKey::PcmPlaybackBufferTime), 100);
            EXPECT_EQ(config->getColor("view/color"), 1u | 2u << 8 | 3u << 16);
        }
    });
    for (int w = 0; w < 2; ++w) {
        threads.emplace_back([&, w] {
            for (int i = 0; i < 200; ++i) {
                config->setDocumentInt(uuids[w], "selected-track", i);
                config->addRecentDocument(uuids[w], "/music/" + std::to_string(i) + ".svd");
            }
        });
    }
    threads.emplace_back([&] {
        for (int i = 0; i < 20; ++i) config->saveUserData();
    });
    threads.emplace_back([&] {
        for (int i = 0; i < 5; ++i) config->load();
    });
    for (size_t i = 1; i < threads.size(); ++i) threads[i].join();
    stop = true;
    threads[0].join();
    config->saveUserData();
    EXPECT_FALSE(config->isDirty());
    EXPECT_GE(changes.load(), 1);
    EXPECT_FALSE(fs::exists(userFolder / "config.json_next"));
    // The file on disk is whole and reads back.
    auto reread = makeConfig();
    EXPECT_EQ(linesStartingWith("Strumvane E:").size(), 0u);
    // A reload drops what was not yet saved, so either document may be missing.
    EXPECT_LE(reread->getRecentDocuments().size(), 2u);
}

// The file is written without the store's lock, so a change can land while a save writes; the
// store must then stay dirty (and ask for another save), never claim a file it did not write.
TEST_F(ConfigFixture, ConcurrentChangeDuringASaveIsNeverMarkedSaved) {
    asset("config/a.json", R"js({"maxDocLibrarySize": 4})js");
    auto config = makeConfig();
    for (int i = 1; i <= 40; ++i) {
        std::thread saver([&] { config->saveUserData(); });
        std::thread writer([&, i] { config->setInt("counter", i); });
        saver.join();
        writer.join();
        if (!config->isDirty()) {
            EXPECT_EQ(makeConfig()->getInt("counter", 0), i)
                << "a change was marked saved but is not in the file";
        }
        config->saveUserData();
        ASSERT_FALSE(config->isDirty());
        EXPECT_EQ(makeConfig()->getInt("counter", 0), i);
    }
}

}  // namespace
}  // namespace marqo::testing
