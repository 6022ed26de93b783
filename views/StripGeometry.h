#pragma once
// Small shared steps of the 2D tablature strip's measure, event and note views: song
// milliseconds to strip pixels, the thickness of its lines, the turn of note and text nodes about
// the x axis, and placing a quad by scale and translation.

#include <cmath>
#include <cstdint>
#include <memory>

#include "engine/core/Matrix4f.h"
#include "engine/scene/Node.h"

namespace marqo::strip {

// World thickness of the strip's lines: string lines across y, bar and beat lines across x.
struct LineWidths {
    float stringLine = 1;
    float barLine = 1;
    bool operator==(const LineWidths&) const = default;
};

// pps x ms / 1000, formed in double precision and then narrowed.
inline float msToPixels(double pixelsPerSecond, int64_t ms) {
    return static_cast<float>(pixelsPerSecond * static_cast<double>(ms) / 1000.0);
}

// Rotation about the x axis: rows (1, 0, 0), (0, cos a, sin a), (0, -sin a, cos a).
inline brisel::Matrix4f rotationX(float angle) {
    brisel::Matrix4f m;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    m.m[5] = c;
    m.m[6] = s;
    m.m[9] = -s;
    m.m[10] = c;
    return m;
}

// The node's matrix scales by (sx, sy, sz) and then translates to (x, y, z).
inline void placeScaled(brisel::Node& node, float sx, float sy, float sz, float x, float y, float z) {
    node.setScale(sx, sy, sz);
    node.setPosition(x, y, z);
}

}  // namespace marqo::strip
