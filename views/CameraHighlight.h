#pragma once
// The 3D camera's weight for one fret: an envelope the fretboard lights exactly like the fret
// itself; its light is the weight. No scene node.
//
// Thread safety: rendering thread only, like the fretboard.

#include <cstdint>
#include <memory>

#include "app/context/AppContext.h"
#include "views/HighlightEnvelope.h"

namespace marqo {

class CameraHighlight {
  public:
    // A missing key throws.
    static std::shared_ptr<CameraHighlight> create(const std::shared_ptr<AppContext>& appContext) {
        auto highlight = std::make_shared<CameraHighlight>();
        highlight->envelope.initFromConfig(appContext->config, "marqo3dView/cameraHihglight/");
        return highlight;
    }

    void highlight(int64_t nowMs, int64_t distanceMs) { envelope.highlight(nowMs, distanceMs); }
    void update(int64_t nowMs) { envelope.update(nowMs); }
    float light() const { return envelope.light; }

    HighlightEnvelope envelope;
};

}  // namespace marqo
