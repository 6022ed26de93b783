/*
 * Measures the time from each syllable to the next one of the same lyric line and turns it into
 * pixels. The events are first listed in order, then walked from last to first, so the following
 * syllable is already known at each step.
 */
#include "views/LyricRoom.h"

#include "document/model/Event.h"
#include "document/model/Measure.h"
#include "document/model/Track.h"

namespace marqo {

namespace {

constexpr int64_t kNone = -1;

// The begin of the first event of `m` with a syllable of the line, or kNone.
int64_t firstSyllableMs(Measure& m, uint64_t lyricLine) {
    int64_t first = kNone;
    m.forEachEvent([&](const std::shared_ptr<Event>& event) {
        if (first == kNone && event->getLyricBeat(lyricLine)) first = event->getBeginMs();
    });
    return first;
}

}  // namespace

std::vector<float> lyricRooms(const std::shared_ptr<Measure>& m, uint64_t lyricLine, double pixelsPerSecond,
                              float gap) {
    std::vector<int64_t> begins;
    if (!m) return {};
    m->forEachEvent([&](const std::shared_ptr<Event>& event) {
        // Events without a syllable keep a place, so that the result has one entry per event.
        begins.push_back(event->getLyricBeat(lyricLine) ? event->getBeginMs() : kNone);
    });
    int64_t next = kNone;
    const auto track = m->track.lock();
    if (const auto after = track ? track->getMeasureAfter(m) : nullptr)
        next = firstSyllableMs(*after, lyricLine);
    std::vector<float> rooms(begins.size(), -1.0f);
    for (size_t i = begins.size(); i-- > 0;) {
        if (begins[i] == kNone) continue;
        // With 200 pixels per second, a gap of 10 and begins at 1000 and 1500 ms, the earlier
        // syllable gets 200 * 500 / 1000 - 10 = 90 pixels.
        if (next != kNone)
            rooms[i] =
                static_cast<float>(pixelsPerSecond * static_cast<double>(next - begins[i]) / 1000.0) - gap;
        next = begins[i];
    }
    return rooms;
}

}  // namespace marqo
