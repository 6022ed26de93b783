#include "win32/svg/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace nimbsvg {
namespace {

// Pixel coordinates are clipped to this before conversion; products of two such spans stay far
// inside 64 bits.
constexpr float kCoordinateLimit = float(1 << 28);

float clipCoordinate(float v) {
    if (!(v >= -kCoordinateLimit)) return -kCoordinateLimit;  // also not a number
    if (v > kCoordinateLimit) return kCoordinateLimit;
    return v;
}

void setPixel(RasterImage& image, int64_t x, int64_t y, uint32_t color) {
    if (x >= 0 && y >= 0 && x < image.width && y < image.height) {
        image.pixels[static_cast<std::size_t>(x + y * image.width)] = color;
    }
}

struct Edge {
    float x0, y0, x1, y1;
    uint32_t color;
};

struct Crossing {
    float x;
    uint32_t color;
};

void fillSpan(RasterImage& image, int64_t row, float xa, float xb, uint32_t color) {
    if (row < 0 || row >= image.height) return;
    const int64_t from = std::max<int64_t>(roundToPixel(xa), 0);
    const int64_t to = std::min<int64_t>(roundToPixel(xb), image.width - 1);
    uint32_t* line = image.pixels.data() + row * image.width;
    for (int64_t x = from; x <= to; ++x) line[x] = color;
}

}  // namespace

int64_t roundToPixel(float v) {
    return static_cast<int64_t>(clipCoordinate(v) + 0.5f);
}

void drawLine(RasterImage& image, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t color) {
    const bool steep = std::llabs(x1 - x0) < std::llabs(y1 - y0);
    int64_t major0 = steep ? y0 : x0, minor0 = steep ? x0 : y0;
    int64_t major1 = steep ? y1 : x1, minor1 = steep ? x1 : y1;
    if (major0 > major1) {
        std::swap(major0, major1);
        std::swap(minor0, minor1);
    }
    const int64_t span = major1 - major0;
    const int64_t minorSpan = std::llabs(minor1 - minor0);
    const int64_t minorStep = minor1 > minor0 ? 1 : -1;
    const int64_t majorSize = steep ? image.height : image.width;

    // The walk keeps error = span / 2 - k * minorSpan + moves * span in [0, span) after k steps;
    // in doubled integers that is exact, so the walk can start at the first step inside the image.
    const int64_t firstStep = std::max<int64_t>(0, -major0);
    const int64_t lastStep = std::min<int64_t>(span, majorSize - 1 - major0);
    if (firstStep > lastStep) return;
    auto movesAfter = [&](int64_t k) -> int64_t {
        const int64_t n = 2 * k * minorSpan - span;
        return n <= 0 ? 0 : (n + 2 * span - 1) / (2 * span);
    };
    int64_t moves = movesAfter(firstStep);
    int64_t error2 = span - 2 * firstStep * minorSpan + 2 * moves * span;  // twice the error
    int64_t minor = minor0 + moves * minorStep;
    for (int64_t k = firstStep; k <= lastStep; ++k) {
        const int64_t major = major0 + k;
        if (steep) {
            setPixel(image, minor, major, color);
        } else {
            setPixel(image, major, minor, color);
        }
        error2 -= 2 * minorSpan;
        if (error2 < 0) {
            minor += minorStep;
            error2 += 2 * span;
        }
    }
}

void drawOutline(RasterImage& image, const std::vector<Point>& points, uint32_t color) {
    if (points.empty()) return;
    int64_t px = roundToPixel(points.front().x), py = roundToPixel(points.front().y);
    drawLine(image, px, py, px, py, color);
    for (std::size_t i = 1; i < points.size(); ++i) {
        const int64_t x = roundToPixel(points[i].x), y = roundToPixel(points[i].y);
        drawLine(image, px, py, x, y, color);
        px = x;
        py = y;
    }
}

void fillPolylines(RasterImage& image, const std::vector<ColoredPolyline>& polylines) {
    std::vector<Edge> waiting;
    for (const ColoredPolyline& polyline : polylines) {
        const std::vector<Point>& p = *polyline.points;
        for (std::size_t i = 1; i < p.size(); ++i) {
            Edge e{p[i - 1].x, p[i - 1].y, p[i].x, p[i].y, polyline.color};
            // A vertex exactly on a sampled row would count twice (or not at all) for the two
            // edges that meet there; moving it slightly below the row decides it.
            if (e.y0 == std::trunc(e.y0)) e.y0 += 0.01f;
            if (e.y1 == std::trunc(e.y1)) e.y1 += 0.01f;
            if (e.y0 > e.y1) {
                std::swap(e.x0, e.x1);
                std::swap(e.y0, e.y1);
            }
            waiting.push_back(e);
        }
    }

    std::vector<Edge> active;
    std::vector<Crossing> crossings;
    for (int64_t i = 0; i < image.height && (!waiting.empty() || !active.empty());) {
        const float y = static_cast<float>(i);
        for (const Edge& e : waiting) {
            if (e.y0 < y && y < e.y1) active.push_back(e);
        }
        std::erase_if(waiting, [&](const Edge& e) { return e.y0 < y; });

        crossings.clear();
        for (const Edge& e : active) {
            crossings.push_back({(y - e.y0) / (e.y1 - e.y0) * (e.x1 - e.x0) + e.x0, e.color});
        }
        // Not-a-number crossings (from infinite coordinates) sort as the far left.
        for (Crossing& c : crossings) c.x = clipCoordinate(c.x);
        std::stable_sort(crossings.begin(), crossings.end(),
                         [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
        for (std::size_t c = 0; c + 1 < crossings.size(); c += 2) {
            fillSpan(image, i, crossings[c].x, crossings[c + 1].x, crossings[c].color);
        }

        ++i;
        const float next = static_cast<float>(i);
        std::erase_if(active, [&](const Edge& e) { return e.y1 < next; });
        if (active.empty()) {
            // Skip the rows above the next waiting edge.
            float lowest = static_cast<float>(image.height);
            for (const Edge& e : waiting) lowest = std::min(lowest, clipCoordinate(e.y0));
            i = std::max<int64_t>(i, std::min<int64_t>(image.height, static_cast<int64_t>(lowest)));
        }
    }
}

}  // namespace nimbsvg
