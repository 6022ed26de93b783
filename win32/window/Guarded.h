#pragma once
// The catch-all boundary between GTK's C callbacks and the program's handlers.

#include <string>
#include <type_traits>

#include "foundation/base/Log.h"

namespace nimbwin {

template <typename Work>
auto guarded(const char* where, Work&& work) -> decltype(work()) {
    using Result = decltype(work());
    try {
        return work();
    } catch (...) {
        marqo::logCaughtException(std::string(where) + " exception");
    }
    if constexpr (!std::is_void_v<Result>) return Result{};
}

}  // namespace nimbwin
