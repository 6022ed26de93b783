#include "document/model/Object.h"

#include <atomic>

namespace marqo {

namespace {
// The one process-wide counter; objects are built on worker threads.
std::atomic<uint64_t> gNextObjectId{0};
}  // namespace

Object::Object() : id(gNextObjectId.fetch_add(1, std::memory_order_relaxed) + 1) {}

std::shared_ptr<Object> Object::findSelf(uint64_t wanted) {
    if (wanted != id) return nullptr;
    return shared_from_this();
}

}  // namespace marqo
