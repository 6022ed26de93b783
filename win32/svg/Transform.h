#pragma once
// An affine map x' = m0*x + m1*y + m2, y' = m3*x + m4*y + m5, and the reading of an SVG
// "transform" list (matrix() and scale(); other functions are ignored).

#include <string_view>

namespace nimbsvg {

struct Point {
    float x = 0.0f;
    float y = 0.0f;
};

struct Transform {
    float m0 = 1.0f, m1 = 0.0f, m2 = 0.0f;
    float m3 = 0.0f, m4 = 1.0f, m5 = 0.0f;

    Transform() = default;  // identity
    Transform(float m0, float m1, float m2, float m3, float m4, float m5)
        : m0(m0), m1(m1), m2(m2), m3(m3), m4(m4), m5(m5) {}
    static Transform scale(float sx, float sy) { return {sx, 0.0f, 0.0f, 0.0f, sy, 0.0f}; }
    static Transform translation(float tx, float ty) { return {1.0f, 0.0f, tx, 0.0f, 1.0f, ty}; }

    Point apply(Point p) const { return {m0 * p.x + m1 * p.y + m2, m3 * p.x + m4 * p.y + m5}; }
};

// The map "first b, then a".
Transform operator*(const Transform& a, const Transform& b);

// Reads a transform list such as "scale(2) matrix(1 0 0 1 5 5)" into one map, left to right.
// A character that belongs to no function (neither a separator, a number, nor the closing
// parenthesis) ends the list: the functions read before it stay, the one it interrupts is dropped.
Transform parseTransform(std::string_view text);

}  // namespace nimbsvg
