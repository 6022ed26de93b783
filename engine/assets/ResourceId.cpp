/*
 * Hands out numbers by atomic increment; relaxed order suffices because uniqueness needs only
 * atomicity.
 */
#include "engine/assets/ResourceId.h"

#include <atomic>

namespace brisel {
namespace {

std::atomic<std::uint64_t> counter{1};

}  // namespace

std::uint64_t takeResourceId() {
    return counter.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace brisel
