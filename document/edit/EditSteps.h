#pragma once
// The middle steps every edit operation shares, between opening and ending its transaction.

#include "document/edit/EditRecord.h"
#include "document/edit/UndoRedo.h"

namespace marqo {

// Writes the record's new value into its target (the change is made here) and hands the
// record to the history. What the apply function throws passes on, and the record is then not
// added.
inline void applyAndRecord(UndoRedo& history, EditRecord record) {
    record.apply(nullptr, record.newValue);
    history.addRecord(record);
}

}  // namespace marqo
