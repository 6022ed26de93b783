// The play order of repeat patterns. Every pattern a GP5 file can hold is also written as a small
// GP5 file by the test-side writer and read back, so that the order is the one such a file gives;
// patterns no file holds (pass number 0) are built in memory only.

#include "document/playorder/RepeatExpander.h"

#include "foundation/base/Limits.h"
#include "import/gpdoc/GPBinaryReader.h"
#include "tests/import/gpdoc/GPTestWriter.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// One measure of a case: "|:" before it opens a repeat, ":|" after it closes one (with an
// optional count), and the alternate endings it carries.
struct Bar {
    bool open = false;
    bool close = false;
    std::optional<uint8_t> count;
    std::set<uint8_t> endings;
};

Bar plain() {
    return {};
}
Bar open() {
    return {true, false, std::nullopt, {}};
}
Bar close(std::optional<uint8_t> count = std::nullopt) {
    return {false, true, count, {}};
}
Bar openClose(std::optional<uint8_t> count = std::nullopt) {
    return {true, true, count, {}};
}
Bar ending(std::set<uint8_t> passes, bool closes = false) {
    return {false, closes, std::nullopt, passes};
}

Bar endingClose(std::set<uint8_t> passes, uint8_t count) {
    return {false, true, count, passes};
}

std::shared_ptr<gpdoc::GPDocument> song(const std::vector<Bar>& bars) {
    auto doc = std::make_shared<gpdoc::GPDocument>();
    for (const Bar& b : bars) {
        gpdoc::MeasureHeader h;
        h.repeatOpen = b.open;
        h.repeatClose = b.close;
        h.repeatCount = b.count;
        h.alternateEndings = b.endings;
        doc->measureHeaders.push_back(h);
    }
    return doc;
}

// Whether a GP5 file can hold the bars: its endings byte names passes 1 to 8.
bool fitsGp5(const std::vector<Bar>& bars) {
    for (const Bar& b : bars) {
        for (uint8_t pass : b.endings) {
            if (pass < 1 || pass > 8) return false;
        }
    }
    return true;
}

// The bars as a GP5 file of one six-string track (each measure one rest), read back.
std::shared_ptr<gpdoc::GPDocument> gp5Song(const std::vector<Bar>& bars) {
    auto doc = song(bars);
    doc->version = 500;
    doc->versionText = u8"FICHIER GUITAR PRO v5.00";
    if (!doc->measureHeaders.empty()) {
        doc->measureHeaders[0].numerator = 4;
        doc->measureHeaders[0].denominator = 4;
    }
    gpdoc::Track track;
    track.name = u8"Guitar";
    gpdoc::Staff& staff = track.staves.emplace_back();
    staff.tuning = {40, 45, 50, 55, 59, 64};
    staff.stringCount = 6;
    gpdoc::Beat rest;
    rest.status = 2;
    rest.duration = -2;
    rest.displayFlags = 0;
    staff.measures.assign(bars.size(), gpdoc::Measure{{rest}, {}});
    doc->tracks.push_back(std::move(track));
    const std::vector<char> bytes = gptest::writeSong(*doc, 500);
    return gpdoc::GPBinaryReader(bytes).read();
}

struct Case {
    std::string name;
    std::vector<Bar> bars;
    std::vector<int32_t> order;  // measures named A = 0, B = 1, ...
};

enum : int32_t { A, B, C, D, E, F, G, H };

TEST(RepeatExpander, PlayOrderCases) {
    const std::vector<Case> cases = {
        {"no marks", {plain(), plain(), plain()}, {A, B, C}},
        {"empty song", {}, {}},
        {"|: A B :| plays twice by default", {open(), close()}, {A, B, A, B}},
        {"|: A B :|x3", {open(), close(3)}, {A, B, A, B, A, B}},
        {"count 1 plays once", {open(), close(1), plain()}, {A, B, C}},
        {"count 0 leaves the block out", {open(), close(0), plain()}, {C}},
        {"count 128 is negative as a signed byte", {open(), close(128), plain()}, {C}},
        {"count 255 is negative as a signed byte", {plain(), open(), close(255), plain()}, {A, D}},
        {"A B :| C: close with no open", {plain(), close(), plain()}, {A, B, A, B, C}},
        {"|: A :| on one measure", {openClose(), plain()}, {A, A, B}},
        {"|: A |: B C :|x3: an open without its own close takes the plays of the next close",
         {open(), open(), close(3)},
         {A, A, A, B, C, B, C, B, C}},
        {"|: A B |1. C :| |2. D E",
         {open(), plain(), ending({1}, true), ending({2}), plain()},
         {A, B, C, A, B, D, E}},
        {"|: A |1. B :| D: only a first ending", {open(), ending({1}, true), plain()}, {A, B, A, C}},
        // The measures after a last ending that ends with a close are played before the next open.
        {"|: A |1. B :| |2. C :| D E |: F",
         {open(), ending({1}, true), ending({2}, true), plain(), plain(), open()},
         {A, B, A, C, D, E, F}},
        {"|: A |1. B :| |2. C :| D at the end of the song",
         {open(), ending({1}, true), ending({2}, true), plain()},
         {A, B, A, C, D}},
        {"endings 1 and 3 only: pass 2 plays the body alone",
         {open(), plain(), ending({1}, true), ending({3})},
         {A, B, C, A, B, A, B, D}},
        {"one measure serving passes 1 and 2, then 3",
         {open(), ending({1, 2}, true), ending({3})},
         {A, B, A, B, A, C}},
        {"open cut off by the next open takes the later close's plays",
         {open(), plain(), open(), close(3)},
         {A, B, A, B, A, B, C, D, C, D, C, D}},
        {"open cut off by the next open, close without count", {open(), open(), close()}, {A, A, B, C, B, C}},
        {"close after the first open with no open of its own plays once",
         {open(), close(), plain(), close(), plain()},
         {A, B, A, B, C, D, E}},
        // A measure whose only pass is 0 still ends the body; the block plays as one without endings.
        {"pass number 0 names no pass", {open(), plain(), ending({0}, true), plain()}, {A, B, A, B, C, D}},
        {"pass 0 beside pass 2: pass 1 plays the body alone",
         {open(), ending({0, 2}, true), plain()},
         {A, A, B, C}},
        // Two repeats, the first cut off by the second, each with its own endings.
        {"successive repeats with endings",
         {open(), ending({1}, true), ending({2}), open(), ending({1}, true), ending({2})},
         {A, B, A, C, D, E, D, F}},
        // A repeat inside a repeat with endings: the inner open cuts the outer block, which takes
        // the plays of the inner close; the endings then belong to the inner block, whose close
        // before them goes back at once, so its second pass skips ending 1.
        {"nested repeat inside a block with endings",
         {open(), plain(), open(), close(), ending({1}, true), ending({2}), plain()},
         {A, B, A, B, C, D, C, D, F, G}},
        // A close before the endings goes back at once while it has plays left; the endings are
        // reached on its last pass.
        {"A:|x2 [1,2]B:|x2 C", {close(2), endingClose({1, 2}, 2), plain()}, {A, A, B, C}},
        {"|:A:|x2 [1,2]B:|x2 C", {openClose(2), endingClose({1, 2}, 2), plain()}, {A, A, B, C}},
        {"|:A:|x3 [1]B:| [3]C D", {openClose(3), ending({1}, true), ending({3}), plain()}, {A, A, A, C, D}},
        // The last ending without a close after it ends the repeat; the measures after it are
        // played once, after the repeat.
        {"|:A [1]B:| [2,3]C D", {open(), ending({1}, true), ending({2, 3}), plain()}, {A, B, A, C, D}},
        {"|:A [1]B:|x3 [2]C D", {open(), endingClose({1}, 3), ending({2}), plain()}, {A, B, A, C, D}},
        // Endings naming more passes than the close's count decide the number of passes.
        {"|:A [1,2]B:|x2 [3]C D",
         {open(), endingClose({1, 2}, 2), ending({3}), plain()},
         {A, B, A, B, A, C, D}},
        // An unmarked measure between a closed ending and the next ending is not played.
        {"|:A [1]B:| C [2]D E", {open(), ending({1}, true), plain(), ending({2}), plain()}, {A, B, A, D, E}},
        // An ending with no repeat around it is played once, in file order.
        {"lone ending 3 without repeat marks", {plain(), ending({3})}, {A, B}},
        // Only a close leads back: a repeat whose endings no close follows is played once.
        {"|: A |1. B with no close is not repeated", {open(), ending({1})}, {A, B}},
        {"|: A |1. B |2. C with no close plays the first ending",
         {open(), ending({1}), ending({2}), plain()},
         {A, B, D}},
        // An ending runs to its close or to the next measure that starts an ending, so pass 1
        // does not play the measure marked for pass 2; the close's count adds a pass that plays
        // the body alone and goes on after the endings.
        {"|: A |1.3. B |2. C D :|x4 E",
         {open(), ending({1, 3}), ending({2}), close(4), plain()},
         {A, B, A, C, D, A, B, A, E}},
        {"A |: B C D |1. E |2.3. F :|x3 G H",
         {plain(), open(), plain(), plain(), ending({1}), Bar{false, true, 3, {2, 3}}, plain(), plain()},
         {A, B, C, D, E, B, C, D, F, B, C, D, F, G, H}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        marqo::RepeatExpander expander(song(c.bars));
        EXPECT_EQ(expander.buildPlayOrder(), c.order);
        if (!fitsGp5(c.bars)) continue;
        marqo::RepeatExpander fromFile(gp5Song(c.bars));
        EXPECT_EQ(fromFile.buildPlayOrder(), c.order) << "from a GP5 file";
    }
}

TEST(RepeatExpander, BuildingAgainStartsFromScratch) {
    marqo::RepeatExpander expander(song({open(), close()}));
    const auto first = expander.buildPlayOrder();
    EXPECT_EQ(expander.buildPlayOrder(), first);
}

TEST(RepeatExpander, OrderBeyondTheLimitThrows) {
    // 127 plays of a block of n measures pass the cap once 127 x n exceeds it.
    const int32_t n = marqo::limits::kPlayOrderMaxMeasures / 127 + 1;
    std::vector<Bar> bars(static_cast<size_t>(n));
    bars.front().open = true;
    bars.back().close = true;
    bars.back().count = 127;
    marqo::RepeatExpander expander(song(bars));
    EXPECT_THROW(expander.buildPlayOrder(), marqo::PlayOrderTooLong);
}

TEST(RepeatExpander, OpensWithoutACloseReachTheLimit) {
    // Every open is a block of one measure played once; past the cap the order is refused. The
    // later plain measures make each open's search for a close long if it were walked per block.
    const int32_t opens = marqo::limits::kPlayOrderMaxMeasures + 1;
    std::vector<Bar> bars(static_cast<size_t>(opens) * 3);
    for (int32_t i = 0; i < opens; ++i) bars[static_cast<size_t>(i)].open = true;
    marqo::RepeatExpander expander(song(bars));
    EXPECT_THROW(expander.buildPlayOrder(), marqo::PlayOrderTooLong);
}

TEST(RepeatExpander, NullSongGivesEmptyOrder) {
    marqo::RepeatExpander expander(nullptr);
    EXPECT_TRUE(expander.buildPlayOrder().empty());
}

}  // namespace
