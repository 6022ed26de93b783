#pragma once
// The undo history of one open document. Every undoable change is made by an edit operation
// (see EditOperations.h) inside a transaction; everything recorded while the outermost
// transaction is open becomes one step of undo. A drag that edits the same value on every
// mouse move leaves one record per value (records merge), and none when the value comes back.
// Each finished step with a document also raises the document's version by one, through a
// version record that undo and redo replay like any other, so "modified" is version !=
// savedVersion.
//
// Thread safety: used from the UI thread (commands) and the rendering thread (drags, undo and
// redo). A recursive mutex makes each call atomic and lets a call re-enter on the same thread
// (ending a step records the version through an edit operation). A transaction spans several
// calls and holds no lock between them. Apply functions write the document's fields as the
// model's thread rule allows, without the model objects' mutexes.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "document/edit/EditRecord.h"
#include "document/edit/OpenTransaction.h"

namespace marqo {

class Document;
class Object;

class UndoRedo : public std::enable_shared_from_this<UndoRedo> {
  public:
    // A history must be held by a shared_ptr: ending a step hands it to an edit operation.
    static std::shared_ptr<UndoRedo> create();

    UndoRedo() = default;
    UndoRedo(const UndoRedo&) = delete;
    UndoRedo& operator=(const UndoRedo&) = delete;

    // Opens a transaction, nested when one is open. The outermost one starts with no records.
    void beginTransaction();
    // Adds a record, already applied by its edit operation, to the open transaction: it merges
    // into the newest record it continues (and then records that have come back to their old
    // value are dropped), or is appended. A record added while no transaction is open joins
    // the records kept from the last one and never reaches a stack.
    void addRecord(const EditRecord& record);
    // Closes the innermost transaction. Closing the outermost one with records pushes them as
    // one step and empties the redo steps; with a document, a version record is added first
    // and the document's version raised. The depth is lowered in every case, also when this
    // throws.
    void endTransaction(const std::shared_ptr<Document>& document);

    // Replays the newest step's old values (newest record first) and moves it to the redo
    // steps; writes "Undo: " and its record count to standard output. Nothing on no step.
    void undo(const std::shared_ptr<Document>& document);
    // Replays the newest redo step's new values (oldest record first) and moves it back.
    void redo(const std::shared_ptr<Document>& document);

    bool canUndo() const;
    bool canRedo() const;

  private:
    mutable std::recursive_mutex mutex_;
    // The transaction being collected; kept after it ends, emptied when the next outermost one
    // begins.
    OpenTransaction transaction_;
    // Open transactions; 0 when none.
    int32_t depth_ = 0;
    // Newest last.
    std::vector<Transaction> undoStack_;
    std::vector<Transaction> redoStack_;
};

// Writes "Undo: <record count>" to standard output, then each record's old value, newest first.
void applyUndo(Transaction& transaction, const std::shared_ptr<Object>& root);
// Writes each record's new value, oldest first.
void applyRedo(Transaction& transaction, const std::shared_ptr<Object>& root);

}  // namespace marqo
