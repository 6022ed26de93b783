#pragma once
// The way back to the application for work that may end after it is gone. The worker pool
// lives in the shared context, which outlives the application, so a load, an import, an update
// answer or the end of a conversion can finish during or after shut-down. Such work holds the
// guard (a shared pointer) instead of the application and reaches the application only through
// `run`. The application's owner closes the guard before destroying it: `close` waits for the
// work inside and turns all later work away, which then drops its result.
//
// Thread safety: every operation may be called from any thread. Work inside `run` may enter
// the guard again (nested runs never wait). `close` must not be called from inside `run`, and
// work inside must not wait for the thread that closes.

#include <condition_variable>
#include <functional>
#include <mutex>

namespace marqo {

class Application;

class ApplicationGuard {
  public:
    explicit ApplicationGuard(Application* application) : application(application) {}

    ApplicationGuard(const ApplicationGuard&) = delete;
    ApplicationGuard& operator=(const ApplicationGuard&) = delete;

    // Calls `work` with the application while the guard is open and returns true; false, with
    // `work` not called, once it is closed. The guard stays held while `work` runs.
    bool run(const std::function<void(Application&)>& work);
    // Waits until no work is inside, then turns all later work away. Closing twice is harmless.
    void close();
    bool isClosed();

  private:
    std::mutex mutex;
    std::condition_variable allOut;
    Application* const application;
    int inside = 0;       // guarded by mutex
    bool closed = false;  // guarded by mutex
};

}  // namespace marqo
