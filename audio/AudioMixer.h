#pragma once
// The mixer that plays the open document's backing track: it asks its players for blocks at
// the current position and speed, sums them and hands the sum to the sound device, two blocks
// in flight at a time. Every finished block reports the position heard to the document's
// playback clock and triggers the next block; at the end position the mixer stops and calls
// the finish callback. AudioMixerWin is the implementation over the sound device.
//
// Thread safety: the UI thread calls play, pause, resume, setPosition, stopLocked, addPlayer,
// setEndPosition and the setters; the device's completions are handled on the implementation's
// refill thread. `mixerMutex` guards every field below it and the implementation's device and
// buffers; `stop` is the form that runs with it already held. `state` is atomic so that the
// application may read it without the lock (its changes are still made under the lock). The
// clock's listeners and the players run with the lock held, so they must not call the mixer;
// the finish callback runs on the refill thread without the lock and may.

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>

namespace marqo {

struct AppContext;
class PlaybackPosController;
class PlaybackSpeedController;
class PlayerBase;

class AudioMixer {
  public:
    enum State : int32_t { Stopped = 0, Playing = 1, Paused = 2, Finished = 3 };

    virtual ~AudioMixer() = default;

    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Starts playback at `ms` (negative: before the song start, played as silence). Does nothing
    // while playing; an open device is closed first (the players stay).
    virtual void play(int64_t ms) = 0;
    // Playing -> Paused: the blocks already written play out, nothing new is written.
    virtual void pause() = 0;
    // Paused -> Playing: continues from `currentSample`.
    virtual void resume() = 0;
    // Moves `currentSample` (only with a clock set); unless playing, the clock moves too.
    virtual void setPosition(int64_t ms);
    // stop() under `mixerMutex`.
    virtual void stopLocked() = 0;
    // Closes the device and returns to Stopped: `currentSample` 0, the clock told the position
    // stands, every player dropped. The caller holds `mixerMutex`.
    virtual void stop();

    // Drops every player whose source is gone or is the new player's, then appends it.
    void addPlayer(std::shared_ptr<PlayerBase> player);
    // Playback finishes at this position: `endSample` := ms x sampleRate / 1000.
    void setEndPosition(int64_t ms);
    // (ms x sampleRate) / 1000, truncated toward zero and then to 32 bits.
    int64_t msToSamples(int64_t ms) const;

    // Set by the play command before play.
    void setPositionController(std::shared_ptr<PlaybackPosController> clock);
    // Set once by the application.
    void setSpeedController(std::shared_ptr<PlaybackSpeedController> speed);
    // Set once by the application; called once each time playback reaches its end position.
    void setFinishCallback(std::function<void()> callback);

    // Snapshots taken under the lock (the commands and tests read them).
    int64_t getCurrentSample();
    int64_t getEndSample();
    size_t playerCount();

    const int64_t sampleRate = 44100;
    const int32_t channels = 2;
    const int32_t bitsPerSample = 16;
    const int32_t bytesPerSample = 2;
    const std::shared_ptr<AppContext> appContext;
    std::atomic<int32_t> state{Stopped};

  protected:
    explicit AudioMixer(std::shared_ptr<AppContext> context);

    // The speed of the speed controller, read once (100 without one; at least 1, as the players
    // play it). The caller holds `mixerMutex`.
    int32_t currentSpeed() const;
    // The clock's update(ms, speed, playing), when a clock is set.
    void updateClock(int64_t ms, int32_t speed, bool playing);
    // The clock's update(position(), speed, playing), when a clock is set.
    void holdClock(int32_t speed, bool playing);

    std::mutex mixerMutex;
    std::list<std::shared_ptr<PlayerBase>> players;
    std::shared_ptr<PlaybackPosController> positionController;
    std::shared_ptr<PlaybackSpeedController> speedController;
    int64_t endSample = 0;
    int64_t currentSample = 0;
    // Hundredths of a frame the blocks have advanced beyond `currentSample`: each block covers
    // frames x speed / 100 of the timeline exactly, so the position played never falls behind
    // the clock, which runs at the exact speed. Cleared wherever `currentSample` is set.
    int64_t advanceRemainder = 0;
    std::function<void()> finishCallback;
};

}  // namespace marqo
