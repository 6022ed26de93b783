#pragma once
// The fretboard's maths, apart from its nodes: where the wires lie along the neck, the fret
// queries the note, chord and measure views ask, and which distance lights each lane.
//
// Frets are 1-based: fret f is the space between wires f - 1 and f. A fret is in range when
// 1 <= f < positions.size().
//
// Thread safety: pure functions.

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace marqo {

// numFrets + 1 wire positions: 0, then each fret firstFretSize x factor^i further on.
std::vector<float> fretPositionsFor(int64_t numFrets, double firstFretSize, double fretSizeFactor);

// {left wire, right wire} of a fret in range, else {positions[0], positions[0]}.
std::pair<float, float> fretSpanOf(const std::vector<float>& positions, int fret);
// The middle of a fret in range, else positions[0].
float fretCenterOf(const std::vector<float>& positions, int fret);
// The width of a fret in range, else 0.
float fretSizeOf(const std::vector<float>& positions, int fret);

// The place of a fractional fret number (harmonics between frets): the closed form of the wire
// trunc(f) plus the fraction scaled by a x r^(n+1). A factor of 1 (equal frets) gives a x f.
float positionAtFret(double f, double firstFretSize, double fretSizeFactor);

// An unset distance: no note comes on that fret.
inline constexpr int64_t kNoDistance = std::numeric_limits<int64_t>::max();

// The distance that lights each lane from the per-fret distances of the frame (kNoDistance for
// none): the edge lanes take their own fret's; an inner lane between two frets with notes takes
// the mean of those (or its own, when nearer), else its own.
std::vector<int64_t> laneDistances(const std::vector<int64_t>& fretDistances);

}  // namespace marqo
