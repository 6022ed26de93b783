/*
 * Computes Euclidean length; normalize saves it first, because dividing x would change it.
 */
#include "engine/core/Vector3f.h"

#include <cmath>

namespace brisel {

float Vector3f::length() const {
    return std::sqrt(x * x + y * y + z * z);
}

void Vector3f::normalize() {
    float len = length();
    x /= len;
    y /= len;
    z /= len;
}

}  // namespace brisel
