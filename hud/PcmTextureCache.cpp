/*
 * Looks up shared waveform textures by key without owning them: find counts its calls, sweeps dead
 * entries now and then, and turns a weak entry into an owning pointer for the caller.
 */
#include "hud/PcmTextureCache.h"

#include "engine/resources/Texture.h"

namespace marqo {

std::shared_ptr<brisel::Texture> PcmTextureCache::find(const std::string& key) {
    std::lock_guard lock(mutex);
    // The count wraps to 0 on the 1000th call, which sweeps before it searches.
    lookups = (lookups + 1) % kPurgeEvery;
    if (lookups == 0) std::erase_if(entries, [](const auto& entry) { return entry.second.expired(); });
    const auto it = entries.find(key);
    if (it == entries.end()) return {};
    return it->second.lock();
}

void PcmTextureCache::insert(const std::string& key, const std::shared_ptr<brisel::Texture>& texture) {
    std::lock_guard lock(mutex);
    entries[key] = texture;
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
