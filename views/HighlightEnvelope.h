#pragma once
// The light level shared by everything on the 3D fretboard that lights up ahead of a coming note
// and fades after it: fret wires, fret numbers, lanes and the camera's per-fret weights. The
// owner calls `update` once per frame (the fade), then `highlight` for a note ahead of it; both
// tell whether the level changed, and only then does the owner recolour its nodes.
//
// Also the brightness ramp of a sounding note (attack and release).
//
// Thread safety: rendering thread only (a plain value of its owner).

#include <cstdint>
#include <string>
#include <utility>

namespace marqo {

class Config;

struct HighlightEnvelope {
    // Sets every setting and puts the light at rest.
    void init(std::pair<float, float> lights, std::pair<int64_t, int64_t> distances,
              int64_t extinguishTimeMs);
    // Reads the five settings from `section` ("marqo3dView/fretHihglight/" and the like); a missing
    // or non-numeric key throws.
    void initFromConfig(Config& config, const std::string& section);

    // A note lies distanceMs ahead of nowMs (0 or less while it sounds); true when the light rose.
    bool highlight(int64_t nowMs, int64_t distanceMs);
    // The per-frame fade; true when the light changed or was reset by time going back.
    bool update(int64_t nowMs);

    float light = 0;
    int64_t lastHighlightMs = 0;
    float minLight = 0;
    float maxLight = 0;
    int64_t minHighlightDistMs = 0;
    int64_t maxHighlightDistMs = 0;
    int64_t extinguishTimeMs = 0;
};

// Brightness of a note sounding from startMs to endMs at nowMs: 0.5 at both ends, rising to 1
// over attackMs and falling back over releaseMs. An attack or release of 0 or less keeps its
// side at 1.
float noteBrightness(int64_t startMs, int64_t endMs, int64_t nowMs, int64_t attackMs, int64_t releaseMs);

}  // namespace marqo
