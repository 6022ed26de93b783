#pragma once
// An accessor member: reading it calls a stored getter, assigning calls a stored setter that does
// whatever the owner's named setter does and returns the stored value. Both functions are bound
// to the owning object when it is built, so the owner must not be copied or moved afterwards
// (nodes, materials and controls live behind shared pointers). An accessor whose function is
// unset raises std::bad_function_call.
//
// Thread safety: as the owning object.

#include <functional>
#include <utility>

namespace brisel {

template <class T>
class Property {
  public:
    using Getter = std::function<const T&()>;
    using Setter = std::function<const T&(const T&)>;

    Property() = default;
    explicit Property(Getter getter, Setter setter = {})
        : getter_(std::move(getter)), setter_(std::move(setter)) {}
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;

    const T& get() const { return getter_(); }
    operator const T&() const { return getter_(); }
    const T& operator()() const { return getter_(); }
    // For pointer values: `node->mesh->render(...)`.
    const T& operator->() const { return getter_(); }
    // Calls the setter; returns the stored value.
    const T& operator=(const T& value) { return setter_(value); }

    void bind(Getter getter, Setter setter = {}) {
        getter_ = std::move(getter);
        setter_ = std::move(setter);
    }

  private:
    Getter getter_;
    Setter setter_;
};

}  // namespace brisel
