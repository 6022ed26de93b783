// The overview's strips with their measures merged into a few meshes draw the same picture as
// with every measure element as its own node, in far fewer draws, and so do their idle handles
// drawn as one mesh a strip: the fixture song at 1280 x 720 and the corpus song of the overview
// benchmark at 1920 x 1080 (skipped without the corpus, a failure under CI=true), each at the
// default and the minimum zoom, with a backing track behind the staff. A note bar that playback highlights is
// shown over its merged copy while the highlight runs, and hidden again after. With SV_FRAMES_DIR set, both
// pictures of each case are written there.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Animation.h"
#include "engine/core/Cache.h"
#include "hud/Overview.h"
#include "import/tab/TabImporter.h"
#include "tests/hud/OverviewFixture.h"
#include "tests/hud/OverviewPictures.h"
#include "tests/support/Corpus.h"
#include "tests/support/CorpusSongs.h"
#include "tests/support/GpFixtures.h"
#include "tests/views/FrameTest.h"
#include "views/EventView2d.h"
#include "views/MeasureView2d.h"
#include "views/NoteView2d.h"

namespace marqo {
namespace {

using testing::FrameHarness;

class OverviewMergedFrameTest : public testing::FrameTest {
  protected:
    FrameHarness::Options options() const override { return sized(width, height); }
    void releaseScene() override { view.reset(); }

    void show(const std::filesystem::path& song) {
        document = TabImporter().importFromFile(song);
        ASSERT_TRUE(document);
        document->setPcmTrack(testing::squareTrack(2, 8000, 240, 300, {12000, 7000}));
        controllers = std::make_unique<testing::OverviewControllers>(harness->clock);
        controllers->current->update(4000, 100, false);
        view = controllers->make(harness->context, document);
        harness->show(view);
        harness->frame(*view);
    }

    // Both pictures at the zoom; the merged one draws the same within edges, in fewer draws.
    void expectSamePicture(const char* zoomName, double pps, int64_t maxMergedDraws) {
        SCOPED_TRACE(zoomName);
        view->timeZoom->value = pps;
        const auto perNode = testing::drawOverview(*harness, *view, false);
        const auto merged = testing::drawOverview(*harness, *view, true);
        if (const char* dir = std::getenv("SV_FRAMES_DIR")) {
            const std::string stem = std::string(dir) + "/overview-" + std::to_string(width) + "-" + zoomName;
            EXPECT_TRUE(harness->savePng(stem + "-merged.png"));
            testing::drawOverview(*harness, *view, false);
            EXPECT_TRUE(harness->savePng(stem + "-per-node.png"));
        }
        const auto d = testing::comparePictures(perNode.rgba, merged.rgba, width, height);
        EXPECT_EQ(d.offEdge, 0) << d.differing << " pixels differ";
        EXPECT_LT(d.differing, width * height / 100);
        EXPECT_LE(merged.draws, maxMergedDraws) << "per node: " << perNode.draws;
        EXPECT_LT(merged.draws, perNode.draws);
    }

    // The picture with each strip's idle handles drawn as one mesh (or a picture of it) is the
    // one they draw each on its own, within edges: where a handle overlaps something as deep as
    // it is, the batcher leaves their order open. Returns the batches laid as pictures.
    size_t expectSameHandles(const char* zoomName, double pps, bool everyBatchAPicture = false) {
        SCOPED_TRACE(zoomName);
        view->timeZoom->value = pps;
        for (const auto& strip : view->strips)
            strip->handleBatch.picturePixelsPerTriangle = everyBatchAPicture ? 1e12 : 64;
        const auto apart = testing::drawOverviewHandles(*harness, *view, false);
        const auto batched = testing::drawOverviewHandles(*harness, *view, true);
        size_t inBatch = 0, pictures = 0;
        for (const auto& strip : view->strips) {
            inBatch += strip->handleBatch.handleCount();
            pictures += strip->handleBatch.getPicture() ? 1 : 0;
        }
        if (const char* dir = std::getenv("SV_FRAMES_DIR")) {
            const std::string stem = std::string(dir) + "/handles-" + std::to_string(width) + "-" + zoomName;
            EXPECT_TRUE(harness->savePng(stem + "-batched.png"));
            testing::drawOverviewHandles(*harness, *view, false);
            EXPECT_TRUE(harness->savePng(stem + "-apart.png"));
        }
        const auto d = testing::comparePictures(apart.rgba, batched.rgba, width, height);
        EXPECT_EQ(d.offEdge, 0) << d.differing << " pixels differ";
        EXPECT_LT(d.differing, width * height / 1000);
        EXPECT_GT(inBatch, 0u);
        // Every batched handle is a draw fewer, and each strip in view draws its batch once.
        EXPECT_LT(batched.draws, apart.draws);
        EXPECT_LE(batched.draws,
                  apart.draws - static_cast<int64_t>(inBatch) + static_cast<int64_t>(view->strips.size()));
        return pictures;
    }

    int width = 1280;
    int height = 720;
    std::shared_ptr<Document> document;
    std::unique_ptr<testing::OverviewControllers> controllers;
    std::shared_ptr<Overview> view;
};

TEST_F(OverviewMergedFrameTest, TheFixtureSongDrawsTheSamePictureInFewerDraws) {
    show(testing::gpFixture("song.gp5"));
    expectSamePicture("default", view->timeZoom->value, 150);
    expectSamePicture("minimum", view->timeZoom->minValue, 150);
}

TEST_F(OverviewMergedFrameTest, TheFixtureSongsIdleHandlesDrawAsOneMeshPerStripWithTheSamePicture) {
    show(testing::gpFixture("song.gp5"));
    const double zoom = view->timeZoom->value;
    expectSameHandles("default", zoom);
    expectSameHandles("minimum", view->timeZoom->minValue);
    EXPECT_GT(expectSameHandles("default, pictures", zoom, true), 0u);
    EXPECT_GT(expectSameHandles("minimum, pictures", view->timeZoom->minValue, true), 0u);
}

class OverviewMergedCorpusFrameTest : public OverviewMergedFrameTest {
  protected:
    void SetUp() override {
        width = 1920;
        height = 1080;
        OverviewMergedFrameTest::SetUp();
    }
};

TEST_F(OverviewMergedCorpusFrameTest, TheBusiestCorpusSongDrawsTheSamePictureInFewerDraws) {
    SV_REQUIRE_CORPUS();
    const auto song = testing::busiestCorpusSong();
    ASSERT_FALSE(song.empty()) << "no reference summary in the corpus folder";
    show(song);
    expectSamePicture("default", view->timeZoom->value, 400);
    expectSamePicture("minimum", view->timeZoom->minValue, 2000);
}

TEST_F(OverviewMergedCorpusFrameTest,
       TheBusiestCorpusSongsIdleHandlesDrawAsOneMeshPerStripWithTheSamePicture) {
    SV_REQUIRE_CORPUS();
    const auto song = testing::busiestCorpusSong();
    ASSERT_FALSE(song.empty()) << "no reference summary in the corpus folder";
    show(song);
    // At the smallest zoom the handles of neighbouring measures overlap: their batches are laid
    // as pictures.
    expectSameHandles("default", view->timeZoom->value);
    EXPECT_GT(expectSameHandles("minimum", view->timeZoom->minValue), 0u);
}

// A strip scrolled out of the view keeps no picture; back in view it draws one again.
TEST_F(OverviewMergedCorpusFrameTest, AStripOutOfViewKeepsNoPicture) {
    SV_REQUIRE_CORPUS();
    const auto song = testing::busiestCorpusSong();
    ASSERT_FALSE(song.empty()) << "no reference summary in the corpus folder";
    show(song);
    for (const auto& strip : view->strips) strip->merged.picturePixelsPerTriangle = 1e12;
    view->invalidate();
    harness->frame(*view);
    const auto& first = view->strips.front()->merged;
    EXPECT_GT(first.pictureCount(), 0u);
    view->verticalScrollbar->position = view->verticalScrollbar->maximum.get();
    harness->frame(*view);
    EXPECT_EQ(first.pictureCount(), 0u);
    view->verticalScrollbar->position = 0.0;
    harness->frame(*view);
    EXPECT_GT(first.pictureCount(), 0u);
}

TEST_F(OverviewMergedFrameTest, AHighlightedBarShowsOverItsMergedCopyOnlyWhileTheHighlightRuns) {
    show(testing::gpFixture("song.gp5"));
    harness->frame(*view);
    std::shared_ptr<NoteView2d> note;
    for (const auto& strip : view->strips)
        for (const auto& measure : strip->measureViews)
            for (const auto& event : measure->eventViews)
                for (const auto& n : event->noteViews)
                    if (!note && n->showOnlyWhileHighlighted) note = n;
    ASSERT_TRUE(note) << "no merged note bar in view";
    const auto bar = note->highlightNode.lock();
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->isVisible());
    note->onPlayAction(view->animator, view->strips[0]->config);
    note->onPlayAction(view->animator, view->strips[0]->config);
    EXPECT_TRUE(bar->isVisible());
    view->animator->update(NoteView2d::kHighlightMs / 2);
    EXPECT_TRUE(bar->isVisible());
    for (int i = 0; i < 4 && bar->isVisible(); ++i) view->animator->update(NoteView2d::kHighlightMs);
    EXPECT_FALSE(bar->isVisible());
}

// A chunk's picture is drawn once and then laid on whole pixels as the timeline moves; scrolled by
// fractions of a pixel since it was drawn, it still matches the merged meshes drawn at the new
// place, within edges (an edge stands at most a pixel from where the meshes put it).
TEST_F(OverviewMergedFrameTest, APictureMovedWithTheTimelineMatchesItsMeshesWithinEdges) {
    show(testing::gpFixture("song.gp5"));
    const auto setPictures = [&](bool on) {
        for (const auto& strip : view->strips) {
            strip->measurePictures = on;
            strip->merged.picturePixelsPerTriangle = 1e12;
        }
        view->invalidate();
        harness->frame(*view);
        harness->frame(*view);
    };
    const auto readWithoutHandles = [&] {
        testing::hideHandles(*view);
        harness->frame(*view);
        return harness->readFrame();
    };
    const struct {
        const char* zoom;
        double pps;
    } zooms[] = {{"default", view->timeZoom->value}, {"minimum", view->timeZoom->minValue}};
    for (const auto& z : zooms) {
        SCOPED_TRACE(z.zoom);
        view->timeZoom->value = z.pps;
        view->horizontalScrollbar->position = 10.0;
        setPictures(true);
        size_t pictures = 0;
        for (const auto& strip : view->strips) pictures += strip->merged.pictureCount();
        EXPECT_GT(pictures, 0u);
        // The measure nodes (shown bars, handles) move with the pictures: by the same whole pixels.
        const auto& measures = view->strips[0]->measureViews;
        std::vector<float> before, movedBy;
        for (const auto& m : measures) before.push_back(m->node ? m->node->getWorldMatrix().m[3] : 0.0f);
        const float firstLeft = measures[0]->rect.left;
        // 1,737 ms further: a whole number of pixels and a fraction at either zoom.
        view->horizontalScrollbar->position = 27.37;
        harness->frame(*view);
        const float scrolled = measures[0]->rect.left - firstLeft;
        for (size_t i = 0; i < measures.size(); ++i)
            if (measures[i]->node && measures[i]->node->isVisible())
                movedBy.push_back(measures[i]->node->getWorldMatrix().m[3] - before[i]);
        ASSERT_FALSE(movedBy.empty());
        for (const float d : movedBy) {
            EXPECT_EQ(d, std::round(d));
            EXPECT_EQ(d, movedBy.front());
            EXPECT_NEAR(d, scrolled, 0.5f);
        }
        const auto laid = readWithoutHandles();
        setPictures(false);
        const auto meshes = readWithoutHandles();
        const auto d = testing::comparePictures(meshes, laid, width, height);
        EXPECT_EQ(d.offEdge, 0) << d.differing << " pixels differ";
        EXPECT_LT(d.differing, width * height / 100);
    }
}

// While the timeline scrolls the end-lock handles move together with their measures, so each
// strip's batch keeps the mesh it made (and its picture) and only moves them; the track offset's
// handle, which stands on whole pixels, must not make it build the mesh again every frame.
TEST_F(OverviewMergedFrameTest, AScrollKeepsTheHandleBatchesMeshes) {
    show(testing::gpFixture("song.gp5"));
    // Every batch laid as a picture (from the next zoom on), which must follow the scroll too.
    for (const auto& strip : view->strips) strip->handleBatch.picturePixelsPerTriangle = 1e12;
    for (const double pps : {view->timeZoom->minValue, view->timeZoom->value}) {
        SCOPED_TRACE(pps);
        view->timeZoom->value = pps;
        view->horizontalScrollbar->position = 10.0;
        harness->frame(*view);
        harness->frame(*view);
        int kept = 0, followed = 0;
        std::map<size_t, float> pictureOffsets;
        for (int step = 1; step <= 5; ++step) {
            std::vector<std::pair<size_t, std::shared_ptr<brisel::Mesh>>> before;
            for (const auto& strip : view->strips) {
                const auto& node = strip->handleBatch.getNode();
                before.emplace_back(strip->handleBatch.handleCount(), node ? node->getMesh() : nullptr);
            }
            // 237 ms further: a fraction of a pixel more each time, at either zoom.
            view->horizontalScrollbar->position = 10.0 + 2.37 * step;
            harness->frame(*view);
            for (size_t i = 0; i < view->strips.size(); ++i) {
                const auto& batch = view->strips[i]->handleBatch;
                if (before[i].first == 0 || batch.handleCount() != before[i].first) continue;
                EXPECT_EQ(batch.getNode()->getMesh(), before[i].second) << "strip " << i << ", step " << step;
                ++kept;
                // A picture of the batch follows its handles on whole pixels: each time within half
                // a pixel of where they moved it, so no more than a pixel from its first place
                // against them.
                if (const auto& picture = batch.getPicture()) {
                    const float x = picture->getWorldMatrix().m[3];
                    EXPECT_NEAR(x, std::round(x), 1e-3f) << "strip " << i << ", step " << step;
                    const float offset = x - batch.getNode()->getWorldMatrix().m[3];
                    const auto [first, added] = pictureOffsets.emplace(i, offset);
                    EXPECT_LE(std::abs(offset - first->second), 1.0f) << "strip " << i << ", step " << step;
                    ++followed;
                }
            }
        }
        EXPECT_GT(kept, 0);
        EXPECT_GT(followed, 0);
    }
}

// What showing the overview again does (the command relays it out and invalidates it): the strips,
// their chunks and the waveform build again, and what they build replaces what the last visit
// built; nothing piles up in the engine's cache or in the scene.
TEST_F(OverviewMergedFrameTest, ARevisitReplacesWhatTheLastVisitBuiltInsteadOfPilingUp) {
    show(testing::gpFixture("song.gp5"));
    const auto revisit = [&] {
        view->relayoutTo(harness->fullRect());
        view->invalidate();
        harness->frame(*view);
        harness->frame(*view);
    };
    const auto nodes = [&] {
        return testing::findNodes(view->root, [](const brisel::Node&) { return true; }).size();
    };
    revisit();
    const brisel::Cache::Counts first = brisel::Cache::instance()->counts();
    const size_t firstNodes = nodes();
    const size_t firstShapes = view->textureCache.size();
    for (int i = 0; i < 5; ++i) revisit();
    const brisel::Cache::Counts last = brisel::Cache::instance()->counts();
    EXPECT_LE(last.atlases, first.atlases);
    EXPECT_LE(last.meshes, first.meshes);
    EXPECT_EQ(nodes(), firstNodes);
    EXPECT_EQ(view->textureCache.size(), firstShapes);
}

}  // namespace
}  // namespace marqo
