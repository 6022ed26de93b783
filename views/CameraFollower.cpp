#include "views/CameraFollower.h"

#include <algorithm>
#include <cmath>

#include "views/CameraHighlight.h"
#include "views/FretBoard.h"

namespace marqo {

namespace {

// The weight of the camera's own position in both means.
constexpr double kOwnWeight = 0.01;
// The target along the neck is never nearer to the nut than this fret's middle.
constexpr int kNearestFret = 4;
constexpr float kMaxStepSeconds = 0.1F;
constexpr float kStiffness = 2;
constexpr float kRate = 4;

}  // namespace

void CameraFollower::init(const FretBoard* fretBoard) {
    *this = CameraFollower();
    board = fretBoard;
}

void CameraFollower::follow(int32_t nowMs) {
    double sum = static_cast<double>(x) * kOwnWeight;
    double weight = kOwnWeight;
    const size_t count = board ? board->cameraHighlights.size() : 0;
    for (size_t i = 0; i < count; ++i) {
        const float light = board->cameraHighlights[i]->light();
        weight += light;
        sum += light * board->fretCenter(static_cast<int>(i + 1));
    }
    const float nearest = board ? board->fretCenter(kNearestFret) : 0.0F;
    targetX = std::max(nearest, static_cast<float>(sum / weight));

    double spread = static_cast<double>(z) * kOwnWeight;
    double spreadWeight = kOwnWeight;
    for (size_t i = 0; i < count; ++i) {
        const float light = board->cameraHighlights[i]->light();
        spreadWeight += light;
        spread += light * std::abs(board->fretCenter(static_cast<int>(i + 1)) - targetX);
    }
    targetZ = static_cast<float>(spread / spreadWeight);

    // 32-bit difference that wraps instead of overflowing.
    const auto d = static_cast<int32_t>(static_cast<uint32_t>(nowMs) - static_cast<uint32_t>(lastMs));
    lastMs = nowMs;
    const float dt = std::min(std::abs(static_cast<float>(d) / 1000.0F), kMaxStepSeconds);

    vx += (kStiffness * (targetX - x) - vx) * kRate * dt;
    x += vx * dt;
    vz += (kStiffness * (targetZ - z) - vz) * kRate * dt;
    z += vz * dt;
}

}  // namespace marqo
