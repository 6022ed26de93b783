#pragma once
// The monotonic millisecond clock that the playback clock and the views read.
//
// Thread safety: `elapsedMs` may be called from any thread; a timer does not change after it
// was made.

#include <cstdint>
#include <memory>

namespace marqo {

class HiResTimer {
  public:
    virtual ~HiResTimer() = default;

    // A timer that starts counting now.
    static std::shared_ptr<HiResTimer> create();

    // Milliseconds since the timer was made, truncated toward zero.
    virtual int64_t elapsedMs() const = 0;
};

// The timer over the standard library's steady clock.
class HiResTimerImpl : public HiResTimer {
  public:
    HiResTimerImpl();
    int64_t elapsedMs() const override;

  private:
    const int64_t startNs;
};

}  // namespace marqo
