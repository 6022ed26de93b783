/*
 * Hands posted items to the handler one at a time, oldest first, on its own thread. `post` queues
 * into a fixed ring without waiting for a running handler, and `waitIdle` blocks until nothing is
 * queued or running, or the thread is stopping.
 */
#include "audio/RefillThread.h"

#include <exception>
#include <string>

#include "foundation/base/Log.h"

namespace marqo {

RefillThread::RefillThread(Handler handlerIn) : handler(std::move(handlerIn)), thread([this] { run(); }) {}

RefillThread::~RefillThread() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    thread.join();
}

void RefillThread::post(uint64_t item) {
    {
        std::lock_guard lock(mutex);
        // A full ring gives up its oldest item.
        if (count == kCapacity) {
            head = (head + 1) % kCapacity;
            --count;
        }
        ring[(head + count) % kCapacity] = item;
        ++count;
    }
    wake.notify_one();
}

void RefillThread::waitIdle() {
    std::unique_lock lock(mutex);
    idle.wait(lock, [&] { return (count == 0 && !busy) || stopping; });
}

void RefillThread::run() {
    std::unique_lock lock(mutex);
    while (true) {
        wake.wait(lock, [&] { return count != 0 || stopping; });
        // Stopping wins over queued items, which are dropped unhandled.
        if (stopping) break;
        const uint64_t item = ring[head];
        head = (head + 1) % kCapacity;
        --count;
        // Set before unlocking, so `waitIdle` cannot take an empty ring for finished work.
        busy = true;
        lock.unlock();
        try {
            handler(item);
        } catch (...) {
            logCaughtException("AudioMixer refill exception");
        }
        lock.lock();
        busy = false;
        if (count == 0) idle.notify_all();
    }
    idle.notify_all();
}

}  // namespace marqo
