/*
 * Builds a track's measures in header order and answers lookups by id, position and string. Both
 * neighbour queries rest on indexOfMeasure and turn its -1 into null. Of the methods here, only
 * forEachMeasure takes the track's mutex.
 */
#include "document/model/Track.h"

#include <algorithm>

#include "document/model/MeasureHeader.h"
#include "document/model/NoteNames.h"

namespace marqo {

std::shared_ptr<Track> Track::create(std::weak_ptr<Document> document,
                                     const std::vector<std::shared_ptr<MeasureHeader>>& headers) {
    auto track = std::make_shared<Track>();
    track->document = std::move(document);
    track->measures.reserve(headers.size());
    for (const auto& header : headers) track->measures.push_back(Measure::create(header, track));
    return track;
}

std::shared_ptr<Object> Track::findById(uint64_t wanted) {
    if (wanted == id) return shared_from_this();
    for (const auto& measure : measures) {
        if (auto found = measure->findById(wanted)) return found;
    }
    return nullptr;
}

int64_t Track::indexOfMeasure(const std::shared_ptr<Measure>& m) const {
    if (!m) return -1;
    // A measure normally sits at its header's index; look there first, then scan.
    if (m->header && m->header->index < measures.size() && measures[m->header->index] == m) {
        return static_cast<int64_t>(m->header->index);
    }
    // Reached when m has no header, its index is past the end, or another measure sits there.
    auto it = std::find(measures.begin(), measures.end(), m);
    return it == measures.end() ? -1 : static_cast<int64_t>(it - measures.begin());
}

std::shared_ptr<Measure> Track::getMeasureAfter(const std::shared_ptr<Measure>& m) const {
    const int64_t i = indexOfMeasure(m);
    // Without the i < 0 test, -1 would wrap to 0 after the + 1, and an absent measure would be
    // followed by the first one.
    if (i < 0 || static_cast<size_t>(i) + 1 >= measures.size()) return nullptr;
    return measures[static_cast<size_t>(i) + 1];
}

std::shared_ptr<Measure> Track::getMeasureBefore(const std::shared_ptr<Measure>& m) const {
    const int64_t i = indexOfMeasure(m);
    if (i <= 0) return nullptr;
    return measures[static_cast<size_t>(i) - 1];
}

void Track::setStringCount(int32_t count) {
    // The clamp comes before the cast, which would turn -1 into a huge size.
    tuning.resize(static_cast<size_t>(std::max(count, 0)), 0);
}

std::string Track::getTuningName() const {
    std::string result;
    for (int32_t note : tuning) result += noteNames[noteIndexOf(note)];
    return result;
}

const std::wstring& Track::getStringNoteName(int32_t string) const {
    if (string < 0 || static_cast<size_t>(string) >= tuning.size()) return emptyWideNoteName();
    return noteNamesWide[noteIndexOf(tuning[static_cast<size_t>(string)])];
}

void Track::forEachMeasure(const std::function<void(const std::shared_ptr<Measure>&)>& f) {
    // Checked up front, so an empty f throws even when there are no measures.
    if (!f) throw std::bad_function_call();
    // Held through all the callbacks, so a slow f keeps other users of this mutex waiting.
    std::lock_guard lock(mutex);
    for (const auto& measure : measures) f(measure);
}

}  // namespace marqo
