/*
 * Interprets path data and paints it onto an image. run reads commands through NumberReader and
 * passes their points to the absolute, relative and curve methods, which extend the sub-path in
 * current_. Positions and control points stay in path coordinates, while the stored points are
 * already transformed to image coordinates. close outlines a sub-path and keeps a copy in closed_;
 * once the data ends, run fills all the closed ones in one call, and a sub-path left open gets an
 * outline but no fill.
 */
#include "win32/svg/PathRenderer.h"

#include "foundation/base/Limits.h"
#include "win32/svg/NumberReader.h"
#include "win32/svg/Raster.h"

namespace nimbsvg {
namespace {

constexpr uint32_t kDefaultFill = 0xFF000000;

Point operator+(Point a, Point b) {
    return {a.x + b.x, a.y + b.y};
}

Point midpoint(Point a, Point b) {
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
}

float squaredDistance(Point a, Point b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    return dx * dx + dy * dy;
}

}  // namespace

// The budget is held by reference, so renderers given the same counter draw on one common
// allowance, and it must outlive this object.
PathRenderer::PathRenderer(RasterImage& image, std::shared_ptr<Style> style, const Transform& transform,
                           std::size_t& pointBudget)
    : image_(image), pointBudget_(pointBudget) {
    current_.style = std::move(style);
    current_.transform = transform;
}

void PathRenderer::run(std::string_view data) {
    NumberReader reader(data);
    auto number = [&] { return reader.readNumber(); };
    auto point = [&] {
        const float x = number();
        return Point{x, number()};
    };
    while (!reader.atEnd()) {
        const char command = reader.take();
        // Reached when just separators were left, as atEnd does not skip them.
        if (command == '\0') break;
        // One command letter serves several sets of numbers: "L 1 2 3 4" adds two points. Each
        // repetition makes progress, because nextIsNumber accepts only characters that readNumber
        // consumes.
        do {
            switch (command) {
                case 'M':
                case 'L':
                    absolutePoint(point());
                    break;
                case 'm':
                case 'l':
                    relativePoint(point());
                    break;
                case 'H':
                    absolutePoint({number(), current_.current.y});
                    break;
                case 'V':
                    absolutePoint({current_.current.x, number()});
                    break;
                case 'h':
                    relativePoint({number(), 0.0f});
                    break;
                case 'v':
                    relativePoint({0.0f, number()});
                    break;
                case 'C':
                case 'c': {
                    const Point c1 = point(), c2 = point(), end = point();
                    // All points of a relative curve count from the position before the curve, not
                    // from one another.
                    const Point base = command == 'c' ? current_.current : Point{};
                    cubic(c1 + base, c2 + base, end + base);
                    break;
                }
                case 'S':
                case 's': {
                    const Point c2 = point(), end = point();
                    const Point base = command == 's' ? current_.current : Point{};
                    smoothCubic(c2 + base, end + base);
                    break;
                }
                case 'Z':
                case 'z':
                    close();
                    break;
                default:
                    break;  // an unsupported command: this one character is skipped
            }
        } while (std::string_view("MLmlHVhvCcSs").find(command) != std::string_view::npos &&
                 reader.nextIsNumber());
    }
    if (!current_.points.empty()) outline(current_);

    std::vector<ColoredPolyline> polylines;
    polylines.reserve(closed_.size());
    for (SubPath& subPath : closed_) {
        // The polylines point into closed_, which must not change until the fill is done.
        polylines.push_back({&subPath.points, subPath.style->getColor("fill", kDefaultFill)});
    }
    fillPolylines(image_, polylines);
}

// With the budget used up, points are dropped silently while the callers go on updating the
// current position. The rest of the path is still read, but adds nothing to the shape.
void PathRenderer::append(Point imagePoint) {
    if (pointBudget_ == 0) return;
    --pointBudget_;
    current_.points.push_back(imagePoint);
}

void PathRenderer::absolutePoint(Point p) {
    if (current_.points.empty()) current_.start = p;
    append(current_.transform.apply(p));
    current_.current = p;
    // A smooth curve after a straight segment has no control point to mirror.
    current_.hasControl = false;
}

void PathRenderer::relativePoint(Point d) {
    const bool first = current_.points.empty();
    // After a close at (10, 10), "m 5 0" begins the next sub-path at (15, 10), since close leaves
    // start at that position.
    const Point q = (first ? current_.start : current_.current) + d;
    if (first) current_.start = q;
    append(current_.transform.apply(q));
    current_.current = q;
    current_.hasControl = false;
}

void PathRenderer::cubic(Point c1, Point c2, Point end) {
    if (current_.points.empty()) {
        // A curve with nothing before it starts at the current point.
        current_.start = current_.current;
        append(current_.transform.apply(current_.current));
    }
    // Still empty when the budget refused the starting point, and back() needs an element.
    if (!current_.points.empty()) {
        const Transform& t = current_.transform;
        // flatten takes its points by value, so the vector may reallocate while it appends.
        flatten(current_.points.back(), t.apply(c1), t.apply(c2), t.apply(end));
    }
    current_.current = end;
    current_.lastControl = c2;
    current_.hasControl = true;
}

void PathRenderer::smoothCubic(Point c2, Point end) {
    const Point c = current_.current;
    // Mirrors the previous control point through the current point for a smooth join: current (10,
    // 10) and control (8, 6) give (12, 14). With no preceding curve the current point itself
    // serves.
    const Point c1 =
        current_.hasControl ? Point{2 * c.x - current_.lastControl.x, 2 * c.y - current_.lastControl.y} : c;
    cubic(c1, c2, end);
}

// Halves the curve until all three legs of a piece's control polygon are shorter than 4 image
// units (16 squared), then adds its control points and end as polyline points. A leg of exactly 4
// is split again. p0 is never added, because it is already the last stored point. An explicit
// stack replaces recursion.
void PathRenderer::flatten(Point p0, Point p1, Point p2, Point p3) {
    struct Piece {
        Point p0, p1, p2, p3;
        int depth;
    };
    std::vector<Piece> stack{{p0, p1, p2, p3, 0}};
    while (!stack.empty()) {
        const Piece piece = stack.back();
        stack.pop_back();
        const bool flat = squaredDistance(piece.p0, piece.p1) < 16 &&
                          squaredDistance(piece.p1, piece.p2) < 16 &&
                          squaredDistance(piece.p2, piece.p3) < 16;
        // Huge or infinite coordinates never become flat; the depth bound ends their halving.
        if (flat || piece.depth >= marqo::limits::kSvgMaxCurveDepth) {
            append(piece.p1);
            append(piece.p2);
            append(piece.p3);
            continue;
        }
        const Point p01 = midpoint(piece.p0, piece.p1), p12 = midpoint(piece.p1, piece.p2),
                    p23 = midpoint(piece.p2, piece.p3);
        const Point p012 = midpoint(p01, p12), p123 = midpoint(p12, p23);
        const Point m = midpoint(p012, p123);
        // The second half is pushed first so that the first half is popped first; the points then
        // come out in order along the curve.
        stack.push_back({m, p123, p23, piece.p3, piece.depth + 1});
        stack.push_back({piece.p0, p01, p012, m, piece.depth + 1});
    }
}

void PathRenderer::close() {
    if (current_.points.empty()) return;
    // Repeats the first point, already in image coordinates, so that the outline includes the
    // closing edge.
    append(current_.points.front());
    current_.current = current_.start;
    outline(current_);
    closed_.push_back(current_);
    // Clears the points but keeps style and transform for the next sub-path; a repeated Z then
    // finds nothing to close.
    current_.points.clear();
    current_.start = current_.current;
}

// Draws with the same "fill" colour that run later uses for the interior.
void PathRenderer::outline(const SubPath& subPath) {
    drawOutline(image_, subPath.points, subPath.style->getColor("fill", kDefaultFill));
}

}  // namespace nimbsvg
