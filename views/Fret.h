#pragma once
// One wire of the 3D fretboard: the bar across the strings and the long fret-path beam through
// it along the time axis, both lit by the wire's envelope, and the flare that flashes on the wire
// when a chord bounded by it is struck.
//
// Thread safety: rendering thread only, like the fretboard.

#include <cstdint>
#include <memory>

#include "views/HighlightEnvelope.h"

namespace brisel {
class Animator;
class Node;
}  // namespace brisel

namespace marqo {

struct AppContext;

class Fret {
  public:
    // A missing key or material throws.
    static std::shared_ptr<Fret> create(const std::shared_ptr<AppContext>& appContext, int index,
                                        const std::shared_ptr<brisel::Node>& parent, float x, float topZ,
                                        float bottomZ);

    void highlight(int64_t nowMs, int64_t distanceMs);
    void update(int64_t nowMs);
    void applyLight();
    // A 200 ms glow in front of the wire, replacing a running one. std::out_of_range when the flare
    // material has no texture.
    void playFlare(brisel::Animator& animator);

    HighlightEnvelope envelope;
    std::shared_ptr<AppContext> appContext;
    int index = 0;
    float topZ = 0;
    float bottomZ = 0;
    std::shared_ptr<brisel::Node> barNode;
    std::shared_ptr<brisel::Node> beamNode;
    std::weak_ptr<brisel::Node> flareNode;
};

}  // namespace marqo
