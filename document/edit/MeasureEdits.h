#pragma once
// Undoable changes of measure timing: a measure's end lock (the timeline position its end is
// pinned to) and the rescale of measure lengths that keeps every locked measure ending at its
// lock. Setting a lock runs as a drag: once per mouse move inside the caller's transaction,
// which then holds one record per changed value. The history must not be empty.
//
// Thread safety: as UndoRedo. Lengths, locks and begin times are the headers' atomics (the
// model's thread rule): a reader may see a rescale reach some headers before others.

#include <memory>

#include "document/edit/EditValue.h"
#include "document/edit/UndoRedo.h"

namespace marqo {

class Document;
class Measure;
class Object;

// The apply functions of the measure-header kinds: a length (the begin times that follow are
// recomputed) and an end lock. Other targets or values change nothing.
void applyMeasureHeaderLenMs(const std::shared_ptr<Object>& target,
                             const std::shared_ptr<EditValueBase>& value);
void applyMeasureHeaderEndLock(const std::shared_ptr<Object>& target,
                               const std::shared_ptr<EditValueBase>& value);

class AdjustMeasureLengths {
  public:
    // Rescales the lengths of each segment of headers (from after the previous locked header
    // to a locked one) so that the locked header ends at its lock; headers after the last lock
    // are left alone. The rounding works on running sums, so the segment's total is exact. A
    // segment is left unchanged when it has no length or when the lock would give one of its
    // measures a length of zero or less (a lock at or before the segment's begin).
    static void toEndLocks(const std::shared_ptr<UndoRedo>& history,
                           const std::shared_ptr<Document>& document);
};

class SetMeasureEndLock {
  public:
    // Pins the end of the measure's header to ms, then rescales the lengths to the locks.
    static void set(const std::shared_ptr<UndoRedo>& history, const std::shared_ptr<Measure>& measure,
                    long long ms);
};

class RemoveMeasureEndLock {
  public:
    // Clears the lock; the lengths stay as they are.
    static void set(const std::shared_ptr<UndoRedo>& history, const std::shared_ptr<Measure>& measure);
};

}  // namespace marqo
