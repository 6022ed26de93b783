// The HUD the program ships ("marqoHud/widgets" over the shipped materials and atlas): at two
// window sizes every widget lies on screen and draws without an error line, the captions are
// there, every command line names a command of the program, and the controls hide while a song
// plays without recent activity.

#include <gtest/gtest.h>

#include "document/model/Document.h"
#include "document/model/Event.h"
#include "document/model/Lyrics.h"
#include "document/model/Track.h"
#include "engine/scene/Material.h"
#include "engine/scene/Node.h"
#include "hud/HudButton.h"
#include "hud/HudGuide.h"
#include "hud/HudLyricsView.h"
#include "hud/HudPlaybackSpeed.h"
#include "hud/HudTrackName.h"
#include "tests/support/CommandNames.h"
#include "tests/views/FrameTest.h"
#include "tests/views/TestTablatureView.h"

namespace marqo {
namespace {

using testing::FrameHarness;

using WindowSize = testing::FrameSize;

class ShippedHudTest : public testing::SizedFrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        if (!harness || !harness->ready()) return;
        document = Document::create();
        document->tracks.push_back(Track::create(document, {}));
        document->tracks.back()->name = "Lead Guitar";
        view = testing::TestTablatureView::create(harness->context, document, 100, "marqo2d");
        harness->show(view);
        view->onTrackChange();
        // One verse of one syllable, sung at 0 ms (its stroke is gone), so the lyrics show.
        auto verse = LyricVerse::create();
        verse->beats.push_back(LyricBeat::create(Event::create(0, 65536), L"Sing", LyricBeat::kEndingOther));
        auto line = LyricLine::create();
        line->verses.push_back(verse);
        auto lyrics = Lyrics::create();
        lyrics->setLine(0, line);
        view->hud.setLyrics(lyrics);
    }
    void releaseScene() override { view.reset(); }

    std::vector<std::shared_ptr<HudWidget>> widgets() const {
        std::vector<std::shared_ptr<HudWidget>> out;
        for (const auto& [id, widget] : view->hud.layout.widgets)
            out.push_back(std::static_pointer_cast<HudWidget>(widget));
        return out;
    }
    // The frame's conditions on the 2D screen, not playing.
    static HudContext screen2d() {
        HudContext c;
        c.fullScreen = false;
        c.playing = false;
        c.userActive = true;
        c.view = ViewGL::kMarqo2d;
        c.runUpModeEnabled = false;
        c.repeatModeEnabled = false;
        return c;
    }
    // Pixels of the widget's rectangle that differ from the background.
    int drawnPixels(const HudWidget& w) {
        const auto& bg = view->backgroundColour;
        const testing::Rgba background{static_cast<int>(bg.x * 255 + 0.5f),
                                       static_cast<int>(bg.y * 255 + 0.5f),
                                       static_cast<int>(bg.z * 255 + 0.5f), 255};
        const int x0 = static_cast<int>(w.left), y0 = static_cast<int>(w.top);
        const int x1 = static_cast<int>(w.right), y1 = static_cast<int>(w.bottom);
        return (x1 - x0) * (y1 - y0) - harness->countNear(x0, y0, x1, y1, background, 8);
    }

    std::shared_ptr<Document> document;
    std::shared_ptr<testing::TestTablatureView> view;
};

TEST_P(ShippedHudTest, EveryWidgetIsOnScreenAndDrawn) {
    harness->frame(*view);
    const float width = static_cast<float>(GetParam().width);
    const float height = static_cast<float>(GetParam().height);
    int buttons = 0;
    for (const auto& w : widgets()) {
        EXPECT_TRUE(w->computed) << w->id;
        EXPECT_GE(w->left, 0) << w->id;
        EXPECT_GE(w->top, 0) << w->id;
        EXPECT_LE(w->right, width) << w->id;
        EXPECT_LE(w->bottom, height) << w->id;
        if (dynamic_cast<HudGuide*>(w.get())) continue;
        // The 3D view's karaoke line does not show on this 2D screen.
        if (dynamic_cast<HudLyricsView*>(w.get()) && !isVisible(w->visibility, screen2d())) continue;
        auto node = w->node.lock();
        ASSERT_TRUE(node) << w->id;
        EXPECT_TRUE(node->isVisible()) << w->id;
        EXPECT_GT(drawnPixels(*w), 0) << w->id;
        if (dynamic_cast<HudButton*>(w.get())) ++buttons;
    }
    EXPECT_EQ(buttons, 12);
    // No two buttons overlap.
    const auto all = widgets();
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j) {
            const auto& a = *all[i];
            const auto& b = *all[j];
            if (!dynamic_cast<const HudButton*>(&a) || !dynamic_cast<const HudButton*>(&b)) continue;
            // Panels carry texts drawn over them; buttons never overlap.
            const bool apart =
                a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
            EXPECT_TRUE(apart) << a.id << " and " << b.id;
        }
}

TEST_P(ShippedHudTest, CaptionsAndTextsArePresent) {
    harness->frame(*view);
    for (const auto& w : widgets()) {
        if (auto* button = dynamic_cast<HudButton*>(w.get()); button && !button->text.empty()) {
            EXPECT_FALSE(button->material.empty()) << w->id;
            EXPECT_FALSE(button->text.starts_with(L"hud_")) << w->id;  // the key has an English text
            // The caption node under the background: glyph nodes below it.
            const auto glyphs = testing::findNodes(button->backgroundNode.lock(), [](const brisel::Node& n) {
                return n.getMaterial() && n.getMaterial()->name == "hud.button.font";
            });
            EXPECT_FALSE(glyphs.empty()) << w->id;
        }
    }
    auto speed = std::static_pointer_cast<HudPlaybackSpeed>(view->hud.widget("speedText"));
    EXPECT_EQ(speed->shownSpeed, 100);
    EXPECT_EQ(harness->context->texts.getText(L"playback_speed_percent", {L"100"}), L"Speed 100%");
    auto track = std::static_pointer_cast<HudTrackName>(view->hud.widget("trackText"));
    EXPECT_EQ(track->shownTrack.lock(), document->tracks[0]);
}

TEST_P(ShippedHudTest, EveryCommandLineNamesACommand) {
    for (const auto& w : widgets()) {
        auto* button = dynamic_cast<HudButton*>(w.get());
        if (!button) continue;
        if (button->cmd.empty()) continue;  // a panel under a text
        EXPECT_TRUE(testing::namesProgramCommand(button->cmd)) << w->id << ": " << button->cmd;
    }
}

TEST_P(ShippedHudTest, ControlsHideWhilePlayingWithoutRecentActivity) {
    const auto context = [](bool playing, bool active) {
        HudContext c;
        c.fullScreen = false;
        c.playing = playing;
        c.userActive = active;
        c.view = ViewGL::kMarqo2d;
        c.runUpModeEnabled = false;
        c.repeatModeEnabled = false;
        return c;
    };
    for (const auto& w : widgets()) {
        // The lyrics pick their screen, not the playing state.
        if (dynamic_cast<HudGuide*>(w.get()) || dynamic_cast<HudLyricsView*>(w.get())) continue;
        EXPECT_TRUE(isVisible(w->visibility, context(false, false))) << w->id;
        EXPECT_TRUE(isVisible(w->visibility, context(true, true))) << w->id;
        EXPECT_FALSE(isVisible(w->visibility, context(true, false))) << w->id;
    }
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, ShippedHudTest,
                         ::testing::Values(WindowSize{1280, 720}, WindowSize{800, 600}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace marqo
