// Texts drawn over the tablature views stay readable and apart, through the frame harness with
// the shipped HUD: the karaoke rows reach a contrast of 4.5:1 against the plate behind them on
// the light 2D background as on the dark 2.5D and 3D ones, sung or not; a track name wider than
// its panel is shrunk into the panel instead of running out of it; and in the 3D view the karaoke
// line keeps clear of the fretboard's fret numbers at 800 x 600 and 1920 x 1080.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "audio/DocChangeController.h"
#include "audio/SelectedTrackController.h"
#include "audio/TimeZoomController.h"
#include "document/model/Document.h"
#include "document/model/Event.h"
#include "document/model/Lyrics.h"
#include "document/model/Track.h"
#include "engine/scene/Node.h"
#include "hud/HudLyricsView.h"
#include "tests/document/model/ModelBuilders.h"
#include "tests/views/FrameTest.h"
#include "tests/views/StripViewFixture.h"
#include "tests/views/TestTablatureView.h"
#include "views/FretNumber.h"
#include "views/Marqo3dView.h"

namespace marqo {
namespace {

using testing::FrameHarness;
using testing::Rgba;

// Relative luminance and contrast ratio as the web's accessibility guidelines define them.
double luminance(const Rgba& c) {
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

double contrast(const Rgba& a, const Rgba& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Syllables of one verse ("Ma-nu-al mo-di-fied"), all sung at 0 ms (their strokes are gone).
std::shared_ptr<Lyrics> oneVerse() {
    auto verse = LyricVerse::create();
    const std::pair<const wchar_t*, int32_t> syllables[] = {
        {L"Ma", LyricBeat::kEndingHyphen}, {L"nu", LyricBeat::kEndingHyphen},
        {L"al", LyricBeat::kEndingSpace},  {L"mo", LyricBeat::kEndingHyphen},
        {L"di", LyricBeat::kEndingHyphen}, {L"fied", LyricBeat::kEndingOther}};
    for (const auto& [text, ending] : syllables)
        verse->beats.push_back(LyricBeat::create(Event::create(0, 65536), text, ending));
    auto line = LyricLine::create();
    line->verses.push_back(verse);
    auto lyrics = Lyrics::create();
    lyrics->setLine(0, line);
    return lyrics;
}

// The lyrics widget that shows in this frame; null when none or more than one does.
std::shared_ptr<HudLyricsView> shownLyrics(const Hud& hud) {
    std::shared_ptr<HudLyricsView> shown;
    for (const auto& [id, widget] : hud.layout.widgets) {
        auto lyrics = std::dynamic_pointer_cast<HudLyricsView>(widget);
        const auto node = lyrics ? lyrics->node.lock() : nullptr;
        if (!node || !node->isVisible()) continue;
        if (shown) return nullptr;
        shown = lyrics;
    }
    return shown;
}

struct Screen {
    const char* name;
    int32_t type;
};

class HudTextFrameTest : public testing::FrameTest, public ::testing::WithParamInterface<Screen> {
  protected:
    FrameHarness::Options options() const override { return sized(1280, 720); }
    void SetUp() override {
        FrameTest::SetUp();
        if (!harness || !harness->ready()) return;
        document = Document::create();
        document->tracks.push_back(Track::create(document, {}));
        document->tracks.back()->name = "Silhouette voice of the long night, doubled an octave below";
        document->lyrics = oneVerse();
        current = harness->positionController(true);
        view = testing::TestTablatureView::createScreen(harness->context, document, current, GetParam().name,
                                                        GetParam().type);
        harness->show(view);
        view->onTrackChange();
    }
    void releaseScene() override { view.reset(); }

    // Frames until the rows' slide has ended.
    void settle() {
        for (int i = 0; i < 4; ++i) {
            harness->frame(*view);
            harness->clock->advance(200);
        }
        harness->frame(*view);
    }
    Rgba materialColour(const std::string& name) const {
        Rgba c = testing::rgbaOf(view->readMaterialColor(name));
        c.a = 255;
        return c;
    }

    std::shared_ptr<Document> document;
    std::shared_ptr<PlaybackPosController> current;
    std::shared_ptr<testing::TestTablatureView> view;
};

TEST_P(HudTextFrameTest, TheKaraokeRowsReachAContrastOf45To1SungOrNot) {
    for (const int64_t position : {0, 1000}) {  // lit at 0, past the syllables' end at 1000
        SCOPED_TRACE(position);
        current->update(position, 100, false);
        settle();
        const auto lyrics = shownLyrics(view->hud);
        ASSERT_TRUE(lyrics);
        const float size = harness->context->config.getCachedFloat(Config::FloatKey::HudLyricsSize);
        // The plate reaches a quarter of the row's height left of the text.
        Rgba plate = harness->pixel(static_cast<int>(lyrics->left - size / 8),
                                    static_cast<int>(lyrics->top + size / 2));
        plate.a = 255;
        const Rgba text = materialColour(position == 0 ? "hud.lyrics.highlight" : "hud.lyrics");
        EXPECT_GE(contrast(text, plate), 4.5) << plate.r << "," << plate.g << "," << plate.b;
        // The text is drawn on the row, in its colour.
        EXPECT_GT(harness->countNear(static_cast<int>(lyrics->left), static_cast<int>(lyrics->top),
                                     static_cast<int>(lyrics->left + 12 * size),
                                     static_cast<int>(lyrics->top + size), text, 24),
                  20);
    }
}

TEST_P(HudTextFrameTest, ALongTrackNameStaysInsideItsPanel) {
    settle();
    const auto panel = view->hud.widget("trackPanel");
    ASSERT_TRUE(panel);
    const Rgba white{255, 255, 255, 255};
    const int top = static_cast<int>(panel->top), bottom = static_cast<int>(panel->bottom);
    const int left = static_cast<int>(panel->left);
    const int outside = harness->countNear(std::max(0, left - 300), top, left, bottom, white, 4);
    const int inside = harness->countNear(left, top, static_cast<int>(panel->right), bottom, white, 4);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 50);
}

INSTANTIATE_TEST_SUITE_P(Screens, HudTextFrameTest,
                         ::testing::Values(Screen{"marqo2d", ViewGL::kMarqo2d},
                                           Screen{"marqo25d", ViewGL::kMarqo25d},
                                           Screen{"marqo3d", ViewGL::kMarqo3d}),
                         [](const auto& info) { return std::string(info.param.name); });

using Size = testing::FrameSize;

class Hud3dTextFrameTest : public testing::SizedFrameTest {
  protected:
    void releaseScene() override { view.reset(); }
    std::shared_ptr<Marqo3dView> view;
};

TEST_P(Hud3dTextFrameTest, TheKaraokeLineKeepsClearOfTheFretNumbers) {
    testing::StripViewControllers controllers(harness->clock);
    auto document = testing::makeDocument({2000, 2000});
    testing::appendNote(testing::appendEvent(document->tracks[0]->measures[0], 0, 65536), 0, 3);
    document->lyrics = oneVerse();
    document->prepareForSharing();
    view = controllers.make<Marqo3dView>(harness->context, document);
    harness->show(view);
    for (int i = 0; i < 4; ++i) {
        harness->frame(*view);
        harness->clock->advance(200);
    }
    harness->frame(*view);
    const auto lyrics = shownLyrics(view->hud);
    ASSERT_TRUE(lyrics);
    const brisel::Matrix4f pv = view->projectionMatrix() * view->viewMatrix();
    int inView = 0;
    for (const auto& number : view->fretBoard.fretNumbers) {
        if (!number || !number->node) continue;
        const brisel::Vector3f p = number->node->getWorldMatrix().getTranslation();
        float clip[4] = {};
        const float v[4] = {p.x, p.y, p.z, 1};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) clip[r] += pv.m[r * 4 + c] * v[c];
        const float x = (clip[0] / clip[3] + 1) / 2 * static_cast<float>(GetParam().width);
        const float y = (1 - clip[1] / clip[3]) / 2 * static_cast<float>(GetParam().height);
        if (x < 0 || x > static_cast<float>(GetParam().width)) continue;
        ++inView;
        // A fret number is about a row high: its centre keeps a row's height from the line.
        const float row = static_cast<float>(lyrics->bottom - lyrics->top) / 2;
        EXPECT_TRUE(y < lyrics->top - row || y > lyrics->bottom + row)
            << "fret number at " << x << "," << y << "; lyrics " << lyrics->top << ".." << lyrics->bottom;
    }
    EXPECT_GT(inView, 3);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Hud3dTextFrameTest, ::testing::Values(Size{800, 600}, Size{1920, 1080}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace marqo
