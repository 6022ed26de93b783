// The history: steps, merging of drags, the version record, the two stacks, and a throwing
// edit in the middle of a transaction.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "document/edit/EditKind.h"
#include "document/edit/EditOperations.h"
#include "tests/document/edit/EditTestSupport.h"

namespace marqo {
namespace {

using testing::LogCapture;
using testing::makeSharedDocument;

// Every test gets a fresh fixture: version 0, both stacks empty and the tablature offset at 100.
// The log capture is there because undo writes one line with the number of records it took back,
// and the tests read their step sizes from it.
class UndoRedoTest : public ::testing::Test {
  protected:
    // One outer transaction in which the tablature offset is dragged through the positions.
    void dragTabOffset(std::initializer_list<long long> positions) {
        history->beginTransaction();
        for (long long ms : positions) AdjustTabTrackOffset::byDragging(history, doc, ms);
        history->endTransaction(doc);
    }

    DocInfo infoTitled(const std::string& title) {
        DocInfo info;
        info.isSet = true;
        info.title = title;
        return info;
    }

    // Without measures there are no lengths to rescale, so an offset drag makes exactly one record
    // besides the version.
    std::shared_ptr<Document> doc = makeSharedDocument({}, 100);
    std::shared_ptr<UndoRedo> history = UndoRedo::create();
    LogCapture log;
};

TEST_F(UndoRedoTest, DragMovesMergeIntoOneRecordFromTheStartToTheLastValue) {
    // The moves 100 to 150 and 150 to 170 merge into 100 to 170, so undo goes straight to 100
    // without stopping at 150.
    dragTabOffset({150, 170});
    EXPECT_EQ(doc->tabBegOffsetMs.load(), 170);
    EXPECT_EQ(doc->version.load(), 1u);

    history->undo(doc);
    // The offset record and the version record.
    EXPECT_EQ(log.lines, std::vector<std::string>{"Undo: 2"});
    EXPECT_EQ(doc->tabBegOffsetMs.load(), 100);
    EXPECT_EQ(doc->version.load(), 0u);

    history->redo(doc);
    EXPECT_EQ(doc->tabBegOffsetMs.load(), 170);
    EXPECT_EQ(doc->version.load(), 1u);
    EXPECT_EQ(log.lines.size(), 1u) << "redo writes nothing";
}

TEST_F(UndoRedoTest, DragBackToItsStartIsNoStepAndKeepsTheRedoStep) {
    dragTabOffset({300});
    history->undo(doc);
    ASSERT_TRUE(history->canRedo());

    // The merged record would run from 100 to 100 and is dropped, which leaves the transaction
    // empty. An empty one must not clear the redo stack, or touching the tablature without moving
    // it would lose the step to 300.
    dragTabOffset({150, 200, 100});
    EXPECT_FALSE(history->canUndo());
    EXPECT_TRUE(history->canRedo());
    EXPECT_EQ(doc->version.load(), 0u);
}

TEST_F(UndoRedoTest, EmptyOuterTransactionIsNoStepAndKeepsTheRedoStep) {
    SetDocInfo::set(history, doc, infoTitled("A"));
    history->undo(doc);
    // Ending a transaction with no records leaves the version and both stacks as they were.
    history->beginTransaction();
    history->endTransaction(doc);
    EXPECT_FALSE(history->canUndo());
    EXPECT_TRUE(history->canRedo());
    EXPECT_EQ(doc->version.load(), 0u);
}

TEST_F(UndoRedoTest, NewStepAfterUndoClearsTheRedoStep) {
    SetDocInfo::set(history, doc, infoTitled("A"));
    history->undo(doc);
    SetDocInfo::set(history, doc, infoTitled("B"));
    EXPECT_FALSE(history->canRedo());
    // With the redo stack cleared this call does nothing; if the old step had survived, the title
    // would turn back to A.
    history->redo(doc);
    EXPECT_EQ(doc->getDocInfo().title, "B");
}

TEST_F(UndoRedoTest, EditWritingTheValueAlreadyThereIsStillAStep) {
    const DocInfo same = doc->getDocInfo();
    // Records with equal old and new values are removed only when a merge happens. A single edit
    // has nothing to merge with, so it stays and counts as a step, unlike a drag that returns to
    // its start.
    SetDocInfo::set(history, doc, same);
    EXPECT_TRUE(history->canUndo());
    EXPECT_EQ(doc->version.load(), 1u);
    history->undo(doc);
    EXPECT_EQ(log.lines, std::vector<std::string>{"Undo: 2"});
}

TEST_F(UndoRedoTest, StepOfTwoEditsIsUndoneInOneCallNewestFirst) {
    std::vector<std::string> order;
    // Each record gets a callback that writes down its name and the value it is asked to apply, so
    // the order shows both the sequence and whether old or new values were used.
    auto trace = [&order](const std::string& name) {
        return [&order, name](const std::shared_ptr<Object>&, const std::shared_ptr<EditValueBase>& value) {
            order.push_back(name + std::to_string(*editValueAs<long long>(value)));
        };
    };
    auto pcm = PcmTrack::create();
    history->beginTransaction();
    // The kinds and targets differ, so these two records stay apart. Their callbacks only trace,
    // so the document's offset does not change.
    history->addRecord(EditRecord(editkind::kTabOffset, doc, EditValue<long long>::make(1),
                                  EditValue<long long>::make(2), trace("first")));
    history->addRecord(EditRecord(editkind::kPcmTrackOffset, pcm, EditValue<long long>::make(3),
                                  EditValue<long long>::make(4), trace("second")));
    history->endTransaction(doc);

    history->undo(doc);
    EXPECT_EQ(log.lines, std::vector<std::string>{"Undo: 3"});
    // Undo applies old values from the newest record to the oldest, and redo applies new values in
    // the order recorded. The version record is added at the end of the transaction, which is why
    // undo meets it first.
    EXPECT_EQ(order, (std::vector<std::string>{"second3", "first1"}));
    EXPECT_EQ(doc->version.load(), 0u) << "the version record is undone first";

    order.clear();
    history->redo(doc);
    EXPECT_EQ(order, (std::vector<std::string>{"first2", "second4"}));
    EXPECT_EQ(doc->version.load(), 1u);
}

TEST_F(UndoRedoTest, StepEndedWithoutADocumentHasNoVersionRecord) {
    auto pcm = PcmTrack::create();
    pcm->setSamples(1, 1000, std::vector<int16_t>(10));
    history->beginTransaction();
    AdjustPcmTrackOffset::byDragging(history, pcm, 5);
    // With no document there is no version to raise, so the step holds only the offset record: 5
    // ms at 1000 Hz, which is 5 frames.
    history->endTransaction(nullptr);
    EXPECT_TRUE(history->canUndo());
    EXPECT_EQ(doc->version.load(), 0u);
    history->undo(doc);
    EXPECT_EQ(log.lines, std::vector<std::string>{"Undo: 1"});
    EXPECT_EQ(pcm->offsetFrames.load(), 0);
}

TEST_F(UndoRedoTest, UndoAndRedoOnAFreshHistoryDoNothing) {
    history->undo(doc);
    history->redo(doc);
    // An undo with nothing to take back writes no line, not even one with a zero count.
    EXPECT_TRUE(log.lines.empty());
    EXPECT_FALSE(history->canUndo());
    EXPECT_FALSE(history->canRedo());
}

TEST_F(UndoRedoTest, OnlyTheOutermostEndPushesAStep) {
    history->beginTransaction();
    SetDocInfo::set(history, doc, infoTitled("A"));
    history->beginTransaction();
    SetCoverImage::set(history, doc, CoverImg::create({1, 2}, "cover.png", CoverImg::kPng));
    history->endTransaction(doc);
    // The inner end only lowers the nesting depth. Its record waits in the open transaction, and
    // neither a step nor a version change exists until the outer end.
    EXPECT_FALSE(history->canUndo());
    EXPECT_EQ(doc->version.load(), 0u);
    history->endTransaction(doc);
    EXPECT_EQ(doc->version.load(), 1u);

    history->undo(doc);
    // The song information, the cover and one version record, although two transactions were
    // ended.
    EXPECT_EQ(log.lines, std::vector<std::string>{"Undo: 3"});
    EXPECT_EQ(doc->getCoverImg(), nullptr);
    EXPECT_FALSE(doc->getDocInfo().isSet);
}

TEST_F(UndoRedoTest, UndoingBackToTheSavedStepIsUnmodified) {
    SetDocInfo::set(history, doc, infoTitled("A"));
    // Marking the document as saved is a plain write outside the history, so undo never changes
    // it.
    doc->savedVersion = doc->version.load();  // saved here
    SetDocInfo::set(history, doc, infoTitled("B"));
    EXPECT_NE(doc->version.load(), doc->savedVersion.load());
    // The version goes down on undo and up on redo, so it names a place in the history: saved at
    // 1, it runs 2, 1, 0, 1, 2 and equals the saved value only at the saved step. A counter that
    // rose on every change would never match again.
    history->undo(doc);
    EXPECT_EQ(doc->version.load(), doc->savedVersion.load());
    history->undo(doc);
    EXPECT_NE(doc->version.load(), doc->savedVersion.load());
    history->redo(doc);
    EXPECT_EQ(doc->version.load(), doc->savedVersion.load());
    history->redo(doc);
    EXPECT_NE(doc->version.load(), doc->savedVersion.load());
}

TEST_F(UndoRedoTest, ThrowingEditLeavesTheHistoryClosedAndUsable) {
    ASSERT_EQ(doc->lyrics, nullptr);
    // The operation throws because the document has no lyrics, and it must close its own
    // transaction on the way out. If it stayed open, the next edit would be nested inside it and
    // would never become a step.
    EXPECT_THROW(SelectLyricLine::set(history, doc, 1), NoLyricInDocumentException);
    EXPECT_FALSE(history->canUndo());
    EXPECT_EQ(doc->version.load(), 0u);

    SetDocInfo::set(history, doc, infoTitled("A"));
    EXPECT_TRUE(history->canUndo());
    EXPECT_EQ(doc->version.load(), 1u) << "later edits still mark the document modified";
}

TEST_F(UndoRedoTest, ThrowingEditInsideAnOuterTransactionLeavesOnlyTheOuterOneOpen) {
    history->beginTransaction();
    SetDocInfo::set(history, doc, infoTitled("A"));
    EXPECT_THROW(SelectLyricLine::set(history, doc, 1), NoLyricInDocumentException);
    EXPECT_FALSE(history->canUndo());
    // The throw closed just the inner level, so this one end is enough to push the step. Had the
    // throw closed the outer level too, the check above would already have found something to
    // undo.
    history->endTransaction(doc);
    EXPECT_EQ(doc->version.load(), 1u);

    history->undo(doc);
    // The song information and the version; the failed selection was not recorded.
    EXPECT_EQ(log.lines, std::vector<std::string>{"Undo: 2"});
    EXPECT_FALSE(doc->getDocInfo().isSet);
}

TEST_F(UndoRedoTest, ExtraEndDoesNotUnbalanceLaterSteps) {
    // An end without a begin must leave the depth at zero. At -1, the next edit's begin would only
    // bring it back to 0, and the following steps would no longer pair up.
    history->endTransaction(doc);
    SetDocInfo::set(history, doc, infoTitled("A"));
    EXPECT_TRUE(history->canUndo());
    EXPECT_EQ(doc->version.load(), 1u);
}

TEST_F(UndoRedoTest, TargetThatNoLongerExistsIsSkipped) {
    auto gone = PcmTrack::create();
    history->beginTransaction();
    AdjustPcmTrackOffset::byDragging(history, gone, 0);
    AdjustTabTrackOffset::byDragging(history, doc, 400);
    history->endTransaction(doc);
    // This releases the pointer the test holds to the first target. Undo and redo must pass over a
    // record whose target is gone and still apply the rest of the step, here the offset going 400,
    // 100 and 400 again.
    gone.reset();

    history->undo(doc);
    EXPECT_EQ(doc->tabBegOffsetMs.load(), 100);
    history->redo(doc);
    EXPECT_EQ(doc->tabBegOffsetMs.load(), 400);
}

}  // namespace
}  // namespace marqo
