#pragma once
// The engine's 4x4 matrix: row-major (element index = row * 4 + column), translation in elements
// 3, 7 and 11, bottom row in elements 12..15. Matrices reach shaders transposed
// (glUniformMatrix4fv with transpose GL_TRUE), so a shader sees M[row][col] = m[row * 4 + col] and
// applies matrices to column vectors. Every matrix of the program (node transforms, projection,
// view, shadow matrices) follows this one convention.

#include "engine/core/Vector3f.h"
#include "engine/core/Vector4f.h"

namespace brisel {

struct Matrix4f {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // True when the bottom row is known to be (0, 0, 0, 1): selects the 3x4 path of the product.
    bool affine = true;

    // The identity, affine.
    constexpr Matrix4f() = default;

    // Translation aliases: elements 3, 7 and 11 of this matrix.
    float& x() { return m[3]; }
    float& y() { return m[7]; }
    float& z() { return m[11]; }
    float x() const { return m[3]; }
    float y() const { return m[7]; }
    float z() const { return m[11]; }

    // Callers pass top < bottom for y growing downwards (the HUD: 0, width, height, 0, -1, 1).
    static Matrix4f orthographic(float left, float right, float bottom, float top, float near, float far);
    // The program's own perspective layout: -1 at element 11 and 2*far*near/(near-far) at element 14
    // (not the reverse). With the transposed upload this shrinks the picture about its centre by
    // (far - near) / (2 * far * near) compared with the usual OpenGL perspective; the views' camera
    // constants are chosen for exactly this picture.
    static Matrix4f perspective(float fovyDegrees, float aspect, float near, float far);
    // A view matrix. `up` is normalized in place, in the caller's vector. The side and up rows are
    // not normalized, so an `up` that is not perpendicular to the viewing direction also scales x
    // and y by the sine of their angle; the 2.5D view's picture depends on that.
    static Matrix4f lookAt(const Vector3f& eye, const Vector3f& target, Vector3f& up);

    // The ordinary product with `a` on the left. Two affine operands take the 3x4 path and give an
    // affine result; otherwise all 16 elements are computed and the result is not affine.
    static Matrix4f multiply(const Matrix4f& a, const Matrix4f& b);
    Matrix4f operator*(const Matrix4f& b) const { return multiply(*this, b); }

    Vector3f getTranslation() const { return {m[3], m[7], m[11]}; }
    Vector4f getTranslation4() const { return {m[3], m[7], m[11], m[15]}; }
    // These write elements 3, 7 and 11 only; the affine flag stays as it is.
    void setTranslation(float tx, float ty, float tz) {
        m[3] = tx;
        m[7] = ty;
        m[11] = tz;
    }
    void setTranslationVec(const Vector3f& t) { setTranslation(t.x, t.y, t.z); }
    void clearTranslation() { setTranslation(0, 0, 0); }

    // The y component of this matrix applied to the point (p, 1).
    float transformY(const Vector3f& p) const { return m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7]; }

    bool operator==(const Matrix4f&) const = default;
};

}  // namespace brisel
