#pragma once
// One instrument track: its tuning and one measure per measure header.
//
// Thread safety: see Document.h. forEachMeasure holds the track's mutex (taken before any of
// its measures' mutexes).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/model/Measure.h"
#include "document/model/Object.h"

namespace marqo {

class Document;
class MeasureHeader;

class Track : public Object {
  public:
    // A track with one measure per header, in header order.
    static std::shared_ptr<Track> create(std::weak_ptr<Document> document,
                                         const std::vector<std::shared_ptr<MeasureHeader>>& headers);

    // The track, then its measures (deep).
    std::shared_ptr<Object> findById(uint64_t id) override;

    // The measure after (before) m in measures; null when m is the last (first) or absent.
    std::shared_ptr<Measure> getMeasureAfter(const std::shared_ptr<Measure>& m) const;
    std::shared_ptr<Measure> getMeasureBefore(const std::shared_ptr<Measure>& m) const;
    // Position of m in measures (by identity), or -1.
    int64_t indexOfMeasure(const std::shared_ptr<Measure>& m) const;

    // Resizes tuning: new strings get note number 0, surplus ones are dropped (a negative count
    // leaves no string).
    void setStringCount(int32_t count);
    // The tuning's note names in string order, such as "EADGBE".
    std::string getTuningName() const;
    // The name of a string's tuning note; empty for a string the track does not have.
    const std::wstring& getStringNoteName(int32_t string) const;

    // Locks the track's mutex and calls f for every measure in order; an empty f throws
    // std::bad_function_call.
    void forEachMeasure(const std::function<void(const std::shared_ptr<Measure>&)>& f);

    std::weak_ptr<Document> document;
    // One per measure header, in header order.
    std::vector<std::shared_ptr<Measure>> measures;
    // Note number per string, string 0 first (MIDI numbers, lowest string first, from import).
    std::vector<int32_t> tuning;
    std::string name;
};

}  // namespace marqo
