#pragma once
// One polyline of an SVG path while its data is read: points already in image pixels, the
// start, current point and last control point in user coordinates.

#include <memory>
#include <vector>

#include "win32/svg/Style.h"
#include "win32/svg/Transform.h"

namespace nimbsvg {

struct SubPath {
    std::shared_ptr<Style> style;
    Transform transform;  // user coordinates to image pixels
    std::vector<Point> points;
    Point start;
    Point current;
    Point lastControl;
    bool hasControl = false;
};

}  // namespace nimbsvg
