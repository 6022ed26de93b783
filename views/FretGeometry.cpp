/*
 * Computes wire positions from a first fret size and a constant factor, answers fret queries on
 * such a table, and blends per-fret note distances into lane distances. The queries need a table
 * with at least one wire, which fretPositionsFor guarantees.
 */
#include "views/FretGeometry.h"

#include <algorithm>
#include <cmath>

namespace marqo {

// Three frets with first size 2 and factor 0.5 give 0, 2, 3, 3.5. A count of zero or less still
// gives wire 0.
std::vector<float> fretPositionsFor(int64_t numFrets, double firstFretSize, double fretSizeFactor) {
    std::vector<float> positions{0.0F};
    positions.reserve(static_cast<size_t>(std::max<int64_t>(numFrets, 0)) + 1);
    double size = firstFretSize;
    for (int64_t i = 0; i < numFrets; ++i) {
        positions.push_back(static_cast<float>(static_cast<double>(positions.back()) + size));
        size *= fretSizeFactor;
    }
    return positions;
}

// Fret 0, the open string, is out of range, so the queries place it at the first wire with no
// width.
static bool inRange(const std::vector<float>& positions, int fret) {
    return fret >= 1 && static_cast<size_t>(fret) < positions.size();
}

std::pair<float, float> fretSpanOf(const std::vector<float>& positions, int fret) {
    if (!inRange(positions, fret)) return {positions.front(), positions.front()};
    return {positions[fret - 1], positions[fret]};
}

float fretCenterOf(const std::vector<float>& positions, int fret) {
    if (!inRange(positions, fret)) return positions.front();
    return (positions[fret - 1] + positions[fret]) * 0.5F;
}

float fretSizeOf(const std::vector<float>& positions, int fret) {
    if (!inRange(positions, fret)) return 0.0F;
    return positions[fret] - positions[fret - 1];
}

float positionAtFret(double f, double a, double r) {
    const double n = std::trunc(f);
    // Equal frets are split off because the closed form would divide 0 by 0. With a = 2, r = 0.5
    // and n = 2 it gives 2 x 0.75 / 0.5 = 3.
    const double whole = r == 1.0 ? a * n : a * (1.0 - std::pow(r, n)) / (1.0 - r);
    return static_cast<float>(std::pow(r, n + 1.0) * ((f - n) * a) + whole);
}

std::vector<int64_t> laneDistances(const std::vector<int64_t>& dist) {
    const size_t count = dist.size();
    std::vector<int64_t> lanes(count, kNoDistance);
    if (count == 0) return lanes;
    lanes.front() = dist.front();
    lanes.back() = dist.back();
    for (size_t i = 1; i + 1 < count; ++i) {
        // Both neighbours are checked first because adding to kNoDistance would overflow.
        // Neighbours at 100 and 300 give 200, or 150 if the lane's own fret has 150.
        if (dist[i - 1] != kNoDistance && dist[i + 1] != kNoDistance)
            lanes[i] = std::min((dist[i - 1] + dist[i + 1]) / 2, dist[i]);
        else
            lanes[i] = dist[i];
    }
    return lanes;
}

}  // namespace marqo
