// The three passes on workers at once over one shared document while renderers read what they
// write. Run under ThreadSanitizer in CI; here the readers also check that they only ever see a
// whole chord name, and every finished pass reports one change.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <thread>

#include "document/postprocess/PostprocessPasses.h"
#include "tests/document/postprocess/PostprocessFixtures.h"

namespace marqo {
namespace {

using testing::appendShape;
using testing::makeDocument;
using testing::shippedAssets;

constexpr int kTracks = 4;
constexpr int kMeasures = 48;
constexpr int kRounds = 6;

std::atomic<int64_t> readSink{0};

// Four tracks of C, G and Am strokes, a repeated G inside each measure.
std::shared_ptr<Document> makeSong() {
    auto doc = makeDocument(std::vector<int64_t>(kMeasures, 2000), 0, kTracks);
    for (const auto& track : doc->tracks) {
        for (const auto& measure : track->measures) {
            appendShape(measure, 0, "x,3,2,0,1,0");
            appendShape(measure, 65536, "3,2,0,0,0,3");
            appendShape(measure, 98304, "3,2,0,0,0,3");
            appendShape(measure, 131072, "x,0,2,2,1,0");
        }
    }
    doc->prepareForSharing();
    return doc;
}

TEST(PostprocessConcurrent, RenderersSeeWholeChordNamesWhileThePassesRun) {
    auto assets = shippedAssets();
    auto doc = makeSong();
    std::atomic<int> changes{0};
    const std::function<void()> changed = [&] { ++changes; };
    const std::set<std::string> allowed = {"", "C", "G", "Am"};

    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::vector<std::thread> renderers;
    for (int r = 0; r < 2; ++r) {
        renderers.emplace_back([&] {
            while (!done.load()) {
                int64_t sum = 0;
                for (const auto& track : doc->tracks) {
                    for (const auto& measure : track->measures) {
                        // Before the first pass the minimum is the int limit: summed in 64 bits.
                        sum += static_cast<int64_t>(measure->minFret) + measure->maxFret;
                        // As the views read: the structure without a lock, the name through
                        // its getter.
                        for (const auto& e : measure->events) {
                            if (!allowed.count(e->getChordName())) ++torn;
                            sum += e->chordNameRepeated + e->strokeRepeat;
                        }
                    }
                }
                // Kept, so the reads are not optimised away; any value is fine (the fields may be
                // anywhere in a pass, and the sum can be -1 like any other number).
                readSink.store(sum, std::memory_order_relaxed);
            }
        });
    }

    for (int round = 0; round < kRounds; ++round) {
        // As the document life cycle posts them: fret ranges, chord names, stroke repeats.
        std::vector<std::thread> workers;
        workers.emplace_back([&] { runMeasureMinMaxFretPass(doc, changed); });
        workers.emplace_back([&] {
            auto run = startChordNaming(assets);
            std::vector<std::thread> perTrack;
            for (const auto& track : doc->tracks)
                perTrack.emplace_back([&, track] { runChordNamesPass(*run, track, changed); });
            for (auto& t : perTrack) t.join();
        });
        workers.emplace_back([&] { runStrokeRepeatsPass(doc, changed); });
        for (auto& t : workers) t.join();
    }
    done = true;
    for (auto& t : renderers) t.join();

    EXPECT_EQ(torn, 0);
    EXPECT_EQ(changes, kRounds * (2 + kTracks));
    for (const auto& track : doc->tracks) {
        for (const auto& measure : track->measures) {
            EXPECT_EQ(measure->minFret, 1);
            EXPECT_EQ(measure->maxFret, 3);
            const auto& e = measure->events;
            EXPECT_EQ(e[0]->getChordName(), "C");
            EXPECT_EQ(e[1]->getChordName(), "G");
            EXPECT_FALSE(e[1]->chordNameRepeated);
            EXPECT_TRUE(e[2]->chordNameRepeated);
            EXPECT_TRUE(e[2]->strokeRepeat);
            EXPECT_EQ(e[3]->getChordName(), "Am");
            EXPECT_FALSE(e[3]->strokeRepeat);
        }
    }
}

}  // namespace
}  // namespace marqo
