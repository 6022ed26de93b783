// A real song in the 3D view with the shipped assets: the first minute of the corpus's largest
// file, post-processed, played on the harness clock in 100 ms frames on its busiest track whose
// frets lie on the neck, then every other track for a few seconds, logs no GL, material or
// program error line.

#include <gtest/gtest.h>

#include <filesystem>

#include "import/tab/TabImporter.h"
#include "tests/support/Corpus.h"
#include "tests/views/CorpusSong.h"
#include "tests/views/FrameTest.h"
#include "tests/views/StripViewFixture.h"
#include "views/Marqo3dView.h"

namespace marqo {
namespace {

using namespace testing;

class Marqo3dCorpusTest : public FrameTest {
  protected:
    FrameHarness::Options options() const override { return sized(640, 360); }
    void releaseScene() override { view.reset(); }
    std::shared_ptr<Marqo3dView> view;
};

TEST_F(Marqo3dCorpusTest, AMinuteOfTheLargestSongLogsNoErrorLine) {
    SV_REQUIRE_CORPUS();
    const std::filesystem::path song = bench::largestSong();
    ASSERT_FALSE(song.empty());
    auto document = TabImporter().importFromFile(song);
    ASSERT_TRUE(document);
    bench::postProcess(document, harness->context->assets);
    const int64_t numFrets = harness->context->config.get("marqo3dView/numFrets").asInt();
    size_t notes = 0;
    const int32_t busiest = bench::busiestTrack(
        *document, [numFrets](const Track& track) { return bench::fretsOnTheNeck(track, numFrets); }, notes);
    ASSERT_GT(notes, 0u);

    StripViewControllers controllers(harness->clock);
    controllers.selectedTrack->trackIndex = busiest;
    view = controllers.make<Marqo3dView>(harness->context, document);
    harness->show(view);
    controllers.current->update(0, 100, true);
    for (int frame = 0; frame < 600; ++frame) {
        harness->clock->advance(100);
        harness->frame(*view);
    }
    // Every track, drums included, for three seconds from the minute on.
    for (int32_t track = 0; track < static_cast<int32_t>(document->tracks.size()); ++track) {
        controllers.selectedTrack->setTrack(track);
        for (int frame = 0; frame < 30; ++frame) {
            harness->clock->advance(100);
            harness->frame(*view);
        }
    }
    // The fixture fails on any error line; here they are counted too.
    EXPECT_TRUE(harness->errorLines().empty());
}

}  // namespace
}  // namespace marqo
