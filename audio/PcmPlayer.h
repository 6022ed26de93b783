#pragma once
// Plays a backing track (PcmTrack) into the mixer's blocks. At normal speed it copies the
// track's samples; at any other speed it time-stretches them by overlap-add of triangular
// grains aligned to each other (see GrainPlan), so the tempo changes and the pitch does not.
//
// The block's rate and channel count are the output's (the song timeline counts frames at the
// block's rate); the track keeps its own. Timeline frames map to the track's frames by the
// ratio of the rates, with linear interpolation between them, and channels are folded: output
// channel c is the mean of the track channels c, c + n, c + 2n, ... (n output channels), or
// track channel c mod m when the track has fewer (m) channels. A mono or 48 kHz track thus
// plays at its own speed and pitch, and nothing is written past the block.
//
// Thread safety: `fill`, `sourceId` and `hasSource` run on the mixer's side (worker threads
// under the mixer's lock, the UI thread when a player is added). The track is held weakly, so
// a backing track removed on the UI thread is met safely; its samples never change and its
// offset is read once per block. `mutex` guards `muted` and `volume`; `fillMutex` guards the
// stretch's state: the memory a stretched block is rendered in, kept from block to block so
// that a refill does not allocate, and the grains that carry the alignment into the next block.

#include "audio/GrainPlan.h"
#include "audio/PlayerBase.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace marqo {

class PcmTrack;
struct AppContext;

class PcmPlayer : public PlayerBase, public std::enable_shared_from_this<PcmPlayer> {
  public:
    // Yields the grain length in milliseconds; may throw when the value is not configured.
    using GrainMsSource = std::function<int32_t()>;

    // Grain length used when none is configured: the value the program's own configuration
    // ships with ("pcmPlayback/timeScale/frameTime" in config/playback.json).
    static constexpr int32_t kFallbackGrainMs = 40;

    // The grain length is the context configuration's "pcmPlayback/timeScale/frameTime",
    // read through its cached getter on every stretched block.
    static std::shared_ptr<PcmPlayer> create(const std::shared_ptr<AppContext>& appContext,
                                             const std::shared_ptr<PcmTrack>& track);
    // The grain length comes from `grainMs` (tests, tools).

    static std::shared_ptr<PcmPlayer> create(GrainMsSource grainMs, const std::shared_ptr<PcmTrack>& track);

    // Renders the whole block from timeline frame `samplePosition` at `speedPercent`. Returns 0
    // when the track is gone or the position lies at or after its end, else the timeline frames
    // the block's audio covers: (w x speed) / 100 (at least 1), w being the block's frames
    // before the track's end. A speed below 1 % plays at 1 % and a grain shorter than two
    // frames is two frames long, each logged once per player.
    int64_t fill(std::shared_ptr<DataBuffer> buffer, int64_t samplePosition, int32_t speedPercent) override;
    uint64_t sourceId() override;
    bool hasSource() override;

    bool isMuted();
    int32_t getVolume();
    void setMuted(bool value);
    // Percent; below 1 the player is silent, otherwise no gain is applied.
    void setVolume(int32_t percent);

  private:
    PcmPlayer(std::shared_ptr<AppContext> appContext, GrainMsSource grainMs,
              const std::shared_ptr<PcmTrack>& track);

    int32_t checkedSpeed(int32_t speed);
    int32_t configuredGrainMs();
    int64_t grainFrames(uint32_t trackRate);

    std::mutex mutex;
    bool muted = false;
    int32_t volume = 100;
    const std::shared_ptr<AppContext> appContext;
    const GrainMsSource grainMs;
    const std::weak_ptr<PcmTrack> track;
    std::atomic<bool> speedFallbackLogged{false};
    std::atomic<bool> grainFallbackLogged{false};
    std::mutex fillMutex;
    std::vector<int32_t> stretched;
    GrainPlan plan;
    // Where the last stretched block ended: its speed, and the stretched frame (at the block's
    // rate) that follows it.
    bool stretchPlanned = false;
    int32_t plannedSpeed = 0;
    int64_t nextStretched = 0;
};

}  // namespace marqo
