// The edit operations: end locks and the rescale of measure lengths, the two offset drags,
// backing track, cover, song information and lyric line, each undone and redone.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "document/edit/EditOperations.h"
#include "tests/document/edit/EditTestSupport.h"

namespace marqo {
namespace {

using testing::beginsOf;
using testing::expectedBeginsOf;
using testing::lengthsOf;
using testing::LogCapture;
using testing::makeSharedDocument;

// The lock operations take a measure while the checks read headers; the tests use the same index
// for both. at() throws on a wrong index instead of reading past the end.
std::shared_ptr<Measure> measureAt(const std::shared_ptr<Document>& doc, size_t index) {
    return doc->tracks.at(0)->measures.at(index);
}

// One lock set on a fresh document. lockedHeader picks both the measure that is locked and the
// header that is checked, and expected equal to lengths means that the rescale leaves the document
// alone.
struct EndLockCase {
    const char* name;
    std::vector<int64_t> lengths;
    int64_t tabOffset;
    size_t lockedHeader;
    long long lockMs;
    std::vector<int64_t> expected;
};

class EndLockRescale : public ::testing::TestWithParam<EndLockCase> {
  protected:
    LogCapture log_;  // undo logs each step it takes back
};

TEST_P(EndLockRescale, LengthsFollowTheLock) {
    const auto& c = GetParam();
    auto doc = makeSharedDocument(c.lengths, c.tabOffset);
    auto history = UndoRedo::create();
    // No transaction is opened here, so this one call is a complete step that a single undo takes
    // back, lock and lengths together.
    SetMeasureEndLock::set(history, measureAt(doc, c.lockedHeader), c.lockMs);

    // The lock is stored as given even when it has no effect on the lengths, as with -5 or a time
    // before the segment's begin.
    EXPECT_EQ(doc->measureHeaders[c.lockedHeader]->endLockMs.load(), c.lockMs);
    EXPECT_EQ(lengthsOf(doc), c.expected);
    EXPECT_EQ(beginsOf(doc), expectedBeginsOf(doc));
    // A segment left as it was need not end at its lock, so the end is compared only where lengths
    // changed.
    if (c.expected != c.lengths) {
        EXPECT_EQ(doc->measureHeaders[c.lockedHeader]->getEndMs(), c.lockMs);
    }

    history->undo(doc);
    EXPECT_EQ(lengthsOf(doc), c.lengths);
    EXPECT_EQ(doc->measureHeaders[c.lockedHeader]->endLockMs.load(), 0);
    EXPECT_EQ(beginsOf(doc), expectedBeginsOf(doc));
}

// The factor is the time from the segment's begin to the lock, divided by the segment's present
// length. With offset 500 and lock 2900, two measures of 1000 get 2400 / 2000 = 1.2 and become
// 1200 each. Rounding every length by itself would turn 3001 over three measures into 3 * 1000 and
// miss the lock by 1, hence the running sums. A lock of 2 over four measures leaves 0.5 each, too
// little for a positive whole length. The names become part of the test names, so they must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, EndLockRescale,
    ::testing::Values(
        EndLockCase{"stretchesEvenly", {1000, 1000, 1000, 1000}, 0, 3, 4400, {1100, 1100, 1100, 1100}},
        // The rounding works on the running sums 1000.33, 2000.67 and 3001.
        EndLockCase{"roundsOnRunningSums", {1000, 1000, 1000}, 0, 2, 3001, {1000, 1001, 1000}},
        EndLockCase{"alreadyFits", {1000, 1000, 1000}, 0, 2, 3000, {1000, 1000, 1000}},
        EndLockCase{"headersAfterTheLockKeepTheirLengths", {1000, 1000, 1000}, 0, 1, 1000, {500, 500, 1000}},
        EndLockCase{"countsFromTheTabOffset", {1000, 1000}, 500, 1, 2900, {1200, 1200}},
        EndLockCase{"negativeLockIsNoLock", {1000, 1000}, 0, 1, -5, {1000, 1000}},
        // A lock at or before the segment's begin, or so near it that a measure would get no
        // length, leaves the segment as it is.
        EndLockCase{"lockAtTheBegin", {1000, 1000, 1000}, 500, 2, 500, {1000, 1000, 1000}},
        EndLockCase{"lockBeforeTheBegin", {1000, 1000, 1000}, 500, 2, 100, {1000, 1000, 1000}},
        EndLockCase{"lockGivingZeroLengths", {1000, 1000, 1000, 1000}, 0, 3, 2, {1000, 1000, 1000, 1000}}),
    [](const ::testing::TestParamInfo<EndLockCase>& info) { return std::string(info.param.name); });

TEST(EndLockTest, SegmentsRescaleOneAfterAnother) {
    auto doc = makeSharedDocument({1000, 1000, 1000, 1000, 1000});
    auto history = UndoRedo::create();
    // Written straight to the header, this lock makes no step and rescales nothing yet. The set on
    // measure 4 then has two segments to fit.
    doc->measureHeaders[1]->endLockMs = 1600;
    SetMeasureEndLock::set(history, measureAt(doc, 4), 5000);
    // Headers 0-1 end at 1600; headers 2-4 fill 1600..5000.
    EXPECT_EQ(lengthsOf(doc), (std::vector<int64_t>{800, 800, 1133, 1134, 1133}));
    EXPECT_EQ(doc->measureHeaders[4]->getEndMs(), 5000);
}

TEST(EndLockTest, SkippedSegmentDoesNotStopTheNextOne) {
    auto doc = makeSharedDocument({1000, 1000, 1000}, 500);
    auto history = UndoRedo::create();
    SetMeasureEndLock::set(history, measureAt(doc, 0), 300);  // before its begin: kept as it is
    // Header 0 keeps its 1000 and ends at 1500, so the next segment starts there and not at the
    // ignored lock: 3800 - 1500 = 2300, shared by two measures.
    SetMeasureEndLock::set(history, measureAt(doc, 2), 3800);
    EXPECT_EQ(lengthsOf(doc), (std::vector<int64_t>{1000, 1150, 1150}));
    EXPECT_EQ(doc->measureHeaders[2]->getEndMs(), 3800);
}

TEST(EndLockTest, DragOfALockIsOneStepWithEveryRescaledLength) {
    auto doc = makeSharedDocument(std::vector<int64_t>(8, 1000));
    auto history = UndoRedo::create();
    LogCapture log;
    history->beginTransaction();
    // The moves give lengths of 1050, 1125 and 875; the lock at 1 would leave measures without
    // length, so it keeps the 875, and 8800 then gives 1100. The drag must recover from such a
    // position in the middle.
    for (long long ms : {8400LL, 9000LL, 7000LL, 1LL, 8800LL})
        SetMeasureEndLock::set(history, measureAt(doc, 7), ms);
    history->endTransaction(doc);
    EXPECT_EQ(lengthsOf(doc), std::vector<int64_t>(8, 1100));
    EXPECT_EQ(doc->version.load(), 1u);

    history->undo(doc);
    // The lock, eight lengths and the version.
    EXPECT_EQ(log.lines, std::vector<std::string>{"Undo: 10"});
    EXPECT_EQ(lengthsOf(doc), std::vector<int64_t>(8, 1000));
    EXPECT_EQ(doc->measureHeaders[7]->endLockMs.load(), 0);
    EXPECT_EQ(beginsOf(doc), expectedBeginsOf(doc));
    // Five moves left one step, so nothing remains to undo.
    EXPECT_FALSE(history->canUndo());

    history->redo(doc);
    EXPECT_EQ(lengthsOf(doc), std::vector<int64_t>(8, 1100));
    EXPECT_EQ(doc->measureHeaders[7]->endLockMs.load(), 8800);
    EXPECT_EQ(beginsOf(doc), expectedBeginsOf(doc));
}

TEST(EndLockTest, DragBackToTheLockItHadIsNoStep) {
    auto doc = makeSharedDocument(std::vector<int64_t>(4, 1000));
    auto history = UndoRedo::create();
    // This first lock already fits the lengths, yet it is a step and brings the version to 1.
    SetMeasureEndLock::set(history, measureAt(doc, 3), 4000);
    history->beginTransaction();
    for (long long ms : {4400LL, 5000LL, 4000LL}) SetMeasureEndLock::set(history, measureAt(doc, 3), ms);
    history->endTransaction(doc);
    // The drag takes the lock from 4000 through 5000 back to 4000 and the lengths from 1000
    // through 1250 back to 1000. Merged, each record has equal old and new values and is dropped,
    // so the version still counts only the step before the drag.
    EXPECT_EQ(doc->version.load(), 1u);
    EXPECT_EQ(lengthsOf(doc), std::vector<int64_t>(4, 1000));
}

TEST(EndLockTest, RemovingALockKeepsTheLengths) {
    LogCapture log;  // undo logs each step it takes back
    auto doc = makeSharedDocument({1000, 1000});
    auto history = UndoRedo::create();
    SetMeasureEndLock::set(history, measureAt(doc, 1), 2400);
    // Only the lock goes. The lengths it produced, 2400 / 2 = 1200 each, are not scaled back, and
    // undoing this step brings back the lock alone.
    RemoveMeasureEndLock::set(history, measureAt(doc, 1));
    EXPECT_EQ(doc->measureHeaders[1]->endLockMs.load(), 0);
    EXPECT_EQ(lengthsOf(doc), (std::vector<int64_t>{1200, 1200}));
    history->undo(doc);
    EXPECT_EQ(doc->measureHeaders[1]->endLockMs.load(), 2400);
}

TEST(TabOffsetTest, MovingTheTablatureKeepsLockedMeasuresOnTheirLocks) {
    LogCapture log;  // undo logs each step it takes back
    auto doc = makeSharedDocument(std::vector<int64_t>(8, 1000));
    auto history = UndoRedo::create();
    // Both locks match the measure ends they start with and are written directly, so the drag
    // below is the only step in the history.
    doc->measureHeaders[2]->endLockMs = 3000;
    doc->measureHeaders[5]->endLockMs = 6000;
    history->beginTransaction();
    AdjustTabTrackOffset::byDragging(history, doc, 300);
    history->endTransaction(doc);

    // Headers 0-2 shrink to end at 3000; header 3 then begins at the lock, so 3-5 already fit.
    EXPECT_EQ(lengthsOf(doc), (std::vector<int64_t>{900, 900, 900, 1000, 1000, 1000, 1000, 1000}));
    EXPECT_EQ(doc->measureHeaders[2]->getEndMs(), 3000);
    EXPECT_EQ(doc->measureHeaders[5]->getEndMs(), 6000);
    EXPECT_EQ(beginsOf(doc), expectedBeginsOf(doc));

    // The offset and the three changed lengths belong to one step. If only the offset went back,
    // the first three measures would end at 2700 instead of 3000.
    history->undo(doc);
    EXPECT_EQ(doc->tabBegOffsetMs.load(), 0);
    EXPECT_EQ(lengthsOf(doc), std::vector<int64_t>(8, 1000));
    EXPECT_EQ(beginsOf(doc), expectedBeginsOf(doc));
}

TEST(TabOffsetTest, DraggedBeforeZeroIsStoredAsZeroAndUndoRestoresTheExactStart) {
    LogCapture log;  // undo logs each step it takes back
    // The starts cover a value that a drag itself cannot store, one equal to the clamped result,
    // and one well after zero.
    for (int64_t start : {-250LL, 0LL, 700LL}) {
        SCOPED_TRACE(start);
        auto doc = makeSharedDocument({1000, 1000}, start);
        auto history = UndoRedo::create();
        AdjustTabTrackOffset::byDragging(history, doc, -40);
        EXPECT_EQ(doc->tabBegOffsetMs.load(), 0);
        EXPECT_EQ(doc->measureHeaders[1]->getBeginMs(), 1000);
        history->undo(doc);
        // The old value is recorded unclamped, so -250 returns exactly although the drag stored 0.
        // The begin times must follow it back as well.
        EXPECT_EQ(doc->tabBegOffsetMs.load(), start);
        EXPECT_EQ(doc->measureHeaders[1]->getBeginMs(), start + 1000);
    }
}

// dragMs is a position on the time line and not a distance from the start: from -4410 frames a
// drag to 50 ms stores 2205, which is 50 * 44100 / 1000.
struct PcmOffsetCase {
    const char* name;
    int32_t startFrames;
    long long dragMs;
    int32_t draggedFrames;
};

class PcmOffsetDrag : public ::testing::TestWithParam<PcmOffsetCase> {
  protected:
    LogCapture log_;  // undo logs each step it takes back
};

TEST_P(PcmOffsetDrag, StoredClampedAndUndoneExactly) {
    const auto& c = GetParam();
    auto doc = makeSharedDocument({1000});
    auto pcm = PcmTrack::create();
    // The sample vector holds both channels interleaved, so 2 * 4410 values are 4410 frames. The
    // offset counts frames and does not depend on the channels.
    pcm->setSamples(2, 44100, std::vector<int16_t>(2 * 4410));
    pcm->offsetFrames = c.startFrames;
    doc->setPcmTrack(pcm);
    auto history = UndoRedo::create();

    history->beginTransaction();
    // The halfway move gives the drag two records to merge. One undo must then reach startFrames
    // and not the halfway position.
    AdjustPcmTrackOffset::byDragging(history, pcm, c.dragMs / 2);
    AdjustPcmTrackOffset::byDragging(history, pcm, c.dragMs);
    history->endTransaction(doc);
    EXPECT_EQ(pcm->offsetFrames.load(), c.draggedFrames);

    history->undo(doc);
    EXPECT_EQ(pcm->offsetFrames.load(), c.startFrames);
    history->redo(doc);
    EXPECT_EQ(pcm->offsetFrames.load(), c.draggedFrames);
}

// At 44100 frames per second 100 ms are 4410 frames. The farLater case asks for about 4.4 * 10^12
// frames, far beyond 32 bits, so the product has to be limited before it is narrowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, PcmOffsetDrag,
    ::testing::Values(PcmOffsetCase{"later", 0, 100, 4410}, PcmOffsetCase{"beforeZero", 4410, -100, 0},
                      // A track loaded with a start before the origin gets that start back.
                      PcmOffsetCase{"fromNegativeStart", -4410, 50, 2205},
                      PcmOffsetCase{"fromNegativeStartToBeforeZero", -4410, -30, 0},
                      // Held at the stored range instead of wrapping to a negative offset.
                      PcmOffsetCase{"farLater", 0, 100'000'000'000LL, std::numeric_limits<int32_t>::max()}),
    [](const ::testing::TestParamInfo<PcmOffsetCase>& info) { return std::string(info.param.name); });

TEST(PcmOffsetTest, NoTrackDoesNothing) {
    auto history = UndoRedo::create();
    // A null track gives no record, and a transaction without records pushes no step, even when it
    // is ended without a document.
    AdjustPcmTrackOffset::byDragging(history, nullptr, 100);
    history->beginTransaction();
    history->endTransaction(nullptr);
    EXPECT_FALSE(history->canUndo());
}

TEST(BackingTrackTest, RemovingAndUndoingPutsBackTheSameTrackWithItsOffset) {
    LogCapture log;  // undo logs each step it takes back
    auto doc = makeSharedDocument({1000});
    auto pcm = PcmTrack::create();
    pcm->setSamples(1, 1000, std::vector<int16_t>(100));
    pcm->offsetFrames = -37;
    doc->setPcmTrack(pcm);
    auto history = UndoRedo::create();

    SetPcmTrack::set(history, doc, nullptr);
    EXPECT_EQ(doc->getPcmTrack(), nullptr);
    history->undo(doc);
    // The pointers are compared, so undo has to put back the same object and not a copy. The
    // offset lives in the track and returns with it.
    EXPECT_EQ(doc->getPcmTrack(), pcm);
    EXPECT_EQ(pcm->offsetFrames.load(), -37);
}

TEST(BackingTrackTest, TrackAddedWithItsCoverIsUndoneInOneStep) {
    LogCapture log;  // undo logs each step it takes back
    auto doc = makeSharedDocument({1000});
    auto history = UndoRedo::create();
    auto pcm = PcmTrack::create();
    auto cover = CoverImg::create({0xFF, 0xD8}, "cover.jpg", CoverImg::kJpeg);
    history->beginTransaction();
    SetPcmTrack::set(history, doc, pcm);
    SetCoverImage::set(history, doc, cover);
    history->endTransaction(doc);
    // Two edits inside one transaction raise the version once, so a single undo removes both the
    // track and the cover.
    EXPECT_EQ(doc->version.load(), 1u);

    history->undo(doc);
    EXPECT_EQ(doc->getPcmTrack(), nullptr);
    EXPECT_EQ(doc->getCoverImg(), nullptr);
    EXPECT_FALSE(history->canUndo());
    history->redo(doc);
    EXPECT_EQ(doc->getPcmTrack(), pcm);
    EXPECT_EQ(doc->getCoverImg(), cover);
}

TEST(DocInfoTest, SetAndUndone) {
    LogCapture log;  // undo logs each step it takes back
    auto doc = makeSharedDocument({});
    auto history = UndoRedo::create();
    DocInfo info;
    info.isSet = true;
    info.title = "Title";
    info.notices = "Notices";
    SetDocInfo::set(history, doc, info);
    EXPECT_EQ(doc->getDocInfo(), info);
    history->undo(doc);
    // The document started with default information, so undo must restore every field, the isSet
    // flag included.
    EXPECT_EQ(doc->getDocInfo(), DocInfo{});
    history->redo(doc);
    EXPECT_EQ(doc->getDocInfo(), info);
}

TEST(DocInfoTest, CoverAndSongInformationDoNotMergeThoughTheyShareAKind) {
    LogCapture log;  // undo logs each step it takes back
    auto doc = makeSharedDocument({});
    auto history = UndoRedo::create();
    DocInfo info;
    info.title = "T";
    // Both edits target the document within one open transaction. Were they merged into one
    // record, one of the two old values would be lost and undo could not clear both.
    history->beginTransaction();
    SetCoverImage::set(history, doc, CoverImg::create({1}, "cover.png", CoverImg::kPng));
    SetDocInfo::set(history, doc, info);
    history->endTransaction(doc);
    history->undo(doc);
    EXPECT_EQ(doc->getCoverImg(), nullptr);
    EXPECT_EQ(doc->getDocInfo(), DocInfo{});
}

TEST(LyricLineTest, SelectedAndUndone) {
    LogCapture log;  // undo logs each step it takes back
    auto doc = makeSharedDocument({});
    doc->lyrics = Lyrics::create();
    // The starting line is set directly and is not 0, so undo has to restore the recorded value; a
    // reset to a default would fail the last check.
    doc->lyrics->selectedLine = 1;
    auto history = UndoRedo::create();
    SelectLyricLine::set(history, doc, 3);
    EXPECT_EQ(doc->getSelectedLyricLine(), 3u);
    history->undo(doc);
    EXPECT_EQ(doc->getSelectedLyricLine(), 1u);
}

}  // namespace
}  // namespace marqo
