/*
 * Checks how measure lengths, time signatures and the tab offset become times in milliseconds. A
 * header's begin is the offset plus the lengths before it, computed on demand and then cached, so
 * the tests read begins both before and after edits. Events turn ticks into time through their
 * measure's header, and Tempo does the same conversion from a rate. The document's duration also
 * takes in the backing track.
 */
#include <gtest/gtest.h>

#include "document/model/Document.h"
#include "document/model/Tempo.h"
#include "tests/document/model/ModelBuilders.h"

namespace marqo {
namespace {

using testing::appendEvent;
using testing::makeDocument;

// Reading the begins also fills their caches, so a later edit is tested against values that are
// already stored.
std::vector<int64_t> beginsOf(const std::shared_ptr<Document>& doc) {
    std::vector<int64_t> begins;
    for (const auto& h : doc->measureHeaders) begins.push_back(h->getBeginMs());
    return begins;
}

TEST(TimeModelTest, BeginTimesBeforeAndAfterAnEdit) {
    auto doc = makeDocument({2000, 1500, 1000}, 500);
    EXPECT_FALSE(doc->measureHeaders[0]->cachedBeginMs().has_value());
    EXPECT_EQ(beginsOf(doc), (std::vector<int64_t>{500, 2500, 4000}));
    EXPECT_EQ(doc->measureHeaders[2]->getEndMs(), 5000);

    // setLenMs brings later begins up to date by itself: the third measure moves from 4000 to
    // 4100.
    doc->measureHeaders[1]->setLenMs(1600);
    EXPECT_EQ(beginsOf(doc), (std::vector<int64_t>{500, 2500, 4100}));
    EXPECT_EQ(doc->measureHeaders[2]->getEndMs(), 5100);

    doc->tabBegOffsetMs = 0;
    // After the offset is written, the begins are refreshed from header 0. The call returns the
    // end of the last measure: 0 + 2000 + 1600 + 1000 = 4600.
    EXPECT_EQ(doc->updateMeasureHeaderTimes(0), 4600);
    EXPECT_EQ(beginsOf(doc), (std::vector<int64_t>{0, 2000, 3600}));
}

TEST(TimeModelTest, ALateQueryFillsEarlierBeginsFirst) {
    auto doc = makeDocument({1000, 1000, 1000, 1000}, 100);
    EXPECT_EQ(doc->measureHeaders[3]->getBeginMs(), 3100);
    EXPECT_EQ(doc->measureHeaders[0]->cachedBeginMs(), 100);
    // An index past the end starts from the last header's end.
    EXPECT_EQ(doc->updateMeasureHeaderTimes(99), 4100);
    // A negative index counts as 0 and yields the same end.
    EXPECT_EQ(doc->updateMeasureHeaderTimes(-5), 4100);
}

TEST(TimeModelTest, ALongSongFillsItsBeginsWithoutDeepRecursion) {
    auto doc = Document::create();
    for (int i = 0; i < 200000; ++i) doc->addMeasureHeader();
    for (const auto& h : doc->measureHeaders) h->lenMs = 10;
    // One query at the far end has to work out 199999 earlier begins; a call nested per header
    // could exhaust the stack.
    EXPECT_EQ(doc->measureHeaders.back()->getBeginMs(), 199999 * 10);
}

TEST(TimeModelTest, TimeSignatureChangeRefreshesLaterBegins) {
    auto doc = makeDocument({1000, 1000});
    EXPECT_EQ(doc->measureHeaders[1]->getBeginMs(), 1000);
    doc->measureHeaders[0]->setTimeSignature(3, 4);
    doc->measureHeaders[0]->setLenMs(750);
    EXPECT_EQ(doc->measureHeaders[1]->getBeginMs(), 750);
    EXPECT_EQ(doc->measureHeaders[0]->getMeasureTicks(), 196608);
}

struct IndexCase {
    int64_t ms;
    int64_t index;
};

TEST(TimeModelTest, MeasureHeaderIndexAt) {
    // The measures begin at 500, 2500 and 4000, and the last ends at 5000. Times before the first
    // or after the last are clamped to the nearest measure, and a begin belongs to its own
    // measure.
    auto doc = makeDocument({2000, 1500, 1000}, 500);
    for (const IndexCase& c :
         {IndexCase{-100, 0}, IndexCase{0, 0}, IndexCase{499, 0}, IndexCase{500, 0}, IndexCase{2499, 0},
          IndexCase{2500, 1}, IndexCase{4999, 2}, IndexCase{5000, 2}, IndexCase{9999, 2}}) {
        EXPECT_EQ(doc->getMeasureHeaderIndexAt(c.ms), c.index) << c.ms;
    }
    EXPECT_EQ(Document::create()->getMeasureHeaderIndexAt(0), -1);
}

struct TicksCase {
    int32_t numerator;
    int32_t denominator;
    int64_t lenMs;
    int32_t ticks;
    int64_t ms;
};

TEST(TimeModelTest, TicksToMs) {
    // The result is ticks x length / measure ticks. In 6/8 a measure has 6 x 32768 = 196608 ticks,
    // so 32768 ticks of 1200 ms give 200. The last case is about 8192 times too large for 64 bits
    // and stops at INT64_MAX.
    for (const TicksCase& c : {
             TicksCase{4, 4, 2000, 131072, 1000},
             TicksCase{3, 4, 1500, 65536, 500},
             TicksCase{3, 4, 1500, 196608, 1500},
             TicksCase{6, 8, 1200, 32768, 200},
             TicksCase{7, 8, 3500, 229376, 3500},
             // No tick length: nothing to divide by, everything converts to 0.
             TicksCase{4, 0, 2000, 65536, 0},
             TicksCase{0, 4, 2000, 65536, 0},
             // Huge values from a hostile file neither overflow nor trap.
             TicksCase{1, 1, INT64_MAX, INT32_MAX, INT64_MAX},
         }) {
        auto doc = makeDocument({c.lenMs});
        auto& header = *doc->measureHeaders[0];
        header.setTimeSignature(c.numerator, c.denominator);
        EXPECT_EQ(header.ticksToMs(c.ticks), c.ms) << c.numerator << "/" << c.denominator << " " << c.ticks;
    }
}

TEST(TimeModelTest, MeasureTicksIn32BitArithmetic) {
    auto doc = makeDocument({1000});
    auto& header = *doc->measureHeaders[0];
    // 8192 x 262144 is 2^31, one more than a 32-bit integer holds, and the expected result with
    // denominator -1 is 0.
    for (auto [n, d, ticks] : std::vector<std::tuple<int32_t, int32_t, int32_t>>{
             {4, 4, 262144}, {3, 4, 196608}, {6, 8, 196608}, {7, 8, 229376}, {8192, -1, 0}}) {
        header.setTimeSignature(n, d);
        EXPECT_EQ(header.getMeasureTicks(), ticks) << n << "/" << d;
    }
}

TEST(TimeModelTest, DurationTakesTheLaterOfTabAndBackingTrack) {
    auto doc = makeDocument({2000, 1500, 1000}, 500);  // ends at 5000
    auto pcm = PcmTrack::create();
    // At 1000 Hz in mono a sample lasts one millisecond, so the track ends at 7000, or at 3000
    // once it is moved back by 4000 frames.
    pcm->setSamples(1, 1000, std::vector<int16_t>(7000));
    doc->setPcmTrack(pcm);
    EXPECT_EQ(doc->getDurationMs(), 7000);
    pcm->offsetFrames = -4000;  // ends at 3000
    EXPECT_EQ(doc->getDurationMs(), 5000);

    auto empty = Document::create();
    EXPECT_EQ(empty->getDurationMs(), 0);
    // Without measures the tab ends at its offset.
    empty->tabBegOffsetMs = 300;
    EXPECT_EQ(empty->getDurationMs(), 300);
    empty->setPcmTrack(pcm);
    EXPECT_EQ(empty->getDurationMs(), 3000);
}

TEST(TimeModelTest, EventTimesGoThroughTheHeader) {
    auto doc = makeDocument({3000, 2000}, 7000);  // measure 1 begins at 10000
    // The event starts halfway through a measure of 262144 ticks and 2000 ms, hence 10000 + 1000,
    // and its quarter lasts 500 ms.
    auto event = appendEvent(doc->tracks[0]->measures[1], 131072, 65536);
    EXPECT_EQ(event->getBeginMs(), 11000);
    EXPECT_EQ(event->getEndMs(), 11500);
    EXPECT_EQ(event->getDurationMs(), 500);
    EXPECT_EQ(event->getPositionInMeasureMs(), 1000);
    auto orphan = Event::create(0, 65536);
    EXPECT_EQ(orphan->getBeginMs(), 0);
}

TEST(TimeModelTest, TempoConversions) {
    const Tempo t120 = Tempo::fromBpm(120);
    // 120 quarters a minute are 2 a second, each of 65536 ticks.
    EXPECT_EQ(t120.ticksPerSecond, 131072);
    EXPECT_EQ(t120.ticksToMs(262144), 2000);
    const Tempo fromMeasure = Tempo::fromMeasure(262144, 2000);
    EXPECT_EQ(fromMeasure.ticksPerSecond, 131072);
    const Tempo t90 = Tempo::fromBpm(90);
    // 90 x 65536 / 60 = 98304 ticks a second, so the measure lasts 2666.67 ms and the fraction is
    // cut off.
    EXPECT_EQ(t90.ticksToMs(262144), 2666);
    // 999 quarters a minute (the largest tempo a file may give) truncate: 999 * 65536 / 60.
    EXPECT_EQ(Tempo::fromBpm(999).ticksPerSecond, 1091174);
    // A measure without length and a tempo of 0 give 0 instead of dividing by zero.
    EXPECT_EQ(Tempo::fromMeasure(262144, 0).ticksPerSecond, 0);
    EXPECT_EQ(Tempo{}.ticksToMs(262144), 0);
}

}  // namespace
}  // namespace marqo
