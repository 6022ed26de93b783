#pragma once
// The peaks of the backing track as the overview draws them: for every pixel column of the
// timeline at the overview's zoom and for every channel, the smallest and largest sample in the
// time the column covers (column p covers p x 1000 / pps to (p + 1) x 1000 / pps ms). A pair is
// computed the first time it is asked for and kept until the zoom's whole part changes or the
// track is set again with force (after an offset drag, which moves the samples against the
// timeline).
//
// A peak pair is one 32-bit value: the minimum as signed 16 bits in the low half, the maximum in
// the high half. A pair whose maximum is below its minimum (kNotComputed among them) means "not
// computed".
//
// Thread safety: every operation takes `mutex`; all callers run on the rendering thread.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace marqo {

class PcmTrack;
class TimeZoomController;

class PcmDisplay {
  public:
    using Peak = uint32_t;
    // The pair (min 1, max -1).
    static constexpr Peak kNotComputed = 0xFFFF0001u;

    static Peak makePeak(int16_t minimum, int16_t maximum) {
        return static_cast<uint32_t>(static_cast<uint16_t>(minimum)) |
               (static_cast<uint32_t>(static_cast<uint16_t>(maximum)) << 16);
    }
    static int16_t minOf(Peak p) { return static_cast<int16_t>(p & 0xFFFFu); }
    static int16_t maxOf(Peak p) { return static_cast<int16_t>(p >> 16); }
    static bool isComputed(Peak p) { return maxOf(p) >= minOf(p); }

    explicit PcmDisplay(std::shared_ptr<TimeZoomController> timeZoom);
    PcmDisplay(const PcmDisplay&) = delete;
    PcmDisplay& operator=(const PcmDisplay&) = delete;

    // Remembers the track; drops the peaks when forced or when the zoom's whole part changed.
    void setTrack(const std::shared_ptr<PcmTrack>& track, bool force);
    // setTrack(the remembered track, true).
    void refresh();
    // The live track's channel count; 1 without one.
    int channelCount();
    // One channel's pair; not computed left of time 0, without peaks or once the track is gone.
    Peak peakAt(int channel, int column);
    // The pair joined over all channels.
    Peak joinedPeakAt(int column);

    // The whole part of the zoom the peaks were made for (0 before the first track).
    int zoomPixelsPerSecond();
    // Columns stored for a channel (for tests).
    size_t storedColumns(int channel);

  private:
    Peak peakLocked(const std::shared_ptr<PcmTrack>& track, int channel, int column);

    std::mutex mutex;
    std::weak_ptr<PcmTrack> track;
    std::shared_ptr<TimeZoomController> timeZoom;
    int zoomPps = 0;
    std::vector<std::vector<Peak>> peaks;
};

}  // namespace marqo
