#include "document/edit/MeasureEdits.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "document/edit/EditKind.h"
#include "document/edit/EditSteps.h"
#include "document/edit/TransactionScope.h"
#include "document/model/Document.h"
#include "document/model/TimeMath.h"

namespace marqo {

namespace {

// round(cumulative * scale) as the rescale does it: + 0.5, then truncation toward zero.
// Empty when the result does not fit in 64 bits.
std::optional<long long> roundScaled(long long cumulative, double scale) {
    const double scaled = static_cast<double>(cumulative) * scale + 0.5;
    // 2^63 is exact in a double; NaN fails both tests.
    constexpr double kLimit = 9223372036854775808.0;
    if (!(scaled > -kLimit && scaled < kLimit)) return std::nullopt;
    return static_cast<long long>(scaled);
}

// The rescaled lengths of headers [first, last], or empty when the segment must stay as it is:
// no length to scale, a result out of range, or a length changed to zero or less.
std::optional<std::vector<long long>> rescaledLengths(
    const std::vector<std::shared_ptr<MeasureHeader>>& headers, size_t first, size_t last, long long lock) {
    const long long a = headers[first]->getBeginMs();
    const long long b = headers[last]->getEndMs();
    if (b == a) return std::nullopt;
    const double scale = (static_cast<double>(lock) - static_cast<double>(a)) /
                         (static_cast<double>(b) - static_cast<double>(a));
    std::vector<long long> lengths;
    lengths.reserve(last - first + 1);
    long long cumulative = 0;
    long long previous = 0;
    for (size_t k = first; k <= last; ++k) {
        const long long len = headers[k]->lenMs.load(std::memory_order_relaxed);
        cumulative = timemath::addSaturated(cumulative, len);
        const auto rounded = roundScaled(cumulative, scale);
        if (!rounded) return std::nullopt;
        long long newLen = 0;
        if (__builtin_sub_overflow(*rounded, previous, &newLen)) return std::nullopt;
        // A measure pushed to no length (or less) has no place on the timeline.
        if (newLen != len && newLen <= 0) return std::nullopt;
        lengths.push_back(newLen);
        previous = *rounded;
    }
    return lengths;
}

// Records and writes the segment's changed lengths. Each record's apply function refreshes the
// begin times from its header on, which for a whole segment would cost the square of the song's
// length on every mouse move; here the lengths are written first and the begins refreshed once,
// which leaves the same times (readers may see them late for a frame, as the model allows).
void applySegment(const std::shared_ptr<UndoRedo>& history, const std::shared_ptr<Document>& document,
                  size_t first, const std::vector<long long>& lengths) {
    const auto& headers = document->measureHeaders;
    TransactionScope scope(history, document);
    {
        // Also when recording fails part way: the lengths written so far stay consistent.
        struct RefreshBegins {
            const std::shared_ptr<MeasureHeader>& from;
            ~RefreshBegins() { from->updateTimes(); }
        } refresh{headers[first]};
        for (size_t k = 0; k < lengths.size(); ++k) {
            const auto& header = headers[first + k];
            const long long len = header->lenMs.load(std::memory_order_relaxed);
            if (lengths[k] == len) continue;
            EditRecord record(editkind::kMeasureLength, header, EditValue<long long>::make(len),
                              EditValue<long long>::make(lengths[k]), applyMeasureHeaderLenMs);
            header->lenMs.store(lengths[k], std::memory_order_relaxed);
            history->addRecord(record);
        }
    }
    scope.end();
}

}  // namespace

void applyMeasureHeaderLenMs(const std::shared_ptr<Object>& target,
                             const std::shared_ptr<EditValueBase>& value) {
    auto header = std::dynamic_pointer_cast<MeasureHeader>(target);
    const long long* ms = editValueAs<long long>(value);
    if (header && ms) header->setLenMs(*ms);
}

void applyMeasureHeaderEndLock(const std::shared_ptr<Object>& target,
                               const std::shared_ptr<EditValueBase>& value) {
    auto header = std::dynamic_pointer_cast<MeasureHeader>(target);
    const long long* ms = editValueAs<long long>(value);
    if (header && ms) header->endLockMs.store(*ms, std::memory_order_relaxed);
}

void AdjustMeasureLengths::toEndLocks(const std::shared_ptr<UndoRedo>& history,
                                      const std::shared_ptr<Document>& document) {
    if (!document) return;
    const auto& headers = document->measureHeaders;
    const size_t count = std::min(headers.size(), static_cast<size_t>(std::numeric_limits<int32_t>::max()));
    size_t first = 0;  // the header after the previous locked one
    for (size_t i = 0; i < count; ++i) {
        const long long lock = headers[i]->endLockMs.load(std::memory_order_relaxed);
        if (lock <= 0) continue;
        // Read after the previous segment was applied, so this one starts at the previous lock.
        if (auto lengths = rescaledLengths(headers, first, i, lock)) {
            applySegment(history, document, first, *lengths);
        }
        first = i + 1;
    }
}

void SetMeasureEndLock::set(const std::shared_ptr<UndoRedo>& history, const std::shared_ptr<Measure>& measure,
                            long long ms) {
    if (!measure || !measure->header) return;
    const auto& header = measure->header;
    auto document = measure->getDocument();
    TransactionScope scope(history, document);
    applyAndRecord(*history,
                   EditRecord(editkind::kMeasureEndLock, header,
                              EditValue<long long>::make(header->endLockMs.load(std::memory_order_relaxed)),
                              EditValue<long long>::make(ms), applyMeasureHeaderEndLock));
    AdjustMeasureLengths::toEndLocks(history, document);
    scope.end();
}

void RemoveMeasureEndLock::set(const std::shared_ptr<UndoRedo>& history,
                               const std::shared_ptr<Measure>& measure) {
    if (!measure || !measure->header) return;
    const auto& header = measure->header;
    TransactionScope scope(history, measure->getDocument());
    applyAndRecord(*history,
                   EditRecord(editkind::kMeasureEndLock, header,
                              EditValue<long long>::make(header->endLockMs.load(std::memory_order_relaxed)),
                              EditValue<long long>::make(0), applyMeasureHeaderEndLock));
    scope.end();
}

}  // namespace marqo
