#pragma once
// Marks every stroke that repeats the stroke before it in the same measure unchanged and close
// behind it (Event::strokeRepeat). The first stroke of a measure is never compared, so nothing
// is marked across a bar line.
//
// Thread safety: runs on one worker thread while renderers read. It holds each track's lock
// while it walks the track and reads the events without their measures' locks (the structure is
// fixed once the document is shared); the flags are atomics.

#include <memory>

#include "document/model/Document.h"

namespace marqo {

class StrokeRepeatsPostprocessor {
  public:
    void calculate(const std::shared_ptr<Document>& document);
};

}  // namespace marqo
