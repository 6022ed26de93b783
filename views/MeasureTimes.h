#pragma once
// What a 3D chord view needs of the measure view that made it: where the measure begins on the
// playback timeline (the tab begin offset plus the lengths of the measures before it).
//
// Thread safety: rendering thread only.

#include <cstdint>

namespace marqo {

class MeasureTimes {
  public:
    virtual ~MeasureTimes() = default;
    virtual int64_t getBeginMs() const = 0;
};

}  // namespace marqo
