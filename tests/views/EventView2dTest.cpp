// The event view: its note views in stored order, the chord name rules, the lyric and its
// hyphen, and which notes an interval fires.

#include "views/EventView2d.h"

#include <gtest/gtest.h>

#include "document/model/Event.h"
#include "document/model/Lyrics.h"
#include "engine/core/Animation.h"
#include "tests/views/StripFixture.h"
#include "views/NoteView2d.h"

namespace marqo {
namespace {

using testing::glyphText;
using testing::placementOf;
using testing::StripAssets;
using testing::StripSong;
using testing::textNodes;

// Builds single event views under a bare parent node and checks the text nodes, note views and
// animations that come out, with no measure view around them. Each test completes its event first,
// then calls build, which leaves the newest parent in a member for the test to search. Quarters
// are 40 units wide and last 1000 ms in this song, which gives the expected positions and times.
// Lyrics are switched by the configuration text, so a derived fixture can turn them off.
class EventView2dTest : public ::testing::Test {
  protected:
    explicit EventView2dTest(bool lyrics = true)
        : assets(std::string(
                     R"j({"strip": {"tabulature": {"materialsPrefix": "t", "stringColor": {"0": "RGB(1,2,3)"},
              "showLyrics": )j") +
                 (lyrics ? "true" : "false") + "}}}"),
          config(assets.context->config, "strip") {}

    std::shared_ptr<EventView2d> build(const std::shared_ptr<Event>& event, uint64_t lyricLine = 0) {
        auto view =
            std::make_shared<EventView2d>(event, std::weak_ptr<MeasureView2d>(), assets.context, song.zoom);
        parent = brisel::Node::createChild(nullptr, 0);
        // parent is replaced by each build; this list keeps the earlier trees alive for tests that
        // use two views at once.
        parents.push_back(parent);
        view->build(parent, config, lyricLine);
        return view;
    }

    // Must stay above config, which is initialised from this member's context.
    StripAssets assets;
    MeasureConfig config;
    StripSong song;
    std::shared_ptr<brisel::Node> parent;
    std::vector<std::shared_ptr<brisel::Node>> parents;
};

TEST_F(EventView2dTest, ChordNameRules) {
    struct Case {
        const char* name;
        bool repeated;
        bool shown;
    } cases[] = {{"Am7", false, true}, {"Am7", true, false}, {"", false, false}};
    // Only a name that is neither empty nor repeated leaves a text node. Event 1 starts one
    // quarter in, hence x 40.
    for (const Case& c : cases) {
        auto event = song.event(1);
        event->setChordName(c.name, c.repeated);
        build(event);
        auto texts = textNodes(parent, "t.chord.chordname.font");
        ASSERT_EQ(texts.size(), c.shown ? 1u : 0u) << c.name << c.repeated;
        if (!c.shown) continue;
        EXPECT_EQ(glyphText(texts[0]), L"Am7");
        EXPECT_FLOAT_EQ(placementOf(*texts[0]).x, 40);
        EXPECT_FLOAT_EQ(placementOf(*texts[0]).y, -10);
    }
}

TEST_F(EventView2dTest, NoteViewsFollowTheStoredOrder) {
    auto event = song.event(0);
    // String 5 is appended before string 0, so views sorted by string would come out the other way
    // round.
    auto high = testing::appendNote(event, 5, 3);
    auto low = testing::appendNote(event, 0, 1);
    auto view = build(event);
    ASSERT_EQ(view->noteViews.size(), 2u);
    EXPECT_EQ(view->noteViews[0]->note.lock(), high);
    EXPECT_EQ(view->noteViews[1]->note.lock(), low);
}

TEST_F(EventView2dTest, LyricAndHyphen) {
    struct Case {
        int32_t ending;
        uint64_t line;
        bool lyric;
        bool hyphen;
    } cases[] = {
        {LyricBeat::kEndingHyphen, 1, true, true},     {LyricBeat::kEndingSpace, 1, true, false},
        {LyricBeat::kEndingLineBreak, 1, true, false}, {LyricBeat::kEndingHyphen, 0, false, false},
        {LyricBeat::kEndingHyphen, 2, false, false},
    };
    for (const Case& c : cases) {
        auto event = song.event(2);
        event->setLyricBeat(1, LyricBeat::create(event, L"la", c.ending));
        build(event, c.line);
        auto texts = textNodes(parent, "t.lyric.font");
        ASSERT_EQ(texts.size(), (c.lyric ? 1u : 0u) + (c.hyphen ? 1u : 0u)) << c.ending << " " << c.line;
        if (!c.lyric) continue;
        EXPECT_EQ(glyphText(texts[0]), L"la");
        EXPECT_FLOAT_EQ(placementOf(*texts[0]).x, 80);
        EXPECT_FLOAT_EQ(placementOf(*texts[0]).y, 60);  // one line distance below the lowest line
        if (!c.hyphen) continue;
        EXPECT_EQ(glyphText(texts[1]), L"-");
        // Centred between the syllable's end and the next event (W_e = 40).
        EXPECT_GT(placementOf(*texts[1]).x, 80);
        EXPECT_LT(placementOf(*texts[1]).x, 120);
    }
}

class EventView2dNoLyricsTest : public EventView2dTest {
  protected:
    EventView2dNoLyricsTest() : EventView2dTest(false) {}
};

TEST_F(EventView2dNoLyricsTest, NothingOfTheLyricsWhenTheyAreOff) {
    auto event = song.event(2);
    // The beat is on the very line that is built, so the setting alone keeps the syllable and its
    // hyphen away.
    event->setLyricBeat(0, LyricBeat::create(event, L"la", LyricBeat::kEndingHyphen));
    build(event, 0);
    EXPECT_TRUE(textNodes(parent, "t.lyric.font").empty());
}

TEST_F(EventView2dTest, PlayRangeIsOpenAtItsStartAndClosedAtItsEnd) {
    auto atOne = song.event(1);
    testing::appendNote(atOne, 0, 1);
    auto atOneAndHalf =
        testing::appendEvent(song.measure, StripSong::kQuarter * 3 / 2, StripSong::kQuarter / 2);
    testing::appendNote(atOneAndHalf, 0, 1);
    song.share();
    auto first = build(atOne);
    auto second = build(atOneAndHalf);
    struct Case {
        int64_t from, to;
        size_t fired;
    } cases[] = {{1000, 1500, 1}, {999, 1500, 2}, {0, 0, 0}, {1000, 1499, 0}};
    for (const Case& c : cases) {
        // A new animator for each case, so its size counts this interval's notes alone, one per
        // event that fired.
        auto animator = brisel::Animator::create();
        first->playRange(c.from, c.to, animator, config);
        second->playRange(c.from, c.to, animator, config);
        EXPECT_EQ(animator->size(), c.fired) << c.from << ".." << c.to;
    }
}

}  // namespace
}  // namespace marqo
