/*
 * Each constructor sets the type code and fills only the storage that type uses: `intValue` for an
 * int, the leading `values` otherwise. The rest keeps its zeros, which the defaulted comparison
 * relies on, since it compares every element.
 */
#include "engine/core/Uniform.h"

#include <utility>

namespace brisel {

Uniform::Uniform(std::string name_, int32_t value) : name(std::move(name_)), type(kInt), intValue(value) {}

Uniform::Uniform(std::string name_, float value) : name(std::move(name_)), type(kFloat) {
    values[0] = value;
}

Uniform::Uniform(std::string name_, const Vector3f& v) : name(std::move(name_)), type(kVec3) {
    values[0] = v.x;
    values[1] = v.y;
    values[2] = v.z;
}

Uniform::Uniform(std::string name_, const Vector4f& v) : name(std::move(name_)), type(kVec4) {
    values[0] = v.x;
    values[1] = v.y;
    values[2] = v.z;
    values[3] = v.w;
}

Uniform::Uniform(std::string name_, const Matrix4f& matrix) : name(std::move(name_)), type(kMat4) {
    for (int i = 0; i < 16; ++i) values[i] = matrix.m[i];
}

}  // namespace brisel
