#pragma once
// Drawing into a RasterImage without anti-aliasing: one-pixel lines and even-odd scan conversion.
// Coordinates may be anything a hostile file produces (huge, infinite, not a number): they are
// clipped before they become integers, and no line or span walks outside the image.

#include <cstdint>
#include <vector>

#include "win32/svg/RasterImage.h"
#include "win32/svg/Transform.h"

namespace nimbsvg {

// A polyline in image pixels with the colour it is drawn in.
struct ColoredPolyline {
    const std::vector<Point>* points = nullptr;
    uint32_t color = 0;
};

// Draws lines from the first point to itself, then from each point to the next; each end is
// rounded as trunc(v + 0.5).
void drawOutline(RasterImage& image, const std::vector<Point>& points, uint32_t color);

// One line between integer end points; pixels outside the image are not set.
void drawLine(RasterImage& image, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t color);

// Fills the closed polylines together with the even-odd rule, sampling row i at y = i.
void fillPolylines(RasterImage& image, const std::vector<ColoredPolyline>& polylines);

// trunc(v + 0.5) for v clipped to a range far beyond any image (not a number gives the low end).
int64_t roundToPixel(float v);

}  // namespace nimbsvg
