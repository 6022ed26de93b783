// The cached getters of Config: one slot per key, filled on first read and emptied by load.
#include <stdexcept>

#include "foundation/config/Config.h"

namespace marqo {

// The lock spans check and fill, so load() cannot empty the slot in between. get() locks mutex_
// again on this thread, so it must stay recursive. set() does not touch the slots: a value already
// cached stays until load().
std::int32_t Config::getCachedInt(IntKey key) {
    const char* path = configKeyPath(key);
    if (path == nullptr) throw std::invalid_argument("Invalid argument passed to Config::getCachedInt");
    std::lock_guard lock(mutex_);
    std::optional<std::int32_t>& slot = cachedInts_[static_cast<size_t>(key)];
    if (!slot) slot = get(path).asInt();
    return *slot;
}

float Config::getCachedFloat(FloatKey key) {
    const char* path = configKeyPath(key);
    // Thrown before the key is used as an array index.
    if (path == nullptr) throw std::invalid_argument("Invalid argument passed to Config::getCachedFloat");
    std::lock_guard lock(mutex_);
    std::optional<float>& slot = cachedFloats_[static_cast<size_t>(key)];
    if (!slot) slot = get(path).asFloat();
    return *slot;
}

Color Config::getCachedColor(ColorKey key) {
    const char* path = configKeyPath(key);
    if (path == nullptr) throw std::invalid_argument("Invalid argument passed to Config::getCachedColor");
    std::lock_guard lock(mutex_);
    std::optional<Color>& slot = cachedColors_[static_cast<size_t>(key)];
    // A value that is no string or lacks the "RGB(" prefix is cached as 0, where getColor() may
    // throw. "RGB(255, 128, 0)" becomes 0x0080FF, red in the low byte.
    if (!slot) slot = parseColor(get(path));
    return *slot;
}

bool Config::getCachedBool(BoolKey key) {
    const char* path = configKeyPath(key);
    if (path == nullptr) throw std::invalid_argument("Invalid argument passed to Config::getCachedBool");
    std::lock_guard lock(mutex_);
    std::optional<bool>& slot = cachedBools_[static_cast<size_t>(key)];
    if (!slot) slot = get(path).asBool();
    // Copied out before the lock is released.
    return *slot;
}

}  // namespace marqo
