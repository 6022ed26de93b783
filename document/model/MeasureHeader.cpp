/*
 * Keeps the timing of one measure and fills its begin on demand. getBeginMs returns the cached
 * value or has the document compute it; the setters store their new value and then call
 * updateTimes, which asks the document to recompute only if a begin was already cached. The length
 * and signature also drive the conversion of ticks to milliseconds. The document and section are
 * held weakly, so both may be gone when a query runs.
 */
#include "document/model/MeasureHeader.h"

#include <limits>

#include "document/model/Document.h"
#include "document/model/Section.h"
#include "document/model/TimeMath.h"

namespace marqo {

std::shared_ptr<MeasureHeader> MeasureHeader::create(std::weak_ptr<Document> document, uint64_t index) {
    auto header = std::make_shared<MeasureHeader>();
    header->document = std::move(document);
    header->index = index;
    return header;
}

int32_t MeasureHeader::indexAsInt32() const {
    constexpr auto kMax = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
    // Capped because a plain cast could turn a large index negative: 3000000000 becomes
    // 2147483647.
    return static_cast<int32_t>(index > kMax ? kMax : index);
}

std::shared_ptr<Object> MeasureHeader::findById(uint64_t wanted) {
    return findSelf(wanted);
}

int64_t MeasureHeader::getBeginMs() {
    int64_t begin = beginMs.load(std::memory_order_acquire);
    if (begin != kNoBeginMs) return begin;
    if (auto doc = document.lock()) {
        doc->updateMeasureHeaderTimes(indexAsInt32());
        begin = beginMs.load(std::memory_order_acquire);
    }
    // The cache can still be empty here, for instance when the document is gone. Callers then get
    // 0 and never the sentinel; cachedBeginMs is the query that tells the two apart.
    return begin == kNoBeginMs ? 0 : begin;
}

int64_t MeasureHeader::getEndMs() {
    return timemath::addSaturated(getBeginMs(), lenMs.load(std::memory_order_relaxed));
}

std::optional<int64_t> MeasureHeader::cachedBeginMs() const {
    const int64_t begin = beginMs.load(std::memory_order_acquire);
    if (begin == kNoBeginMs) return std::nullopt;
    return begin;
}

int32_t MeasureHeader::getMeasureTicks() const {
    return timemath::measureTicks(numerator.load(std::memory_order_relaxed),
                                  denominator.load(std::memory_order_relaxed));
}

int64_t MeasureHeader::ticksToMs(int32_t ticks) const {
    // In 4/4 a measure has (4 << 18) / 4 = 262144 ticks, so with a length of 2000 ms, 65536 ticks
    // give 500 ms.
    return timemath::scaleTicks(lenMs.load(std::memory_order_relaxed), ticks, getMeasureTicks());
}

void MeasureHeader::setLenMs(int64_t ms) {
    lenMs.store(ms, std::memory_order_relaxed);
    updateTimes();
}

void MeasureHeader::setTimeSignature(int32_t newNumerator, int32_t newDenominator) {
    numerator.store(newNumerator, std::memory_order_relaxed);
    denominator.store(newDenominator, std::memory_order_relaxed);
    // Called once after both stores, so the recomputation does not start with only half of the
    // signature changed.
    updateTimes();
}

void MeasureHeader::updateTimes() {
    // The begins are recomputed in place rather than emptied first, so a reader on another
    // thread never finds an empty cache and never fills it itself.
    if (beginMs.load(std::memory_order_acquire) == kNoBeginMs) return;
    if (auto doc = document.lock()) {
        doc->updateMeasureHeaderTimes(indexAsInt32());
    }
}

void MeasureHeader::setSection(const std::shared_ptr<Section>& newSection) {
    if (!newSection) return;
    // The section is widened first, so a header never points at a section that has not yet been
    // told of its index.
    newSection->includeMeasure(index);
    section = newSection;
}

bool MeasureHeader::isSectionStart() const {
    auto s = section.lock();
    return s && s->firstMeasure == index;
}

}  // namespace marqo
