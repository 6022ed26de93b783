#pragma once
// Observable pieces of shared state (document changes, playback speed, selected track, a view's
// time zoom, the playback clock). Whoever changes the state calls `notify`, which tells every
// live listener on the calling thread. Listeners are held weakly; an entry whose listener has
// died stays in the list until the next `notify` prunes it.
//
// Thread safety: `addListener`, `notify` and `listenerCount` may be called from any thread at
// once. `listenersMutex` guards `listeners`; it is held only while entries are added, collected
// or pruned, never while a listener runs, so a listener may register further listeners or
// notify other controllers. Listeners run on the notifying thread (UI, rendering or worker).

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>

namespace marqo {

class UIController;

class UIControllerListener {
  public:
    virtual ~UIControllerListener() = default;
    virtual void onControllerChange(const std::shared_ptr<UIController>& controller) = 0;
};

// Packs four ASCII letters into a type code, the first letter in the most significant byte.
constexpr int32_t controllerTypeCode(const char (&letters)[5]) {
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(letters[0])) << 24) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(letters[1])) << 16) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(letters[2])) << 8) |
                                static_cast<uint32_t>(static_cast<unsigned char>(letters[3])));
}

class UIController : public std::enable_shared_from_this<UIController> {
  public:
    virtual ~UIController() = default;

    virtual int32_t type() const = 0;

    // Appends a weak reference to `listener` at the end of the list.
    void addListener(const std::weak_ptr<UIControllerListener>& listener);

    // Raises `changeCount`, calls every live listener in registration order with `self` (the
    // shared pointer of this very controller), then erases the entries of dead listeners.
    // An exception from a listener leaves `notify`.
    void notify(const std::shared_ptr<UIController>& self);

    // Entries in the list, dead ones not yet pruned included.
    size_t listenerCount() const;

    // Raised by one on every `notify`; nothing in the program reads it.
    std::atomic<int32_t> changeCount{0};

  protected:
    UIController() = default;

    // Notifies with this controller's own shared pointer (throws std::bad_weak_ptr for a
    // controller not owned by a shared pointer, which `create` never makes).
    void notifySelf() { notify(shared_from_this()); }

  private:
    mutable std::mutex listenersMutex;
    std::list<std::weak_ptr<UIControllerListener>> listeners;
};

}  // namespace marqo
