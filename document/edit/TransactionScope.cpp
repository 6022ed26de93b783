/*
 * Pairs the begin made on construction with a single end, from end() or else from the destructor.
 */
#include "document/edit/TransactionScope.h"

#include <exception>
#include <string>
#include <utility>

#include "foundation/base/Log.h"

namespace marqo {

TransactionScope::TransactionScope(std::shared_ptr<UndoRedo> history, std::shared_ptr<Document> document)
    : history_(std::move(history)), document_(std::move(document)) {
    history_->beginTransaction();
}

TransactionScope::~TransactionScope() {
    if (!open_) return;
    try {
        history_->endTransaction(document_);
    } catch (...) {
        logCaughtException("UndoRedo: a step could not be recorded");
    }
}

void TransactionScope::end() {
    if (!open_) return;
    // Cleared before ending, so if that throws, the destructor does not end an enclosing
    // transaction as well.
    open_ = false;
    history_->endTransaction(document_);
}

}  // namespace marqo
