/*
 * Passes progress records through a single slot that set overwrites and take empties.
 */
#include "app/context/InProgressState.h"

namespace marqo {

void InProgressState::set(int percent, const std::string& text) {
    auto info = std::make_shared<InProgressInfo>(InProgressInfo{percent, text});
    {
        std::lock_guard lock(mutex);
        latest = std::move(info);
    }
    // Runs after the mutex is released, so the callback may call take without deadlocking.
    if (onSet) onSet();
}

std::shared_ptr<InProgressInfo> InProgressState::take() {
    std::lock_guard lock(mutex);
    return std::move(latest);
}

}  // namespace marqo
