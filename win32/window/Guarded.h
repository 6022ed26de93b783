#pragma once
// The catch-all boundary between GTK's C callbacks and the program's handlers.

#include <exception>
#include <string>
#include <type_traits>

#include "foundation/base/Log.h"

namespace nimbwin {

template <typename Work>
auto guarded(const char* where, Work&& work) -> decltype(work()) {
    using Result = decltype(work());
    try {
        return work();
    } catch (const std::exception& e) {
        marqo::logError(std::string(where) + " exception: " + e.what());
    } catch (...) {
        marqo::logError(std::string(where) + " exception: unknown");
    }
    if constexpr (!std::is_void_v<Result>) return Result{};
}

}  // namespace nimbwin
