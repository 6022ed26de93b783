/*
 * Collects already applied records in one open transaction and keeps finished steps on two stacks.
 * Only the end that finds depth 1 with records left pushes a step. Undo and redo replay the back
 * of one stack, then move it to the other, passing the document as the root for finding replaced
 * targets.
 */
#include "document/edit/UndoRedo.h"

#include <string>

#include "document/edit/DocumentEdits.h"
#include "document/model/Document.h"
#include "foundation/base/Log.h"

namespace marqo {

std::shared_ptr<UndoRedo> UndoRedo::create() {
    return std::make_shared<UndoRedo>();
}

void UndoRedo::beginTransaction() {
    std::lock_guard lock(mutex_);
    if (depth_ == 0) transaction_.clear();
    ++depth_;
}

void UndoRedo::addRecord(const EditRecord& record) {
    std::lock_guard lock(mutex_);
    transaction_.add(record);
}

void UndoRedo::endTransaction(const std::shared_ptr<Document>& document) {
    std::lock_guard lock(mutex_);
    // Lowered on every path: a step that fails to record must not leave the history open, or
    // no later edit would ever reach the undo steps. An end without a begin leaves it at 0.
    struct LowerDepth {
        int32_t& depth;
        ~LowerDepth() {
            if (depth > 0) --depth;
        }
    } lower{depth_};
    if (depth_ != 1 || transaction_.empty()) return;
    // The depth is still 1 here, so a transaction opened by the bump nests: its end sees 2 and
    // pushes nothing.
    if (document) SetDocumentVersion::bump(shared_from_this(), document);
    undoStack_.push_back(transaction_.toTransaction());
    redoStack_.clear();
}

void UndoRedo::undo(const std::shared_ptr<Document>& document) {
    std::lock_guard lock(mutex_);
    if (undoStack_.empty()) return;
    // Replayed before it is moved, so a step whose replay throws stays on this stack.
    applyUndo(undoStack_.back(), document);
    redoStack_.push_back(std::move(undoStack_.back()));
    undoStack_.pop_back();
}

void UndoRedo::redo(const std::shared_ptr<Document>& document) {
    std::lock_guard lock(mutex_);
    if (redoStack_.empty()) return;
    applyRedo(redoStack_.back(), document);
    undoStack_.push_back(std::move(redoStack_.back()));
    redoStack_.pop_back();
}

bool UndoRedo::canUndo() const {
    std::lock_guard lock(mutex_);
    return !undoStack_.empty();
}

bool UndoRedo::canRedo() const {
    std::lock_guard lock(mutex_);
    return !redoStack_.empty();
}

void applyUndo(Transaction& transaction, const std::shared_ptr<Object>& root) {
    logRawLine("Undo: " + std::to_string(transaction.records.size()));
    // Records of one value may not have merged: with 1 to 2, then 3 to 4, going backwards ends at
    // 1, going forwards at 3.
    for (auto it = transaction.records.rbegin(); it != transaction.records.rend(); ++it) {
        it->apply(root, it->oldValue);
    }
}

void applyRedo(Transaction& transaction, const std::shared_ptr<Object>& root) {
    for (auto& record : transaction.records) record.apply(root, record.newValue);
}

}  // namespace marqo
