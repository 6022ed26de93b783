#include "library/CoverQueue.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <vector>

#include "app/context/AppContext.h"
#include "document/model/CoverImg.h"
#include "engine/image/ImageDecoders.h"
#include "foundation/base/Limits.h"
#include "foundation/base/Log.h"
#include "library/LibraryDatabase.h"

namespace marqo {

namespace {

// A cover task that stepped aside. It holds its context and entry weakly: a library that went
// meanwhile drops it, and nothing here keeps a context alive.
struct SteppedAside {
    std::weak_ptr<AppContext> ctx;
    std::weak_ptr<LibraryDatabaseEntry> entry;
    std::shared_ptr<CoverImg> coverImg;
    uint64_t bytes;
};

struct Budget {
    std::mutex mutex;
    uint64_t used = 0;
    std::vector<SteppedAside> waiting;
};

// Never destroyed: a worker may still finish a cover while the process exits.
Budget& budget() {
    static Budget* b = new Budget();
    return *b;
}

constexpr uint64_t kUnknown = UINT64_MAX;

}  // namespace

uint64_t CoverQueue::decodeBytes(const CoverImg& coverImg) {
    const auto size = static_cast<uint64_t>(LibraryDatabase::kCoverSize);
    if (coverImg.type == CoverImg::kPng) return pngDecodeBytes(coverImg.data);
    if (coverImg.type == CoverImg::kJpeg) return jpegDecodeBytes(coverImg.data, size, size);
    return 0;
}

void CoverQueue::post(const std::shared_ptr<AppContext>& ctx,
                      const std::shared_ptr<LibraryDatabaseEntry>& entry,
                      const std::shared_ptr<CoverImg>& coverImg) {
    postRun(ctx, entry, coverImg, kUnknown);
}

void CoverQueue::postRun(const std::shared_ptr<AppContext>& ctx,
                         const std::shared_ptr<LibraryDatabaseEntry>& entry,
                         const std::shared_ptr<CoverImg>& coverImg, uint64_t bytes) {
    ctx->scheduler.post([ctx, entry, coverImg, bytes] { run(ctx, entry, coverImg, bytes); }, 1);
}

void CoverQueue::run(const std::shared_ptr<AppContext>& ctx,
                     const std::shared_ptr<LibraryDatabaseEntry>& entry,
                     const std::shared_ptr<CoverImg>& coverImg, uint64_t bytes) {
    // Read on the worker, once: the scan that posts the task only reads the container.
    if (bytes == kUnknown) bytes = std::min(decodeBytes(*coverImg), limits::kCoverDecodeBudgetBytes);
    Budget& b = budget();
    {
        std::lock_guard lock(b.mutex);
        // With nothing held every cover fits; otherwise the holder posts this one again.
        if (b.used + bytes > limits::kCoverDecodeBudgetBytes) {
            b.waiting.push_back(SteppedAside{ctx, entry, coverImg, bytes});
            return;
        }
        b.used += bytes;
    }
    try {
        LibraryDatabase::loadCover(ctx, entry, coverImg);
    } catch (const std::exception& e) {
        logError(std::string("LibraryDatabase: a cover could not be loaded: ") + e.what());
    }
    std::vector<SteppedAside> again;
    {
        std::lock_guard lock(b.mutex);
        b.used -= bytes;
        again.swap(b.waiting);
    }
    for (const SteppedAside& task : again) {
        const std::shared_ptr<AppContext> taskCtx = task.ctx.lock();
        const std::shared_ptr<LibraryDatabaseEntry> taskEntry = task.entry.lock();
        if (taskCtx && taskEntry) postRun(taskCtx, taskEntry, task.coverImg, task.bytes);
    }
}

}  // namespace marqo
