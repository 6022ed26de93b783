#pragma once
// One transaction of a history held open for a scope: begun on construction, ended by end()
// or, when the scope is left by an exception, by the destructor. Whatever throws between the
// two, the history is closed again and later edits still become steps.
//
// Thread safety: as UndoRedo; one scope belongs to the thread that made it.

#include <memory>

#include "document/edit/UndoRedo.h"

namespace marqo {

class Document;

class TransactionScope {
  public:
    // Begins a transaction; `document` (may be empty) is the one the transaction ends with.
    TransactionScope(std::shared_ptr<UndoRedo> history, std::shared_ptr<Document> document);
    // Ends the transaction when end() was not called. Never throws: a failure to record the
    // step is logged (the depth is lowered anyway).
    ~TransactionScope();

    TransactionScope(const TransactionScope&) = delete;
    TransactionScope& operator=(const TransactionScope&) = delete;

    // Ends the transaction now; what ending throws reaches the caller. Later calls do nothing.
    void end();

  private:
    std::shared_ptr<UndoRedo> history_;
    std::shared_ptr<Document> document_;
    bool open_ = true;
};

}  // namespace marqo
