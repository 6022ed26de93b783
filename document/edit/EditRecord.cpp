#include "document/edit/EditRecord.h"

#include <utility>

namespace marqo {

namespace {

bool valuesEqual(const std::shared_ptr<EditValueBase>& a, const std::shared_ptr<EditValueBase>& b) {
    if (!a || !b) return a == b;
    return a->equals(b);
}

}  // namespace

EditRecord::EditRecord(int32_t recordKind, const std::shared_ptr<Object>& target,
                       std::shared_ptr<EditValueBase> before, std::shared_ptr<EditValueBase> after,
                       ApplyFunction apply)
    : kind(recordKind),
      targetIds{target ? target->id : 0},
      targets{target},
      oldValue(std::move(before)),
      newValue(std::move(after)),
      applyFunction(std::move(apply)) {}

void EditRecord::apply(const std::shared_ptr<Object>& root, const std::shared_ptr<EditValueBase>& value) {
    for (size_t i = 0; i < targets.size() && i < targetIds.size(); ++i) {
        auto target = targets[i].lock();
        if (!target && root) {
            // The object was replaced (the document reloaded its parts): find it again by id.
            target = root->findById(targetIds[i]);
            targets[i] = target;
        }
        if (!target) continue;
        applyFunction(target, value);
    }
}

bool EditRecord::merge(const EditRecord& incoming) {
    // The cheap tests first; all three must hold, so their order does not change the answer.
    if (kind != incoming.kind) return false;
    if (targetIds != incoming.targetIds) return false;
    if (!valuesEqual(newValue, incoming.oldValue)) return false;
    newValue = incoming.newValue;
    return true;
}

bool EditRecord::isUnchanged() const {
    return valuesEqual(oldValue, newValue);
}

}  // namespace marqo
