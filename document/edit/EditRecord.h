#pragma once
// One undoable change: the kind of quantity edited, the objects it was made on (by id, with a
// cached weak reference), the value before and after, and the function that writes a value
// into a target. Copies share the values and the function.
//
// Thread safety: a record is used under its history's mutex; the targets' fields are written
// by the apply function as the model's thread rule allows (see document/model/Document.h).

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "document/edit/EditValue.h"
#include "document/model/Object.h"

namespace marqo {

class EditRecord {
  public:
    // Writes a value into one target. It casts the target and the value to what it expects and
    // changes nothing when either cast fails.
    using ApplyFunction = std::function<void(const std::shared_ptr<Object>& target,
                                             const std::shared_ptr<EditValueBase>& value)>;

    // A record on one target: stores its id and a weak reference to it.
    EditRecord(int32_t kind, const std::shared_ptr<Object>& target, std::shared_ptr<EditValueBase> oldValue,
               std::shared_ptr<EditValueBase> newValue, ApplyFunction apply);

    // Writes value (the old or the new one) into every target. A target whose reference has
    // expired is looked up again by id below root (which may be empty) and skipped when not
    // found. An empty apply function throws std::bad_function_call; what it throws passes on.
    void apply(const std::shared_ptr<Object>& root, const std::shared_ptr<EditValueBase>& value);

    // Takes the incoming record's new value when it continues this one: same kind, this new
    // value equal to its old value and the same targets. Returns whether it did.
    bool merge(const EditRecord& incoming);

    // The change has come back to where it started.
    bool isUnchanged() const;

    int32_t kind;
    std::vector<uint64_t> targetIds;
    // Parallel to targetIds.
    std::vector<std::weak_ptr<Object>> targets;
    std::shared_ptr<EditValueBase> oldValue;
    std::shared_ptr<EditValueBase> newValue;
    ApplyFunction applyFunction;
};

}  // namespace marqo
