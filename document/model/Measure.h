#pragma once
// The measure of one track at one measure header: its events in time order and the fret range
// of its notes.
//
// Thread safety: see Document.h. forEachEvent holds the measure's mutex; calculateMinMaxFrets
// writes the atomic fret range after computing it, so readers see the old or the new range.

#include <atomic>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "document/model/Event.h"
#include "document/model/MeasureHeader.h"
#include "document/model/Object.h"

namespace marqo {

class Document;
class Track;

class Measure : public Object {
  public:
    static std::shared_ptr<Measure> create(std::shared_ptr<MeasureHeader> header,
                                           const std::shared_ptr<Track>& track);

    // The measure, then its events (deep).
    std::shared_ptr<Object> findById(uint64_t id) override;

    // The document of the measure's track (null when gone).
    std::shared_ptr<Document> getDocument() const;
    // The track's measure after (before) this one; null at the ends.
    std::shared_ptr<Measure> getNextMeasure();
    std::shared_ptr<Measure> getPrevMeasure();
    // The next event of this measure after e; else the first event of the next measure (null
    // when there is none or it is empty; later measures are not searched).
    std::shared_ptr<Event> getEventAfter(const std::shared_ptr<Event>& e);
    // The mirror of getEventAfter.
    std::shared_ptr<Event> getEventBefore(const std::shared_ptr<Event>& e);
    // The size of the track's tuning.
    uint32_t getStringCount() const;
    // Narrows the fret range over every fretted note (fret 0 is skipped); a measure without one
    // gets INT_MAX / INT_MIN.
    void calculateMinMaxFrets();

    // Locks the measure's mutex and calls f for every event in order; an empty f throws
    // std::bad_function_call.
    void forEachEvent(const std::function<void(const std::shared_ptr<Event>&)>& f);

    // Shared by the measures of all tracks at this position.
    std::shared_ptr<MeasureHeader> header;
    std::weak_ptr<Track> track;
    // In time order; whoever appends an event sets its measure link.
    std::vector<std::shared_ptr<Event>> events;
    std::atomic<int32_t> maxFret{INT_MIN};
    std::atomic<int32_t> minFret{INT_MAX};

  private:
    friend class Event;
    int64_t indexOfEvent(const std::shared_ptr<Event>& e) const;
};

}  // namespace marqo
