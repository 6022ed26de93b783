#pragma once
// Undoable drags of the two timeline offsets: where the backing track starts and where the
// tablature's first measure begins. Both take the new absolute position in milliseconds and
// run once per mouse move inside the caller's transaction, which the caller ends with the
// document. The history must not be empty.
//
// Thread safety: as UndoRedo. The backing track's offsetFrames and the document's
// tabBegOffsetMs are atomics (the model's thread rule); the mixer may read the offset while a
// drag writes it.

#include <memory>

#include "document/edit/UndoRedo.h"
#include "document/model/PcmTrack.h"

namespace marqo {

class Document;

class AdjustPcmTrackOffset {
  public:
    // Moves the backing track to start at ms (before 0 counts as 0). Nothing happens without a
    // track. Its own transaction ends without the document, so the caller's outer transaction
    // records the version. Undo puts back the exact offset the track had, a negative one too.
    static void byDragging(const std::shared_ptr<UndoRedo>& history, std::shared_ptr<PcmTrack> track,
                           long long ms);
};

class AdjustTabTrackOffset {
  public:
    // Moves the tablature to begin at ms (before 0 counts as 0), then rescales the measure
    // lengths so that locked measures still end at their locks.
    static void byDragging(const std::shared_ptr<UndoRedo>& history,
                           const std::shared_ptr<Document>& document, long long ms);
};

}  // namespace marqo
