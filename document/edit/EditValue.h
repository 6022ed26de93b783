#pragma once
// A recorded value of an undoable change: the value a field had before an edit or the one the
// edit wrote. Values are immutable once made and shared (never deep-copied) between the copies
// of a record, so they may be read from any thread.

#include <memory>
#include <utility>

namespace marqo {

class EditValueBase {
  public:
    virtual ~EditValueBase() = default;

    // Equal to another value of the same type; a value of another type is never equal.
    virtual bool equals(const std::shared_ptr<EditValueBase>& other) const = 0;
};

// T is compared with ==: numbers by value, shared pointers by object identity, DocInfo by its
// set flag and texts.
template <class T>
class EditValue : public EditValueBase {
  public:
    explicit EditValue(T v) : value(std::move(v)) {}

    static std::shared_ptr<EditValueBase> make(T v) { return std::make_shared<EditValue<T>>(std::move(v)); }

    bool equals(const std::shared_ptr<EditValueBase>& other) const override {
        const auto* same = dynamic_cast<const EditValue<T>*>(other.get());
        return same != nullptr && same->value == value;
    }

    const T value;
};

// The T held by a recorded value, or null when the value is empty or of another type.
template <class T>
const T* editValueAs(const std::shared_ptr<EditValueBase>& value) {
    const auto* typed = dynamic_cast<const EditValue<T>*>(value.get());
    return typed ? &typed->value : nullptr;
}

}  // namespace marqo
