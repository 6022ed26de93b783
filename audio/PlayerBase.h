#pragma once
// A source of output blocks for the mixer.
//
// Thread safety: the mixer calls every operation under its own lock, from worker threads
// (refills) and the UI thread (adding a player).

#include "audio/DataBuffer.h"

#include <cstdint>
#include <memory>

namespace marqo {

class PlayerBase {
  public:
    virtual ~PlayerBase() = default;

    // Renders the block that starts at `samplePosition`, a frame of the song timeline at the
    // buffer's rate, played at `speedPercent` (the block then covers frames x speed / 100 of
    // the timeline). Returns 0 when it produced nothing, else a positive count.
    virtual int64_t fill(std::shared_ptr<DataBuffer> buffer, int64_t samplePosition,
                         int32_t speedPercent) = 0;

    // The id of the source, 0 when the source is gone.
    virtual uint64_t sourceId() = 0;

    virtual bool hasSource() = 0;
};

}  // namespace marqo
