#include "hud/PcmTextureCache.h"

#include "engine/resources/Mesh.h"

namespace marqo {

std::shared_ptr<brisel::Mesh> PcmTextureCache::find(const std::string& key) {
    std::lock_guard lock(mutex);
    lookups = (lookups + 1) % kPurgeEvery;
    if (lookups == 0) std::erase_if(entries, [](const auto& entry) { return entry.second.expired(); });
    const auto it = entries.find(key);
    if (it == entries.end()) return {};
    return it->second.lock();
}

void PcmTextureCache::insert(const std::string& key, const std::shared_ptr<brisel::Mesh>& shape) {
    std::lock_guard lock(mutex);
    entries[key] = shape;
}

void PcmTextureCache::clear() {
    std::lock_guard lock(mutex);
    entries.clear();
}

size_t PcmTextureCache::size() {
    std::lock_guard lock(mutex);
    return entries.size();
}

}  // namespace marqo
