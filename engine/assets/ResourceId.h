#pragma once
// The process-wide counter of unique resource numbers. Asset managers, atlases and shaders each
// take one number when they are made; cache keys and the batcher's sort order rely on numbers
// never repeating within a run. The first number handed out is 1.
//
// Thread safety: `takeResourceId` may be called from any thread (the counter is atomic).

#include <cstdint>

namespace brisel {

// Returns the counter's current value and advances it by one.
std::uint64_t takeResourceId();

}  // namespace brisel
