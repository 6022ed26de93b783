/*
 * Supplies the smallest and largest sample for each pixel column of the waveform, computed on
 * first request and stored per channel. setTrack fixes the track and empties the store, and peakAt
 * and joinedPeakAt fill it through peakLocked. The stored pairs don't record their zoom, so
 * setTrack has to run after a zoom change before columns are read. One mutex guards the track, the
 * zoom and the store, and the track is held weakly.
 */
#include "hud/PcmDisplay.h"

#include <algorithm>
#include <cmath>

#include "audio/TimeZoomController.h"
#include "document/model/PcmTrack.h"
#include "foundation/base/Limits.h"
#include "hud/OverviewMath.h"

namespace marqo {

PcmDisplay::PcmDisplay(std::shared_ptr<TimeZoomController> zoom) : timeZoom(std::move(zoom)) {}

void PcmDisplay::setTrack(const std::shared_ptr<PcmTrack>& newTrack, bool force) {
    std::lock_guard lock(mutex);
    track = newTrack;
    const double pps = timeZoom->value;
    const int z = overview::saturateInt(pps * 1000 / 1000);
    // The same whole-number zoom keeps the stored columns unless force is set.
    if (z == zoomPps && !force) return;
    peaks.clear();
    peaks.shrink_to_fit();
    if (!newTrack) return;
    // At least one channel, matching channelCount and joinedPeakAt, which count a track without
    // channels as one.
    peaks.resize(std::max<uint64_t>(newTrack->channels, 1));
    zoomPps = z;
    // Capacity only: the columns fill in as they are asked for. A negative end reserves nothing,
    // a far one no more than the cap.
    const double wanted = pps * static_cast<double>(newTrack->getEndMs()) / 1000;
    // At 50 pixels per second, a track ending at 180000 ms reserves 9000 columns. Clamping would
    // let a not-a-number through to the cast, so it is replaced by 0 first.
    const auto reserve = static_cast<size_t>(std::clamp<double>(
        std::isnan(wanted) ? 0 : wanted, 0, static_cast<double>(limits::kPcmPeakMaxColumns)));
    for (auto& channel : peaks) channel.reserve(reserve);
}

void PcmDisplay::refresh() {
    std::shared_ptr<PcmTrack> live;
    {
        // The block ends before setTrack is called, because setTrack takes the same mutex. Force
        // is needed there, as the zoom is usually unchanged.
        std::lock_guard lock(mutex);
        live = track.lock();
    }
    setTrack(live, true);
}

int PcmDisplay::channelCount() {
    std::lock_guard lock(mutex);
    const auto live = track.lock();
    if (!live || live->channels == 0) return 1;
    return static_cast<int>(live->channels);
}

// The caller must hold the mutex.
PcmDisplay::Peak PcmDisplay::peakLocked(const std::shared_ptr<PcmTrack>& live, int channel, int column) {
    if (column < 0 || peaks.empty() || channel < 0 || static_cast<size_t>(channel) >= peaks.size())
        return kNotComputed;
    const double pps = timeZoom->value;
    const auto compute = [&]() -> Peak {
        if (!live || !(pps > 0)) return kNotComputed;
        // Each column starts at the millisecond where the one before ends: at 30 pixels per second
        // column 1 covers 33 to 66 and column 2 covers 66 to 100.
        const int a = overview::saturateInt(std::trunc(column * 1000.0 / pps));
        const int b = overview::saturateInt(std::trunc((column + 1.0) * 1000.0 / pps));
        const auto [lo, hi] = live->getMinMax(a, b, channel);
        return makePeak(lo, hi);
    };
    // Past the cap a column is computed every time and never stored.
    if (column >= limits::kPcmPeakMaxColumns) return compute();
    std::vector<Peak>& stored = peaks[static_cast<size_t>(channel)];
    // Columns skipped over are filled with kNotComputed. The reference below is taken after this,
    // since growing can move the storage.
    if (stored.size() < static_cast<size_t>(column) + 1)
        stored.resize(static_cast<size_t>(column) + 1, kNotComputed);
    Peak& p = stored[static_cast<size_t>(column)];
    // If the track is gone the result stays uncomputed, so a later call tries again.
    if (!isComputed(p)) p = compute();
    return p;
}

PcmDisplay::Peak PcmDisplay::peakAt(int channel, int column) {
    std::lock_guard lock(mutex);
    return peakLocked(track.lock(), channel, column);
}

PcmDisplay::Peak PcmDisplay::joinedPeakAt(int column) {
    std::lock_guard lock(mutex);
    const auto live = track.lock();
    const int channels = live && live->channels > 0 ? static_cast<int>(live->channels) : 1;
    // Starting inverted lets the first real pair replace both ends: (-100, 200) and (-300, 50)
    // join to (-300, 200).
    int16_t lo = 32767;
    int16_t hi = -32768;
    for (int c = 0; c < channels; ++c) {
        const Peak p = peakLocked(live, c, column);
        // A channel without a pair adds nothing (its stand-in values are not samples).
        if (!isComputed(p)) continue;
        lo = std::min(lo, minOf(p));
        hi = std::max(hi, maxOf(p));
    }
    return makePeak(lo, hi);
}

int PcmDisplay::zoomPixelsPerSecond() {
    std::lock_guard lock(mutex);
    return zoomPps;
}

// Counts up to the highest column asked for, gaps included: asking for column 99 alone gives 100.
size_t PcmDisplay::storedColumns(int channel) {
    std::lock_guard lock(mutex);
    if (channel < 0 || static_cast<size_t>(channel) >= peaks.size()) return 0;
    return peaks[static_cast<size_t>(channel)].size();
}

}  // namespace marqo
