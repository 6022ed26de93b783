#pragma once
// The timing of one measure, shared by the measures of every track at that position: time
// signature, length in milliseconds, the user's end lock and the cached begin on the timeline.
//
// Thread safety: the values that edits change after the document is shared (lengths, end
// locks, time signature and the begin cache) are atomics; see Document.h for the rule.

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include "document/model/Object.h"

namespace marqo {

class Document;
class Section;

class MeasureHeader : public Object {
  public:
    // The begin cache holds this while it is empty.
    static constexpr int64_t kNoBeginMs = std::numeric_limits<int64_t>::min();

    static std::shared_ptr<MeasureHeader> create(std::weak_ptr<Document> document, uint64_t index);

    std::shared_ptr<Object> findById(uint64_t id) override;

    // Timeline begin of the measure; filled through the document when the cache is empty.
    int64_t getBeginMs();
    // getBeginMs() + lenMs.
    int64_t getEndMs();
    // The cached begin, or empty when it has not been computed.
    std::optional<int64_t> cachedBeginMs() const;
    // Ticks of this measure converted with its length: (lenMs * ticks) / measureTicks. A time
    // signature of no tick length (numerator or denominator 0) converts everything to 0.
    int64_t ticksToMs(int32_t ticks) const;
    // (numerator << 18) / denominator in signed 32-bit arithmetic; 0 for a denominator of 0.
    int32_t getMeasureTicks() const;

    // Each stores its value and then refreshes the begin times from this header on.
    void setLenMs(int64_t ms);
    void setTimeSignature(int32_t numerator, int32_t denominator);
    // Recomputes the begins from this header on when they were computed; otherwise leaves them
    // to the next query.
    void updateTimes();

    // With a section: widens it to this header and points at it. A null section changes nothing.
    void setSection(const std::shared_ptr<Section>& section);
    // The section is alive and starts at this header.
    bool isSectionStart() const;

    std::weak_ptr<Document> document;
    // Cached timeline begin; kNoBeginMs while empty. When header i holds a begin, so do all
    // later headers.
    std::atomic<int64_t> beginMs{kNoBeginMs};
    std::weak_ptr<Section> section;
    // Position in the document's measureHeaders.
    uint64_t index = 0;
    // The measure of the tablature file this one was made from (repeats expanded).
    int32_t sourceMeasureIndex = 0;
    std::atomic<int32_t> numerator{4};
    std::atomic<int32_t> denominator{4};
    // Timeline position (ms) the user pinned this measure's end to; 0 or less means none.
    std::atomic<int64_t> endLockMs{0};
    // Length of the measure in ms.
    std::atomic<int64_t> lenMs{0};

  private:
    int32_t indexAsInt32() const;
};

}  // namespace marqo
