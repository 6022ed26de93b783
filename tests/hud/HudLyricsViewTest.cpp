// The HUD lyrics: when verses appear, their slides and fades on the animator, the crossing from
// one verse to the next, gaps, the last verse, lit syllables, syllable spacing, another lyric line
// and the cases that show nothing.

#include "hud/HudLyricsView.h"

#include <gtest/gtest.h>

#include "document/model/Document.h"
#include "document/model/Lyrics.h"
#include "engine/core/Animation.h"
#include "engine/scene/Font.h"
#include "engine/scene/Material.h"
#include "engine/scene/Node.h"
#include "foundation/json/Parser.h"
#include "tests/document/model/ModelBuilders.h"
#include "tests/hud/HudWidgetTest.h"

namespace marqo {
namespace {

using testing::appendEvent;
using testing::appendNote;

// Puts a lyrics widget over a document of one-second measures and checks which verses have rows,
// where the rows stand and how opaque they are. Two clocks are moved by hand: at() sets the song
// position and updates the widget, which picks the verses and starts slides, while
// animator->update() lets those slides progress. A test that needs rows at rest therefore calls
// at() first and then runs the animator for kAnimMs.
constexpr int32_t kWholeMeasure = 262144;  // ticks of a 4/4 measure
// The shipped "hud/lyricsAheadTimeMs", "hud/lyricsAnimSpeedMs" and "hud/lyricsSize".
constexpr int64_t kAhead = 2000;
// A slide covers one row height in this time, so half of it leaves a row 12 px from its goal and a
// fade at 0.5.
constexpr double kAnimMs = 250;
constexpr float kSize = 24;

// The measure is an index from 0 into the first track, so in a document of one-second measures
// index 3 begins at 3000 ms. The ending is one of the LyricBeat constants and decides the space
// after the syllable.
struct Syllable {
    size_t measure;
    const wchar_t* text;
    int32_t ending;
};

// A verse of syllables sung on whole one-second measures of `doc`, each with one note.
std::shared_ptr<LyricVerse> verseOf(const std::shared_ptr<Document>& doc, std::vector<Syllable> syllables) {
    auto verse = LyricVerse::create();
    for (const Syllable& s : syllables) {
        auto event = appendEvent(doc->tracks[0]->measures[s.measure], 0, kWholeMeasure);
        appendNote(event, 0, 1);
        auto beat = LyricBeat::create(event, s.text, s.ending);
        // The beat needs its verse as parent as well as a place in the verse's list; both
        // directions are set by hand here.
        beat->parent = verse;
        verse->beats.push_back(beat);
    }
    return verse;
}

class HudLyricsViewTest : public testing::HudWidgetTest {
  protected:
    void SetUp() override {
        HudWidgetTest::SetUp();
        if (!view) return;
        widget =
            std::make_shared<HudLyricsView>(harness->context, nimbjson::Parser(R"({"id": "l"})").parse());
        // The height of 48 is two rows of kSize, the current verse above the next one.
        place(*widget, 40, 100, 260, 48);
        context.root = view->root;
        context.animator = animator;
        // A: 3-5 s, B: 5-7 s, C: 7-9 s, then an instrumental gap, D: 20-22 s; a second line.
        doc = testing::makeDocument(std::vector<int64_t>(30, 1000));
        auto line = LyricLine::create();
        line->verses = {
            verseOf(doc, {{3, L"Hel", LyricBeat::kEndingHyphen}, {4, L"lo", LyricBeat::kEndingSpace}}),
            verseOf(doc, {{5, L"one", LyricBeat::kEndingSpace}, {6, L"two", LyricBeat::kEndingLineBreak}}),
            verseOf(doc, {{7, L"three", LyricBeat::kEndingSpace}, {8, L"four", LyricBeat::kEndingOther}}),
            verseOf(doc, {{20, L"late", LyricBeat::kEndingSpace}, {21, L"verse", LyricBeat::kEndingOther}})};
        auto other = LyricLine::create();
        other->verses = {verseOf(doc, {{3, L"Other", LyricBeat::kEndingSpace}})};
        lyrics = Lyrics::create();
        lyrics->setLine(0, line);
        lyrics->setLine(1, other);
        context.lyrics = lyrics;
    }
    // Drops the widget while the scene it put its nodes into still exists.
    void releaseScene() override {
        widget.reset();
        HudWidgetTest::releaseScene();
    }

    // Leaves the animator alone, so rows that start a slide in this update are still at its
    // beginning afterwards.
    void at(int64_t ms) {
        context.positionMs = ms;
        widget->update(context);
    }
    const std::shared_ptr<LyricVerse>& verse(size_t i) { return lyrics->lines[0]->verses[i]; }
    // Null when there is no row or its node is already gone, so callers can assert on the result.
    static std::shared_ptr<brisel::Node> rowNode(const std::shared_ptr<HudLyricVerseView>& row) {
        return row ? row->node.lock() : nullptr;
    }
    // Entries 3, 7 and 11 of the matrix are the x, y and z of the translation. The y is relative
    // to the widget's node and grows downwards: 0 is the first row, 24 the second.
    static float yOf(const std::shared_ptr<brisel::Node>& node) { return node->getLocalMatrix().m[7]; }
    static float zOf(const std::shared_ptr<brisel::Node>& node) { return node->getLocalMatrix().m[11]; }
    // The "alpha" the node sets itself; 1 (the material's) when it sets none.
    static float alphaOf(const std::shared_ptr<brisel::Node>& node) {
        auto uniform = testing::uniformOf(*node, "alpha");
        return uniform ? uniform->values[0] : 1.0f;
    }
    // Still a child of its parent (a removed node keeps no place in the scene).
    static bool attached(const std::shared_ptr<brisel::Node>& node) {
        auto parent = node->getParent();
        if (!parent) return false;
        for (const auto& child : parent->getChildren())
            if (child == node) return true;
        return false;
    }
    // A row sliding out counts until its slide ends, so run the animator to the end before
    // counting the rows that remain.
    size_t rowCount() { return widget->node.expired() ? 0 : widget->node.lock()->getChildren().size(); }

    std::shared_ptr<brisel::Animator> animator = brisel::Animator::create();
    std::shared_ptr<HudLyricsView> widget;
    std::shared_ptr<Document> doc;
    std::shared_ptr<Lyrics> lyrics;
    HudContext context;
};

TEST_F(HudLyricsViewTest, TheFirstVerseSlidesInAheadOfItsFirstSyllableWithItsFollower) {
    at(0);  // A is 3000 ms away
    ASSERT_FALSE(widget->node.expired());
    EXPECT_EQ(rowCount(), 0u);
    // A begins at 3000 ms, so 2000 ms remain, which equals kAhead: the limit itself is included.
    at(1000);  // exactly the look-ahead away
    auto first = rowNode(widget->currentVerse);
    auto second = rowNode(widget->nextVerse);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(widget->currentVerse->verse.lock(), verse(0));
    EXPECT_EQ(widget->nextVerse->verse.lock(), verse(1));
    // Both rows start one row below their resting place and move up together, the first from 24 to
    // 0 and the second from 48 to 24.
    EXPECT_FLOAT_EQ(yOf(first), kSize);
    EXPECT_FLOAT_EQ(yOf(second), 2 * kSize);
    EXPECT_FLOAT_EQ(alphaOf(first), 0);
    // Row, syllable, glyph: the fade has to reach the glyph nodes too, not just the row's own
    // node.
    const auto glyphs = first->getChildren().front()->getChildren();
    ASSERT_FALSE(glyphs.empty());
    EXPECT_FLOAT_EQ(alphaOf(glyphs.front()), 0);  // the whole row's subtree
    animator->update(kAnimMs / 2);
    EXPECT_FLOAT_EQ(yOf(first), kSize / 2);
    EXPECT_FLOAT_EQ(alphaOf(first), 0.5f);
    animator->update(kAnimMs / 2);
    EXPECT_FLOAT_EQ(yOf(first), 0);
    EXPECT_FLOAT_EQ(yOf(second), kSize);
    EXPECT_FLOAT_EQ(alphaOf(first), 1);
    EXPECT_FLOAT_EQ(alphaOf(second), 1);
    EXPECT_FLOAT_EQ(testing::worldPosition(first).x, 40);
    EXPECT_FLOAT_EQ(testing::worldPosition(first).y, 100);
}

TEST_F(HudLyricsViewTest, CrossingToTheNextVerseSlidesTheOldOneOutAndRebuildsTheWaitingOne) {
    at(3000);
    animator->update(kAnimMs);
    auto oldFirst = rowNode(widget->currentVerse);
    auto oldSecond = rowNode(widget->nextVerse);
    // A ends and B begins at this very moment, and the later verse wins.
    at(5000);
    EXPECT_EQ(widget->currentVerse->verse.lock(), verse(1));
    EXPECT_EQ(widget->nextVerse->verse.lock(), verse(2));
    EXPECT_FALSE(attached(oldSecond));  // the waiting row left at once
    auto first = rowNode(widget->currentVerse);
    // The old node is still held here, so a new one cannot have the same address by chance.
    EXPECT_NE(first, oldSecond);
    EXPECT_FLOAT_EQ(yOf(first), kSize);  // from the second row's place
    EXPECT_FLOAT_EQ(alphaOf(first), 1);  // without a fade
    EXPECT_FLOAT_EQ(alphaOf(rowNode(widget->nextVerse)), 0);
    oldSecond.reset();
    animator->update(kAnimMs / 2);
    // The old row leaves upwards from 0 to -24, slightly apart in depth from the row that takes
    // its place.
    EXPECT_FLOAT_EQ(yOf(oldFirst), -kSize / 2);
    EXPECT_FLOAT_EQ(zOf(oldFirst), -0.1f);
    EXPECT_FLOAT_EQ(alphaOf(oldFirst), 0.5f);
    EXPECT_TRUE(attached(oldFirst));
    animator->update(kAnimMs / 2);
    EXPECT_FALSE(attached(oldFirst));
    EXPECT_EQ(rowCount(), 2u);
}

TEST_F(HudLyricsViewTest, NoSecondRowAcrossALongGapAndTheLastVerseStaysPastTheEnd) {
    struct Case {
        int64_t ms;
        int current;  // verse index, -1 none
        int next;
    } cases[] = {
        {8000, 2, -1},   // D starts 12 s later and 11 s after C's end
        {9500, -1, -1},  // D is the verse at the position, but too far ahead
        {18000, 3, -1},  // D within the look-ahead; nothing follows it
        {40000, 3, -1},  // past the end
    };
    // One widget goes through the cases in order, so each step is also a change from the one
    // before: at 9500 C's row must go, at 18000 D's must come.
    for (const Case& c : cases) {
        at(c.ms);
        // Lets outgoing rows finish and leave, otherwise rowCount() would still include them.
        animator->update(kAnimMs);
        EXPECT_EQ(widget->currentVerse ? widget->currentVerse->verse.lock() : nullptr,
                  c.current < 0 ? nullptr : verse(static_cast<size_t>(c.current)))
            << c.ms;
        EXPECT_EQ(widget->nextVerse ? widget->nextVerse->verse.lock() : nullptr,
                  c.next < 0 ? nullptr : verse(static_cast<size_t>(c.next)))
            << c.ms;
        EXPECT_EQ(rowCount(), c.current < 0 ? 0u : 1u) << c.ms;
    }
}

TEST_F(HudLyricsViewTest, ASyllableIsLitFromItsBeginToItsTiedEndBothIncluded) {
    // A one-syllable verse on a 200 ms measure from 1000 to 1200 ms.
    auto short_ = testing::makeDocument({1000, 200, 800});
    auto line = LyricLine::create();
    line->verses = {verseOf(short_, {{1, L"la", LyricBeat::kEndingOther}})};
    lyrics->setLine(2, line);
    lyrics->selectedLine = 2;
    const std::pair<int64_t, bool> cases[] = {{999, false}, {1000, true}, {1200, true}, {1201, false}};
    // The times rise on one widget, so the same syllable is switched on and then off again.
    for (const auto& [ms, lit] : cases) {
        at(ms);
        ASSERT_TRUE(widget->currentVerse);
        const auto& beat = widget->currentVerse->beats.at(0);
        EXPECT_EQ(beat->highlighted, lit) << ms;
        EXPECT_EQ(beat->node.lock()->getChildren().front()->getMaterial()->name,
                  lit ? "hud.lyrics.highlight" : "hud.lyrics")
            << ms;
    }
}

TEST_F(HudLyricsViewTest, HyphenatedSyllablesTouchAndAWordsEndLeavesAThirdOfTheTextHeight) {
    at(3000);
    const auto& beats = widget->currentVerse->beats;
    ASSERT_EQ(beats.size(), 2u);
    // Measures with the widget's own material and size, under a separate root so that the scene
    // stays as it is.
    brisel::Font font(harness->context->getMaterial("hud.lyrics"));
    auto scratch = brisel::Node::createRoot();
    const brisel::TextSize hel = font.createText(scratch, L"Hel", 1, 1, 0, kSize);
    const brisel::TextSize lo = font.createText(scratch, L"lo", 1, 1, 0, kSize);
    EXPECT_FLOAT_EQ(beats[0]->advance, hel.width);
    // A text height of 24, for example, would add a gap of 8 after the word.
    EXPECT_FLOAT_EQ(beats[1]->advance, lo.width + lo.height / 3);
    EXPECT_FLOAT_EQ(beats[1]->node.lock()->getLocalMatrix().m[3], hel.width);
}

TEST_F(HudLyricsViewTest, AnotherLineReplacesTheRows) {
    at(3000);
    // Holding the old node keeps its address taken, which makes the comparison below meaningful.
    auto before = rowNode(widget->currentVerse);
    lyrics->selectedLine = 1;
    // The position is unchanged, so only the new selection can cause the rows to be rebuilt.
    at(3000);
    EXPECT_EQ(widget->currentVerse->verse.lock(), lyrics->lines[1]->verses[0]);
    EXPECT_NE(rowNode(widget->currentVerse), before);
    EXPECT_FALSE(widget->nextVerse);
}

TEST_F(HudLyricsViewTest, NothingWithoutLyricsOrWithALineOutOfRange) {
    context.lyrics.reset();
    at(3000);
    // Without lyrics not even the widget's own node is made, unlike a line out of range, where
    // only the rows are checked.
    EXPECT_TRUE(widget->node.expired());
    EXPECT_TRUE(view->root->getChildren().empty());

    context.lyrics = lyrics;
    // The field is unsigned, so -1 becomes 18446744073709551615 and lies far beyond the two lines
    // there are.
    lyrics->selectedLine = static_cast<uint64_t>(int64_t{-1});  // a negative line from a file
    at(3000);
    EXPECT_EQ(rowCount(), 0u);
    lyrics->selectedLine = 5;
    at(3000);
    EXPECT_EQ(rowCount(), 0u);
}

TEST_F(HudLyricsViewTest, NewLyricsTakeTheOldRowsOffTheScene) {
    at(3000);
    auto oldWidgetNode = widget->node.lock();
    context.lyrics = Lyrics::create();
    // Shares the line object with the old lyrics; the widget has to notice that the Lyrics object
    // itself is another one.
    context.lyrics->setLine(0, lyrics->lines[1]);
    at(3000);
    EXPECT_FALSE(attached(oldWidgetNode));
    EXPECT_EQ(widget->currentVerse->verse.lock(), lyrics->lines[1]->verses[0]);
    // Exactly one child shows that the new widget node replaced the old one instead of joining it.
    EXPECT_EQ(view->root->getChildren().size(), 1u);
}

}  // namespace
}  // namespace marqo
