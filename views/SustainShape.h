#pragma once
// The shape of a 3D note's sustain trail: how far the trail lifts (bend, vibrato) and swings
// sideways (slide, tremolo picking) at a fraction t of the note's length, and how many segments
// a trail of a given length takes.
//
// The tie chain's remaining durations and vibrato flags are read once, when the shape is made, so
// that a point of the trail costs a binary search however long the tie is.
//
// Thread safety: a value of its note view (rendering thread).

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "document/model/Note.h"

namespace marqo {

struct SustainShape {
    // The chain of `note` and its tied continuations: the sounding length left at each of them
    // (Note::getDurationMs) and whether each has vibrato; the note's own bend and tremolo.
    void readNote(const Note& note);

    // (dz, dx) at fraction t: dz lifts across the strings, dx moves along the neck.
    std::pair<float, float> offset(float t, bool withTremolo) const;

    float sustainLength = 0;
    float halfSize = 1.0F;
    std::optional<float> slideDx;
    std::optional<std::vector<BendPoint>> bend;
    bool tremolo = false;
    // Entry k: the k-th note of the tie chain (0 is the note itself).
    std::vector<int64_t> chainRemainingMs;
    std::vector<bool> chainVibrato;
};

// A trail of length L splits into `count` segments of `length` (S): one segment unless it
// wavers (vibrato or bend: at most 0.3) or trembles (tremolo: at most 0.6). None when L <= 0.
struct TrailSegments {
    int64_t count = 0;
    float length = 0;
};
TrailSegments trailSegments(float length, bool wavers, bool tremolo);

}  // namespace marqo
