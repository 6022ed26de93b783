#include "platform/system/AudioDevice.h"

#include <atomic>

namespace platform {
namespace {
std::atomic<int> requests{0};
}

// Nothing on this platform needs telling yet; the count lets a release come from any thread.
void KeepAwake::acquire() {
    ++requests;
}

void KeepAwake::release() {
    int current = requests.load();
    while (current > 0 && !requests.compare_exchange_weak(current, current - 1)) {
    }
}

int KeepAwake::activeRequests() {
    return requests.load();
}

}  // namespace platform
