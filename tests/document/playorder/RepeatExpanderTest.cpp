#include "document/playorder/RepeatExpander.h"

#include "foundation/base/Limits.h"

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
        // the plays of the inner close; the endings then belong to the inner block.
        {"nested repeat inside a block with endings",
         {open(), plain(), open(), close(), ending({1}, true), ending({2}), plain()},
         {A, B, A, B, C, D, E, C, D, F, G}},
        // An ending with no repeat around it is played once, in file order.
        {"lone ending 3 without repeat marks", {plain(), ending({3})}, {A, B}},
        {"|: A |1. B with no close plays the body once more", {open(), ending({1})}, {A, B, A}},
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
        marqo::RepeatExpander expander(song(c.bars));
        EXPECT_EQ(expander.buildPlayOrder(), c.order) << c.name;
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
