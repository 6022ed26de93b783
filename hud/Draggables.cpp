/*
 * Serves a screen's pointer searches and per-frame handle updates from one list of weak pointers.
 * Each call locks an entry only while using it, so an owner may let a handle go between calls;
 * expired entries are skipped until `update` erases them.
 */
#include "hud/Draggables.h"

#include <algorithm>

namespace marqo {

void Draggables::add(const std::shared_ptr<Draggable>& draggable) {
    std::lock_guard lock(mutex);
    list.push_back(draggable);
}

std::shared_ptr<Draggable> Draggables::findAt(int x, int y) {
    std::lock_guard lock(mutex);
    for (const auto& weak : list) {
        auto handle = weak.lock();
        if (handle && handle->hitTest(x, y)) return handle;
    }
    return {};
}

void Draggables::hover(int x, int y) {
    std::lock_guard lock(mutex);
    for (const auto& weak : list)
        if (auto handle = weak.lock()) handle->hover(x, y);
}

void Draggables::update() {
    std::lock_guard lock(mutex);
    bool sawDead = false;
    for (const auto& weak : list) {
        if (auto handle = weak.lock())
            handle->applyState();
        else
            sawDead = true;
    }
    // Erased after the loop, since erasing inside it would invalidate its iterators.
    if (sawDead) std::erase_if(list, [](const std::weak_ptr<Draggable>& weak) { return weak.expired(); });
    if (stats) stats->setDragCount(static_cast<int64_t>(list.size()));
}

// Counts handles that died since the last `update` too.
size_t Draggables::size() {
    std::lock_guard lock(mutex);
    return list.size();
}

}  // namespace marqo
