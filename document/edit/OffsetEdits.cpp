#include "document/edit/OffsetEdits.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "document/edit/EditKind.h"
#include "document/edit/EditSteps.h"
#include "document/edit/MeasureEdits.h"
#include "document/edit/TransactionScope.h"
#include "document/model/Document.h"

namespace marqo {

namespace {

// Held at the range of the stored frame offset instead of wrapping, so a drag far to the right
// never turns into a negative offset.
int32_t toFrameOffset(long long frames) {
    return static_cast<int32_t>(std::clamp<long long>(frames, std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::max()));
}

// Writes the recorded frames as they are: the new value was clamped at 0 when it was made, and
// an old value is put back exactly, negative or not.
void applyPcmTrackOffset(const std::shared_ptr<Object>& target, const std::shared_ptr<EditValueBase>& value) {
    auto track = std::dynamic_pointer_cast<PcmTrack>(target);
    const long long* frames = editValueAs<long long>(value);
    if (track && frames) track->offsetFrames.store(toFrameOffset(*frames), std::memory_order_relaxed);
}

void applyTabOffset(const std::shared_ptr<Object>& target, const std::shared_ptr<EditValueBase>& value) {
    auto document = std::dynamic_pointer_cast<Document>(target);
    const long long* ms = editValueAs<long long>(value);
    if (!document || !ms) return;
    document->tabBegOffsetMs.store(*ms, std::memory_order_relaxed);
    document->updateMeasureHeaderTimes(0);
}

}  // namespace

void AdjustPcmTrackOffset::byDragging(const std::shared_ptr<UndoRedo>& history,
                                      std::shared_ptr<PcmTrack> track, long long ms) {
    if (!track) return;
    TransactionScope scope(history, nullptr);
    const long long frames = std::max<long long>(0, toFrameOffset(track->msToFrames(ms)));
    const long long old = track->offsetFrames.load(std::memory_order_relaxed);
    applyAndRecord(*history, EditRecord(editkind::kPcmTrackOffset, track, EditValue<long long>::make(old),
                                        EditValue<long long>::make(frames), applyPcmTrackOffset));
    scope.end();
}

void AdjustTabTrackOffset::byDragging(const std::shared_ptr<UndoRedo>& history,
                                      const std::shared_ptr<Document>& document, long long ms) {
    if (!document) return;
    TransactionScope scope(history, document);
    const long long old = document->tabBegOffsetMs.load(std::memory_order_relaxed);
    applyAndRecord(*history,
                   EditRecord(editkind::kTabOffset, document, EditValue<long long>::make(old),
                              EditValue<long long>::make(std::max<long long>(0, ms)), applyTabOffset));
    AdjustMeasureLengths::toEndLocks(history, document);
    scope.end();
}

}  // namespace marqo
