#pragma once
// Small helpers that build model trees the way the importer does.

#include <memory>
#include <vector>

#include "document/model/Document.h"

namespace marqo::testing {

// Appends an event to a measure and links it back, as the importer does.
inline std::shared_ptr<Event> appendEvent(const std::shared_ptr<Measure>& measure, int32_t positionTicks,
                                          int32_t durationTicks) {
    auto event = Event::create(positionTicks, durationTicks);
    event->measure = measure;
    measure->events.push_back(event);
    return event;
}

// Adds a note to an event and links it back, as the importer does.
inline std::shared_ptr<Note> appendNote(const std::shared_ptr<Event>& event, int32_t string, int32_t fret) {
    auto note = Note::create(string, fret);
    event->addNote(note);
    note->event = event;
    return note;
}

// A document with the given header lengths (4/4) and tab offset, and `trackCount` six-string
// tracks in standard tuning.
inline std::shared_ptr<Document> makeDocument(const std::vector<int64_t>& lengths, int64_t tabOffset = 0,
                                              int trackCount = 1) {
    auto doc = Document::create();
    doc->tabBegOffsetMs = tabOffset;
    for (int i = 0; i < trackCount; ++i) {
        auto track = doc->addTrack();
        track->tuning = {40, 45, 50, 55, 59, 64};
    }
    for (int64_t len : lengths) {
        const uint64_t index = doc->addMeasureHeader();
        doc->measureHeaders[index]->setLenMs(len);
    }
    return doc;
}

}  // namespace marqo::testing
