#pragma once
// A three-component vector of floats: positions, directions and camera vectors.
// Plain value code: the components are the object's own members, so a copy never aliases its source.

namespace brisel {

struct Vector3f {
    float x = 0;
    float y = 0;
    float z = 0;

    constexpr Vector3f() = default;
    constexpr Vector3f(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    // a x b.
    static constexpr Vector3f cross(const Vector3f& a, const Vector3f& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }

    float length() const;
    // Divides by the length in place. There is no zero-length check: callers never pass a zero vector.
    void normalize();

    constexpr Vector3f operator+(const Vector3f& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3f operator-(const Vector3f& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3f operator*(float f) const { return {x * f, y * f, z * f}; }
    constexpr bool operator==(const Vector3f&) const = default;
};

}  // namespace brisel
