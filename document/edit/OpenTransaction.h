#pragma once
// The records of the transaction a history is collecting. An incoming record merges into the
// newest record it continues (same kind and targets, its old value that record's new value);
// after a merge, every record that has come back to its old value is dropped; otherwise the
// record is appended. A drag adds a few thousand records per mouse move in the worst case, so
// merge candidates are found through an index by kind and targets, and dropped records are
// only marked and swept out once they are many, never one by one.
//
// Thread safety: none of its own; its history's mutex guards it.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "document/edit/EditRecord.h"

namespace marqo {

// The records of one step, oldest first.
struct Transaction {
    std::vector<EditRecord> records;
};

class OpenTransaction {
  public:
    void clear();
    // Merges or appends, then drops what has come back to where it started (see above).
    void add(const EditRecord& record);
    // No record is left.
    bool empty() const;
    // The records, oldest first.
    Transaction toTransaction();

  private:
    void index(size_t position);
    void dropUnchanged();
    void drop(size_t position);
    void compact();

    std::vector<EditRecord> records_;
    // Parallel to records_: swept out by compact().
    std::vector<bool> dropped_;
    size_t droppedCount_ = 0;
    // Positions (ascending) of the records that are not dropped, by a hash of kind and targets.
    std::unordered_map<uint64_t, std::vector<size_t>> candidates_;
    // Positions of records that were unchanged when they were added or merged last.
    std::vector<size_t> unchanged_;
};

}  // namespace marqo
