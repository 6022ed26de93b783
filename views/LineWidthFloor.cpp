#include "views/LineWidthFloor.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace marqo::strip {

namespace {

// Samples along x and y of the area; the scale changes smoothly, so a coarse grid finds its minimum.
constexpr int kSamplesX = 48;
constexpr int kSamplesY = 8;
// A point whose projection lies further out than this (in normalised device coordinates) is not
// in view; the margin keeps the edges' points.
constexpr double kInView = 1.05;

struct Screen {
    double x = 0, y = 0;
};

// The point in device pixels, or nothing when it lies behind the camera. In double precision:
// the derivatives below are differences of nearby points.
std::optional<Screen> project(const brisel::Matrix4f& m, double x, double y, double z, double w, double h) {
    double clip[4];
    for (int r = 0; r < 4; ++r)
        clip[r] = m.m[4 * r] * x + m.m[4 * r + 1] * y + m.m[4 * r + 2] * z + m.m[4 * r + 3];
    if (!(clip[3] > 1e-9)) return std::nullopt;
    return Screen{(clip[0] / clip[3] + 1) * 0.5 * w, (1 - clip[1] / clip[3]) * 0.5 * h};
}

}  // namespace

LineWidths lineWidthFloor(const brisel::Matrix4f& projectionView, const brisel::Matrix4f& content,
                          int viewportWidth, int viewportHeight, const Rect& area, float depth) {
    LineWidths floor{0, 0};
    if (viewportWidth <= 0 || viewportHeight <= 0) return floor;
    const brisel::Matrix4f m = projectionView * content;
    const auto w = static_cast<double>(viewportWidth);
    const auto h = static_cast<double>(viewportHeight);
    // The step of the derivatives, in world units: small against the strip.
    constexpr double kStep = 0.01;
    for (int i = 0; i <= kSamplesX; ++i) {
        const double x = area.left + (area.right - area.left) * static_cast<double>(i) / kSamplesX;
        for (int j = 0; j <= kSamplesY; ++j) {
            const double y = area.top + (area.bottom - area.top) * static_cast<double>(j) / kSamplesY;
            const auto p = project(m, x, y, depth, w, h);
            const auto px = project(m, x + kStep, y, depth, w, h);
            const auto py = project(m, x, y + kStep, depth, w, h);
            if (!p || !px || !py) continue;
            const double nx = p->x / w * 2 - 1;
            const double ny = p->y / h * 2 - 1;
            if (std::abs(nx) > kInView || std::abs(ny) > kInView) continue;
            // Screen steps of one world unit along x and along y.
            const double ax = (px->x - p->x) / kStep, ay = (px->y - p->y) / kStep;
            const double bx = (py->x - p->x) / kStep, by = (py->y - p->y) / kStep;
            const double area2 = std::abs(ax * by - ay * bx);
            const double lenX = std::hypot(ax, ay);
            const double lenY = std::hypot(bx, by);
            if (area2 <= 0 || lenX <= 0 || lenY <= 0) continue;
            // A line along x of world thickness t covers t x area2 / lenX pixels across itself,
            // a line along y t x area2 / lenY.
            floor.stringLine =
                std::max(floor.stringLine, static_cast<float>(kLineCoverPixels * lenX / area2));
            floor.barLine = std::max(floor.barLine, static_cast<float>(kLineCoverPixels * lenY / area2));
        }
    }
    return floor;
}

}  // namespace marqo::strip
