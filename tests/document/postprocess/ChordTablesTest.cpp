/*
 * Checks that a table is parsed on first request and the outcome, whether a table or a null, is
 * kept for later requests. The tests rewrite the asset file between calls to `get`, or call it
 * from several threads, then compare the returned pointers.
 */
#include "document/postprocess/ChordTables.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/document/postprocess/PostprocessFixtures.h"

namespace marqo {
namespace {

using testing::ScratchAssets;

TEST(ChordTables, EachTuningIsReadOnceForTheWholeRun) {
    ScratchAssets assets;
    assets.writeTable("EADGBE", R"({"x,3,2,0,1,0": {"name": "C"}})");
    ChordTables tables(assets.manager());
    auto first = tables.get("EADGBE");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->at("x,3,2,0,1,0").at("name").asStringRef(), "C");
    // A later change of the file is not seen: the run keeps the table it parsed.
    assets.writeTable("EADGBE", R"({})");
    // Compares pointers, not contents, so a second parse would fail here even if it gave equal
    // JSON.
    EXPECT_EQ(tables.get("EADGBE"), first);
}

TEST(ChordTables, AMissingOrMalformedTableIsNullAndTriedOnce) {
    ScratchAssets assets;
    assets.writeTable("DADGBE", R"({"x": )");
    ChordTables tables(assets.manager());
    testing::LogCapture log;
    EXPECT_EQ(tables.get("DADGBE"), nullptr);
    EXPECT_EQ(tables.get("EADG"), nullptr);
    assets.writeTable("EADG", R"({})");
    // The file is valid by now, so a null here shows that the failed first try was remembered.
    EXPECT_EQ(tables.get("EADG"), nullptr);
    EXPECT_TRUE(log.lines.empty());
}

TEST(ChordTablesConcurrent, TracksOfOneTuningShareOneParse) {
    ScratchAssets assets;
    assets.writeTable("EADGBE", R"({"x,3,2,0,1,0": {"name": "C"}})");
    assets.writeTable("DADGBE", R"({"x,x,0,2,3,2": {"name": "D"}})");
    ChordTables tables(assets.manager());
    std::vector<std::shared_ptr<const nimbjson::json>> got(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < got.size(); ++i)
        threads.emplace_back([&, i] { got[i] = tables.get(i % 2 ? "DADGBE" : "EADGBE"); });
    for (auto& t : threads) t.join();
    // Slots 0 and 1 hold one table per tuning; slots 2 to 7 must match the one of their own
    // parity.
    for (size_t i = 2; i < got.size(); ++i) EXPECT_EQ(got[i], got[i % 2]) << i;
    EXPECT_NE(got[0], got[1]);
    EXPECT_EQ(got[1]->at("x,x,0,2,3,2").at("name").asStringRef(), "D");
}

}  // namespace
}  // namespace marqo
