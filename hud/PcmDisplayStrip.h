#pragma once
// One waveform band of the overview (the band at its top, or the one behind a track strip): a
// list of segments, ordered by start column and contiguous, created as they scroll into view and
// dropped as they leave it. Only segment placements change while the band scrolls by less than a
// segment. The owner empties the list when the band's content changes (zoom, document, offset).
//
// Thread safety: rendering thread only.

#include <cstdint>
#include <list>
#include <memory>

#include "hud/PcmDispSegment.h"
#include "views/Rect.h"

namespace brisel {
class Node;
}

namespace marqo {

struct AppContext;
class PcmDisplay;
class PcmTextureCache;

class PcmDisplayStrip {
  public:
    // The width of a segment when no usable one is configured.
    static constexpr int kFallbackSegmentSize = 256;
    // The widest segment: a row's texture is a segment wide, and every OpenGL takes 2048 texels.
    static constexpr int kMaxSegmentSize = 2048;

    // `joined`: one row of all channels; otherwise one row per channel. `colour` is 0xBBGGRR.
    explicit PcmDisplayStrip(std::shared_ptr<AppContext> context, bool joined = false, int colour = 0);

    // Once per frame: segments cover the columns scrollColumn .. scrollColumn + width of `rect`
    // (the grid offset by rect.left), each placed at start - scrollColumn; new ones are made
    // `rect`'s height tall under `parent` (which may be empty).
    void update(int scrollColumn, const Rect& rect, PcmDisplay& display, PcmTextureCache& cache,
                const std::shared_ptr<brisel::Node>& parent);
    void clear() { segments.clear(); }

    std::shared_ptr<AppContext> context;
    std::list<std::shared_ptr<PcmDispSegment>> segments;
    bool joined;
    int colour;
    // Columns per segment: "overview/pcmDisplay/segmentSize", checked by the owner.
    int segmentSize = kFallbackSegmentSize;
};

}  // namespace marqo
