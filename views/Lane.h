#pragma once
// The bar-line segments of one fret of the 3D fretboard: every measure or beat line crossing the
// board is one segment per fret, and the lane of that fret owns their shared box mesh and
// material, refers weakly to each segment (the measure views own them) and lights them through
// its envelope while a note on or beside its fret is near.
//
// Thread safety: rendering thread only, like the fretboard.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "views/HighlightEnvelope.h"

namespace brisel {
class Material;
class Mesh;
class Node;
}  // namespace brisel

namespace marqo {

struct AppContext;

class Lane {
  public:
    // span: the wires {left, right} around the fret. A missing key or material throws.
    static std::shared_ptr<Lane> create(const std::shared_ptr<AppContext>& appContext,
                                        std::pair<float, float> span);
    Lane(const std::shared_ptr<AppContext>& appContext, std::pair<float, float> span);

    // One segment under parent at depth y, coloured with the current light at once.
    void addBarLine(const std::shared_ptr<brisel::Node>& parent, bool measure, float y);
    void highlight(int64_t nowMs, int64_t distanceMs);
    void update(int64_t nowMs);
    // Forgets expired segments, then recolours the others.
    void applyLight();

    float light() const { return envelope.light; }
    size_t segmentCount() const { return measureLines.size() + beatLines.size(); }

    std::shared_ptr<AppContext> appContext;
    HighlightEnvelope envelope;
    std::shared_ptr<brisel::Mesh> mesh;
    std::shared_ptr<brisel::Material> material;
    std::vector<std::weak_ptr<brisel::Node>> measureLines;
    std::vector<std::weak_ptr<brisel::Node>> beatLines;

  private:
    void prune();
    void colour(brisel::Node& node, bool measure);
};

}  // namespace marqo
