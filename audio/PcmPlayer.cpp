#include "audio/PcmPlayer.h"

#include "app/context/AppContext.h"
#include "audio/GrainPlan.h"
#include "document/model/PcmTrack.h"
#include "foundation/base/Log.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace marqo {
namespace {

int64_t ceilDiv(int64_t a, int64_t b) {
    return -floorDiv(-a, b);
}

// Output channel c takes the mean of the track channels c, c + n, c + 2n, ... (n output
// channels), or, when the track has fewer channels, track channel c mod m.
struct ChannelFold {
    int64_t first;
    int64_t stride;
    int64_t count;
};

ChannelFold foldFor(int64_t outChannel, int64_t outChannels, int64_t trackChannels) {
    if (outChannel >= trackChannels) return {outChannel % trackChannels, 1, 1};
    return {outChannel, outChannels, (trackChannels - outChannel + outChannels - 1) / outChannels};
}

// Writes the output block from the stretched (or plain) frames at the track's rate: output
// frame j reads position frac + j x step of `frames`, interpolating linearly, and folds the
// channels; results saturate at the 16-bit limits.
void resampleInto(const std::vector<int32_t>& frames, int64_t trackChannels, double frac, double step,
                  DataBuffer& buffer, int64_t outFrames) {
    const int64_t outChannels = buffer.channels;
    const int64_t available = static_cast<int64_t>(frames.size()) / trackChannels;
    const bool identity = outChannels == trackChannels && frac == 0.0 && step == 1.0;
    for (int64_t j = 0; j < outFrames; ++j) {
        int16_t* out = buffer.samples.data() + j * outChannels;
        if (identity) {
            for (int64_t c = 0; c < outChannels; ++c)
                out[c] = saturateToSample(frames[j * trackChannels + c]);
            continue;
        }
        const double x = frac + static_cast<double>(j) * step;
        const int64_t i = static_cast<int64_t>(x);
        const double t = x - static_cast<double>(i);
        const int64_t next = std::min(i + 1, available - 1);
        for (int64_t c = 0; c < outChannels; ++c) {
            const ChannelFold fold = foldFor(c, outChannels, trackChannels);
            double sum = 0;
            for (int64_t k = 0, ch = fold.first; k < fold.count; ++k, ch += fold.stride) {
                const double a = frames[i * trackChannels + ch];
                const double b = frames[next * trackChannels + ch];
                sum += a + (b - a) * t;
            }
            out[c] = saturateToSample(std::llround(sum / static_cast<double>(fold.count)));
        }
    }
}

}  // namespace

std::shared_ptr<PcmPlayer> PcmPlayer::create(const std::shared_ptr<AppContext>& appContext,
                                             const std::shared_ptr<PcmTrack>& track) {
    return std::shared_ptr<PcmPlayer>(new PcmPlayer(appContext, nullptr, track));
}

std::shared_ptr<PcmPlayer> PcmPlayer::create(GrainMsSource grainMs, const std::shared_ptr<PcmTrack>& track) {
    return std::shared_ptr<PcmPlayer>(new PcmPlayer(nullptr, std::move(grainMs), track));
}

PcmPlayer::PcmPlayer(std::shared_ptr<AppContext> appContext, GrainMsSource grainMs,
                     const std::shared_ptr<PcmTrack>& track)
    : appContext(std::move(appContext)), grainMs(std::move(grainMs)), track(track) {}

bool PcmPlayer::isMuted() {
    std::lock_guard lock(mutex);
    return muted;
}

int32_t PcmPlayer::getVolume() {
    std::lock_guard lock(mutex);
    return volume;
}

void PcmPlayer::setMuted(bool value) {
    std::lock_guard lock(mutex);
    muted = value;
}

void PcmPlayer::setVolume(int32_t percent) {
    std::lock_guard lock(mutex);
    volume = percent;
}

uint64_t PcmPlayer::sourceId() {
    auto source = track.lock();
    return source ? source->id : 0;
}

bool PcmPlayer::hasSource() {
    return !track.expired();
}

int32_t PcmPlayer::checkedSpeed(int32_t speed) {
    if (speed >= 1) return speed;
    if (!speedFallbackLogged.exchange(true)) {
        logWarning("PcmPlayer: speed " + std::to_string(speed) + " % is below 1 %, playing at 1 %");
    }
    return 1;
}

int32_t PcmPlayer::configuredGrainMs() {
    if (grainMs) return grainMs();
    if (appContext) return appContext->config.getCachedInt(Config::IntKey::PcmPlaybackTimeScaleFrameTime);
    throw std::runtime_error("no configuration");
}

int64_t PcmPlayer::grainFrames(uint32_t trackRate) {
    int64_t ms = kFallbackGrainMs;
    try {
        ms = configuredGrainMs();
    } catch (const std::exception& e) {
        if (!grainFallbackLogged.exchange(true)) {
            logWarning(
                std::string("PcmPlayer: grain length \"pcmPlayback/timeScale/frameTime\" not available (") +
                e.what() + "), using " + std::to_string(kFallbackGrainMs) + " ms");
        }
    }
    const int64_t frames = static_cast<int64_t>(trackRate) * ms / 1000;
    if (frames >= 2) return frames;
    if (!grainFallbackLogged.exchange(true)) {
        logWarning("PcmPlayer: grain of " + std::to_string(ms) + " ms is shorter than two frames, using two");
    }
    return 2;
}

int64_t PcmPlayer::fill(std::shared_ptr<DataBuffer> buffer, int64_t pos, int32_t speedPercent) {
    if (!buffer) return 0;
    buffer->zero();
    auto source = track.lock();
    if (!source) return 0;
    const int64_t trackChannels = static_cast<int64_t>(source->channels);
    const int64_t trackRate = source->sampleRate;
    const int64_t outChannels = buffer->channels;
    const int64_t outRate = buffer->sampleRate;
    if (trackChannels < 1 || trackRate < 1 || outChannels < 1 || outRate < 1) return 0;
    const int32_t speed = checkedSpeed(speedPercent);

    const SourceFrames frames{source->samples.data(),
                              static_cast<int64_t>(source->samples.size()) / trackChannels, trackChannels,
                              source->offsetFrames.load()};
    // Never past the block's samples, whatever its header says.
    const int64_t outFrames =
        std::clamp<int64_t>(buffer->frames, 0, static_cast<int64_t>(buffer->samples.size()) / outChannels);

    // The track's end on the timeline, at the block's rate (rounded up).
    const int64_t end = ceilDiv((frames.offsetFrames + frames.frames) * outRate, trackRate);
    if (pos >= end || outFrames == 0) return 0;
    // Frames of this block before the track's end.
    const int64_t w = std::min(outFrames, ceilDiv((end - pos) * 100, speed));
    if (isMuted() || getVolume() < 1) return (w * speed) / 100;
    const int64_t covered = std::max<int64_t>(1, (w * speed) / 100);

    if (speed == 100 && trackRate == outRate && trackChannels == outChannels) {
        // The frames after w stay silent.
        source->readFrames(buffer->samples.data(), pos, w);
        return w;
    }

    std::lock_guard lock(fillMutex);
    // Output frame 0 lies at stretched frame O of the block's rate, O = pos x 100 / speed (at
    // speed 100 the stretched timeline is the song's own). A block that continues the last one
    // (same speed, its position where the last one's audio ended, to within the frame the
    // mixer's rounding may add) continues its stretched frames and its grains; any other block
    // starts afresh.
    const bool continues =
        stretchPlanned && speed == plannedSpeed && std::abs(pos * 100 - nextStretched * speed) <= 100 + speed;
    const int64_t stretchedOut = continues ? nextStretched : floorDiv(pos * 100, speed);
    stretchPlanned = speed != 100;
    plannedSpeed = speed;
    nextStretched = stretchedOut + outFrames;
    if (!continues) plan.restart();

    // The same frame at the track's rate, kept as a whole part and a fraction.
    const int64_t stretchedStart = floorDiv(stretchedOut * trackRate, outRate);
    const double frac = static_cast<double>(stretchedOut * trackRate - stretchedStart * outRate) /
                        static_cast<double>(outRate);
    const double step = static_cast<double>(trackRate) / static_cast<double>(outRate);
    const int64_t count = static_cast<int64_t>(frac + static_cast<double>(outFrames - 1) * step) + 2;
    stretched.assign(static_cast<size_t>(count * trackChannels), 0);

    if (speed == 100) {
        for (int64_t k = 0; k < count; ++k) {
            const int64_t dataFrame = stretchedStart + k - frames.offsetFrames;
            if (dataFrame < 0 || dataFrame >= frames.frames) continue;
            for (int64_t c = 0; c < trackChannels; ++c) {
                stretched[k * trackChannels + c] = frames.samples[dataFrame * trackChannels + c];
            }
        }
    } else {
        plan.plan(frames, stretchedStart, count, speed, grainFrames(source->sampleRate), trackRate);
        plan.render(frames, stretched.data(), count);
    }
    resampleInto(stretched, trackChannels, frac, step, *buffer, outFrames);
    return covered;
}

}  // namespace marqo
