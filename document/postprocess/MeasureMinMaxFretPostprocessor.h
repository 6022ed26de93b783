#pragma once
// Stores in every measure of every track the lowest and highest fret its notes use, open
// strings aside (Measure::minFret / maxFret).
//
// Thread safety: runs on one worker thread while renderers read. It holds each track's lock
// while it walks the track and, in turn, each measure's lock; the range is stored in the
// measure's atomics once computed, so a reader sees the old or the new range.

#include <memory>

#include "document/model/Document.h"

namespace marqo {

class MeasureMinMaxFretPostprocessor {
  public:
    void calculate(const std::shared_ptr<Document>& document);
};

}  // namespace marqo
