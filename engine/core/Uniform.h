#pragma once
// One named shader parameter, as material files, scene nodes and meshes hand it to a shader.
// Held by value. `values` carries 1, 3, 4 or 16 floats according to the type (a mat4 row-major,
// as a Matrix4f); unused elements are zero.

#include "engine/core/Matrix4f.h"
#include "engine/core/Vector3f.h"
#include "engine/core/Vector4f.h"

#include <cstdint>
#include <string>

namespace brisel {

struct Uniform {
    // Type codes; the material file's keywords map onto them ("int"; "float"; "vec3";
    // "vec4", "RGBA", "RGB"; mat4 is made by code only).
    static constexpr int32_t kInt = 1;
    static constexpr int32_t kFloat = 2;
    static constexpr int32_t kVec3 = 3;
    static constexpr int32_t kVec4 = 4;
    static constexpr int32_t kMat4 = 5;

    std::string name;
    int32_t type = 0;
    int32_t intValue = 0;
    float values[16] = {};

    Uniform() = default;
    Uniform(std::string name, int32_t value);
    Uniform(std::string name, float value);
    Uniform(std::string name, const Vector3f& value);
    Uniform(std::string name, const Vector4f& value);
    Uniform(std::string name, const Matrix4f& value);

    bool operator==(const Uniform&) const = default;
};

}  // namespace brisel
