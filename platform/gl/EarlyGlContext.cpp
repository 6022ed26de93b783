#include "platform/gl/EarlyGlContext.h"

#include <X11/Xlib.h>

#include <future>
#include <mutex>

#include "foundation/base/Log.h"
#include "platform/gl/GlxContext.h"

namespace marqo {
namespace {

struct Early {
    std::mutex mutex;
    bool started = false;
    bool doubleBuffer = true;
    std::shared_future<void> made;  // ready once the making ended (well or not)
    std::unique_ptr<GlxContext> context;
    unsigned long visual = 0;
};

Early& early() {
    static Early* state = new Early();  // never destroyed: the making thread may outlive main
    return *state;
}

// Waits for the making to end; false when it was never started or is not done in time.
bool waitMade(std::chrono::milliseconds timeout) {
    std::shared_future<void> made;
    {
        std::lock_guard lock(early().mutex);
        if (!early().started) return false;
        made = early().made;
    }
    if (!made.valid()) return true;  // ended and joined (dropped)
    return made.wait_for(timeout) == std::future_status::ready;
}

}  // namespace

void startEarlyGlContext(const std::string& displayName, bool doubleBuffer) {
    Early& state = early();
    std::lock_guard lock(state.mutex);
    if (state.started) return;
    XInitThreads();
    state.started = true;
    state.doubleBuffer = doubleBuffer;
    state.made = std::async(std::launch::async, [displayName, doubleBuffer] {
                     std::string whyNot;
                     std::unique_ptr<GlxContext> made =
                         GlxContext::createUnbound(displayName, doubleBuffer, whyNot);
                     if (made) {
                         made->keepConnectionOpen();  // the driver stays loaded for every later window
                         made->release();
                     } else {
                         logInfo("GL context waits for its window: " + whyNot);
                     }
                     std::lock_guard done(early().mutex);
                     early().visual = made ? made->visualId() : 0;
                     early().context = std::move(made);
                 }).share();
}

unsigned long earlyGlVisual(bool doubleBuffer, std::chrono::milliseconds timeout) {
    if (!waitMade(timeout)) return 0;
    std::lock_guard lock(early().mutex);
    return early().doubleBuffer == doubleBuffer ? early().visual : 0;
}

bool earlyGlContextStarted() {
    std::lock_guard lock(early().mutex);
    return early().started;
}

std::unique_ptr<GlxContext> takeEarlyGlContext(std::chrono::milliseconds timeout) {
    if (!waitMade(timeout)) return nullptr;
    std::lock_guard lock(early().mutex);
    return std::move(early().context);
}

void dropEarlyGlContext() {
    takeEarlyGlContext(std::chrono::seconds(30)).reset();
    // The making thread is joined when the last future of it goes; it goes outside the lock,
    // which the thread takes last.
    std::shared_future<void> made;
    {
        std::lock_guard lock(early().mutex);
        made = std::move(early().made);
    }
}

}  // namespace marqo
