/*
 * Moves between the events of a track across measure borders and computes the range of fretted
 * notes in a measure. Neighbours are found by identity: first in this measure's events, then
 * through the weakly held track in the adjacent measure. When the track is gone, the queries that
 * need it give null or 0. The fret range is gathered through forEachEvent, so it is read under the
 * measure's mutex.
 */
#include "document/model/Measure.h"

#include <algorithm>

#include "document/model/Track.h"

namespace marqo {

std::shared_ptr<Measure> Measure::create(std::shared_ptr<MeasureHeader> header,
                                         const std::shared_ptr<Track>& track) {
    auto measure = std::make_shared<Measure>();
    measure->header = std::move(header);
    measure->track = track;
    return measure;
}

std::shared_ptr<Object> Measure::findById(uint64_t wanted) {
    if (wanted == id) return shared_from_this();
    for (const auto& event : events) {
        if (auto found = event->findById(wanted)) return found;
    }
    return nullptr;
}

std::shared_ptr<Document> Measure::getDocument() const {
    auto t = track.lock();
    return t ? t->document.lock() : nullptr;
}

std::shared_ptr<Measure> Measure::getNextMeasure() {
    auto t = track.lock();
    return t ? t->getMeasureAfter(sharedAs<Measure>()) : nullptr;
}

std::shared_ptr<Measure> Measure::getPrevMeasure() {
    auto t = track.lock();
    return t ? t->getMeasureBefore(sharedAs<Measure>()) : nullptr;
}

int64_t Measure::indexOfEvent(const std::shared_ptr<Event>& e) const {
    auto it = std::find(events.begin(), events.end(), e);
    return it == events.end() ? -1 : static_cast<int64_t>(it - events.begin());
}

std::shared_ptr<Event> Measure::getEventAfter(const std::shared_ptr<Event>& e) {
    const int64_t i = indexOfEvent(e);
    // The last event fails this test, and so does an event that is not in this measure (index -1);
    // both continue with the next measure.
    if (i >= 0 && static_cast<size_t>(i) + 1 < events.size()) return events[static_cast<size_t>(i) + 1];
    auto next = getNextMeasure();
    if (!next || next->events.empty()) return nullptr;
    return next->events.front();
}

std::shared_ptr<Event> Measure::getEventBefore(const std::shared_ptr<Event>& e) {
    const int64_t i = indexOfEvent(e);
    // Index 0 and -1 both fall through to the previous measure, whose last event is the neighbour.
    if (i > 0) return events[static_cast<size_t>(i) - 1];
    auto prev = getPrevMeasure();
    if (!prev || prev->events.empty()) return nullptr;
    return prev->events.back();
}

uint32_t Measure::getStringCount() const {
    auto t = track.lock();
    return t ? static_cast<uint32_t>(t->tuning.size()) : 0;
}

void Measure::calculateMinMaxFrets() {
    // Computed aside and stored once, so a view never sees the reset extremes in between.
    int32_t lo = INT_MAX;
    int32_t hi = INT_MIN;
    forEachEvent([&](const std::shared_ptr<Event>& event) {
        for (const auto& note : event->notes) {
            // Open strings would pull the minimum to 0: frets 0, 3 and 7 give the range 3 to 7.
            if (note->fret == 0) continue;
            lo = std::min(lo, note->fret);
            hi = std::max(hi, note->fret);
        }
    });
    minFret.store(lo, std::memory_order_relaxed);
    maxFret.store(hi, std::memory_order_relaxed);
}

void Measure::forEachEvent(const std::function<void(const std::shared_ptr<Event>&)>& f) {
    // Checked before the loop so that an empty f throws even for a measure without events.
    if (!f) throw std::bad_function_call();
    // The mutex is not recursive and stays held while f runs, so f must not call forEachEvent or
    // calculateMinMaxFrets on this same measure.
    std::lock_guard lock(mutex);
    for (const auto& event : events) f(event);
}

}  // namespace marqo
