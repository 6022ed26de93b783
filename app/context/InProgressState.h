#pragma once
// The progress of the document load or reimport that is running, handed from the loading
// worker to the progress view through a one-slot mailbox. Each new record calls `onSet` (the
// context asks the rendering thread for a frame there).
//
// Thread safety: `set` and `take` may be called from any thread; `mutex` guards only the swap
// of `latest`. A published InProgressInfo never changes, so it is read without a lock.

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace marqo {

struct InProgressInfo {
    int percent = 0;   // 0 to 100
    std::string text;  // UTF-8, what is being done ("Reading index...")
};

struct InProgressState {
    // Publishes a new record, replacing one that nobody has taken yet.
    void set(int percent, const std::string& text);
    // The latest record, or an empty pointer when none waits; each record is taken once.
    std::shared_ptr<InProgressInfo> take();

    std::mutex mutex;
    std::shared_ptr<InProgressInfo> latest;
    // Set once before any record is published.
    std::function<void()> onSet;
};

}  // namespace marqo
