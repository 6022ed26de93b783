// Texts of the 2D and 2.5D strips stay apart and in view, through the frame harness with the
// shipped assets: the lyric syllables of a fast passage (a long word on every quarter) do not run
// into each other at the views' own zoom, and the track name left of the first measure lies
// inside the view when the song starts, at the window sizes people use (the 2.5D strip's lower
// strings reach the view's edge on views of 16:9 and narrower: there the name is left out rather
// than cut).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "document/model/Event.h"
#include "document/model/Lyrics.h"
#include "document/model/Measure.h"
#include "document/model/Track.h"
#include "engine/scene/Font.h"
#include "engine/scene/Material.h"
#include "engine/scene/Node.h"
#include "tests/views/FrameTest.h"
#include "tests/views/StripViewFixture.h"

namespace marqo {
namespace {

using testing::FrameHarness;

const wchar_t* const kWords[] = {L"Manual", L"Modified", L"ensure", L"beat"};

using Size = testing::FrameSize;

class StripTextFrameTest : public testing::SizedFrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        if (!harness || !harness->ready()) return;
        controllers = std::make_unique<testing::StripViewControllers>(harness->clock);
        document = testing::stripViewSong();
        document->tracks[0]->name = "Acoustic Guitar";
        size_t i = 0;
        for (const auto& measure : document->tracks[0]->measures)
            for (const auto& event : measure->events)
                event->setLyricBeat(0, LyricBeat::create(event, kWords[i++ % 4], LyricBeat::kEndingSpace));
    }
    void releaseScene() override { view.reset(); }

    template <typename View>
    void open() {
        view = controllers->make<View>(harness->context, document);
        harness->show(view);
        harness->frame(*view);
        harness->frame(*view);
    }

    // The nodes a text was made on (the text's container below them carries the material),
    // sorted by their world x.
    std::vector<std::shared_ptr<brisel::Node>> textsOf(const std::string& material) const {
        auto texts = testing::findNodes(view->trackView->rootNode, [&](const brisel::Node& n) {
            if (n.getMaterial()) return false;
            for (const auto& child : n.getChildren())
                if (child->getMaterial() && child->getMaterial()->name == material) return true;
            return false;
        });
        std::sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) {
            return a->getWorldMatrix().m[3] < b->getWorldMatrix().m[3];
        });
        return texts;
    }

    // Where a world point lands in the frame, in pixels from the left.
    float screenX(float x, float y, float z) const {
        const brisel::Matrix4f m = view->projectionView();
        const float cx = m.m[0] * x + m.m[1] * y + m.m[2] * z + m.m[3];
        const float cw = m.m[12] * x + m.m[13] * y + m.m[14] * z + m.m[15];
        return (cx / cw + 1) / 2 * static_cast<float>(GetParam().width);
    }

    void expectSyllablesApart() {
        const MeasureConfig& config = view->trackView->config;
        const auto syllables = textsOf(config.materialsPrefix + ".lyric.font");
        ASSERT_GE(syllables.size(), 8u);
        brisel::Font font(harness->context->getMaterial(config.materialsPrefix + ".lyric.font"));
        for (size_t i = 0; i + 1 < syllables.size(); ++i) {
            const brisel::Matrix4f& m = syllables[i]->getWorldMatrix();
            const float width =
                font.measureLines(kWords[i % 4], 0.7f * config.lineDistance).maxWidth * m.m[0];
            const float next = syllables[i + 1]->getWorldMatrix().m[3];
            EXPECT_LE(m.m[3] + width, next + 0.01f)
                << "syllable " << i << " at " << m.m[3] << " drawn at " << m.m[0];
        }
    }

    void expectTrackNameInView(bool mustShow) {
        const MeasureConfig& config = view->trackView->config;
        const auto names = textsOf(config.materialsPrefix + ".track.name.font");
        ASSERT_LE(names.size(), 1u);
        // Where the view is too narrow for a readable name it is left out.
        if (mustShow) {
            ASSERT_EQ(names.size(), 1u);
        }
        if (names.empty()) return;
        const brisel::Matrix4f& m = names[0]->getWorldMatrix();
        const float k = m.m[0];
        const float d = config.lineDistance;
        const float width =
            brisel::Font(harness->context->getMaterial(config.materialsPrefix + ".track.name.font"))
                .measureLines(L"Acoustic Guitar", 2 * d)
                .maxWidth;
        const float left = m.m[3] - k * width;
        for (const float dy : {-k * d, k * d})
            EXPECT_GE(screenX(left, m.m[7] + dy, m.m[11]), 0) << "name scaled by " << k;
    }

    std::unique_ptr<testing::StripViewControllers> controllers;
    std::shared_ptr<Document> document;
    std::shared_ptr<StripView> view;
};

TEST_P(StripTextFrameTest, The25dSyllablesKeepApart) {
    open<Marqo25dView>();
    expectSyllablesApart();
}

TEST_P(StripTextFrameTest, TheFlatSyllablesKeepApart) {
    open<Marqo2dView>();
    expectSyllablesApart();
}

TEST_P(StripTextFrameTest, The25dTrackNameIsInViewAtTheStart) {
    open<Marqo25dView>();
    expectTrackNameInView(false);
}

TEST_P(StripTextFrameTest, TheFlatTrackNameIsInViewAtTheStart) {
    open<Marqo2dView>();
    expectTrackNameInView(true);
}

INSTANTIATE_TEST_SUITE_P(Windows, StripTextFrameTest,
                         ::testing::Values(Size{1366, 700}, Size{1280, 720}, Size{1920, 1020},
                                           Size{1920, 1080}, Size{800, 600}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace marqo
