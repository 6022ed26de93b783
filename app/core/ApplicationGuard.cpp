/*
 * Counts the runs inside under the mutex but calls the work unlocked, so runs may nest or overlap.
 */
#include "app/core/ApplicationGuard.h"

namespace marqo {

bool ApplicationGuard::run(const std::function<void(Application&)>& work) {
    {
        std::lock_guard lock(mutex);
        if (closed) return false;
        ++inside;
    }
    // Leaving in a destructor keeps the count right when work throws.
    struct Leave {
        ApplicationGuard& guard;
        ~Leave() {
            std::lock_guard lock(guard.mutex);
            if (--guard.inside == 0) guard.allOut.notify_all();
        }
    } leave{*this};
    work(*application);
    return true;
}

void ApplicationGuard::close() {
    std::unique_lock lock(mutex);
    // Set before waiting, so even nested runs are refused from here on.
    closed = true;
    allOut.wait(lock, [this] { return inside == 0; });
}

bool ApplicationGuard::isClosed() {
    std::lock_guard lock(mutex);
    return closed;
}

}  // namespace marqo
