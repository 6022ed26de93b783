#include "audio/UIController.h"

#include <vector>

namespace marqo {

void UIController::addListener(const std::weak_ptr<UIControllerListener>& listener) {
    std::lock_guard lock(listenersMutex);
    listeners.push_back(listener);
}

void UIController::notify(const std::shared_ptr<UIController>& self) {
    changeCount.fetch_add(1);

    // Copy the entries under the lock and call the listeners outside it, so that a listener may
    // add listeners, or a screen register, while another thread notifies.
    std::vector<std::weak_ptr<UIControllerListener>> entries;
    {
        std::lock_guard lock(listenersMutex);
        entries.assign(listeners.begin(), listeners.end());
    }
    bool sawDead = false;
    for (const auto& entry : entries) {
        // The strong reference lives for the duration of this one call; a listener that died
        // after the copy was taken counts as dead.
        if (auto listener = entry.lock()) {
            listener->onControllerChange(self);
        } else {
            sawDead = true;
        }
    }
    if (sawDead) {
        std::lock_guard lock(listenersMutex);
        listeners.remove_if([](const std::weak_ptr<UIControllerListener>& entry) { return entry.expired(); });
    }
}

size_t UIController::listenerCount() const {
    std::lock_guard lock(listenersMutex);
    return listeners.size();
}

}  // namespace marqo
