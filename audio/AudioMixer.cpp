/*
 * Holds the device-independent half of the mixer: timeline position, end position, player list and
 * the reporting to the playback clock. Public methods take the mixer lock themselves, whereas stop
 * and the clock and speed helpers expect it to be held already, since the mutex is not recursive.
 */
#include "audio/AudioMixer.h"

#include "app/context/AppContext.h"
#include "audio/PlaybackPosController.h"
#include "audio/PlaybackSpeedController.h"
#include "audio/PlayerBase.h"

namespace marqo {

AudioMixer::AudioMixer(std::shared_ptr<AppContext> context) : appContext(std::move(context)) {}

void AudioMixer::setPosition(int64_t ms) {
    std::lock_guard lock(mixerMutex);
    // Without a clock the request is dropped entirely, the sample position included.
    if (!positionController) return;
    currentSample = msToSamples(ms);
    advanceRemainder = 0;
    // While playing, the next finished block corrects the clock.
    if (state != Playing) updateClock(ms, currentSpeed(), false);
}

void AudioMixer::stop() {
    // When already stopped nothing is touched, so players added before play stay in the list.
    if (state == Stopped) return;
    state = Stopped;
    currentSample = 0;
    advanceRemainder = 0;
    holdClock(currentSpeed(), false);
    players.clear();
}

void AudioMixer::addPlayer(std::shared_ptr<PlayerBase> player) {
    std::lock_guard lock(mixerMutex);
    const uint64_t id = player->sourceId();
    // Removing the same source first keeps a track that is added twice from being mixed twice.
    players.remove_if(
        [&](const std::shared_ptr<PlayerBase>& p) { return !p->hasSource() || p->sourceId() == id; });
    players.push_back(std::move(player));
}

void AudioMixer::setEndPosition(int64_t ms) {
    std::lock_guard lock(mixerMutex);
    endSample = ms * sampleRate / 1000;
}

int64_t AudioMixer::msToSamples(int64_t ms) const {
    // Example: 10 ms gives 441 samples, and -1 ms gives -44.
    return static_cast<int32_t>(ms * sampleRate / 1000);
}

void AudioMixer::setPositionController(std::shared_ptr<PlaybackPosController> clock) {
    std::lock_guard lock(mixerMutex);
    positionController = std::move(clock);
}

void AudioMixer::setSpeedController(std::shared_ptr<PlaybackSpeedController> speed) {
    std::lock_guard lock(mixerMutex);
    speedController = std::move(speed);
}

void AudioMixer::setFinishCallback(std::function<void()> callback) {
    std::lock_guard lock(mixerMutex);
    finishCallback = std::move(callback);
}

int64_t AudioMixer::getCurrentSample() {
    std::lock_guard lock(mixerMutex);
    return currentSample;
}

int64_t AudioMixer::getEndSample() {
    std::lock_guard lock(mixerMutex);
    return endSample;
}

size_t AudioMixer::playerCount() {
    std::lock_guard lock(mixerMutex);
    return players.size();
}

int32_t AudioMixer::currentSpeed() const {
    if (!speedController) return 100;
    const int32_t speed = speedController->speedPercent.load();
    // At 0 percent a block would advance the timeline by nothing and the end would never be
    // reached.
    return speed < 1 ? 1 : speed;
}

void AudioMixer::updateClock(int64_t ms, int32_t speed, bool playing) {
    if (!positionController) return;
    // Read before update, which is given the new flag; afterwards a start could no longer be told
    // from running on.
    const bool wasPlaying = positionController->playing.load();
    positionController->update(ms, speed, playing);
    // A clock that starts, stops (the end of the song too) or moves while held is drawn at once;
    // while it runs the views draw every frame by themselves.
    if (appContext && (!playing || !wasPlaying)) appContext->frames.request();
}

void AudioMixer::holdClock(int32_t speed, bool playing) {
    if (positionController) updateClock(positionController->position(), speed, playing);
}

}  // namespace marqo
