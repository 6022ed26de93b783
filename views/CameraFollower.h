#pragma once
// Where the 3D view's camera looks along the neck: the frets' camera weights (their
// CameraHighlight lights) give a target along the neck and a spread across it, and a damped spring
// moves the camera towards them once per frame. The current position counts with a small weight,
// so the means exist even when every weight is 0; the target never lies nearer to the nut than
// the middle of fret 4.
//
// Thread safety: rendering thread only (the view's frame update), like the board it reads.

#include <cstdint>

namespace marqo {

class FretBoard;

struct CameraFollower {
    // Back to the starting values, reading `board` from now on.
    void init(const FretBoard* board);
    // One step at `nowMs`, the playback position cut to 32 bits. The time step is the distance
    // to the previous step (either direction), at most 0.1 s.
    void follow(int32_t nowMs);

    const FretBoard* board = nullptr;
    int32_t lastMs = 0;
    float x = 20;
    float z = 0;
    float vx = 0;
    float vz = 0;
    // The last step's targets, kept for the tests and the statistics.
    float targetX = 0;
    float targetZ = 0;
};

}  // namespace marqo
