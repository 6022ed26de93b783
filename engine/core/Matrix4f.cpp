/*
 * Builds the projection and view matrices and multiplies matrices in row-major order. The affine
 * flag links the parts: the projections and the view's rotation are marked not affine, so products
 * with them compute all 16 elements, while products of affine matrices take the shorter path.
 */
#include "engine/core/Matrix4f.h"

#include <cmath>

namespace brisel {
namespace {

Matrix4f zeros() {
    Matrix4f r;
    for (float& e : r.m) e = 0;
    r.affine = false;
    return r;
}

}  // namespace

Matrix4f Matrix4f::orthographic(float left, float right, float bottom, float top, float near, float far) {
    Matrix4f r = zeros();
    r.m[0] = 2 / (right - left);
    r.m[5] = 2 / (top - bottom);
    r.m[10] = -2 / (far - near);
    // For a width of 800, left 0 and right 800 give a scale of 0.0025 and an offset of -1, so x =
    // 0 lands on -1 and x = 800 on 1.
    r.m[3] = -(right + left) / (right - left);
    r.m[7] = -(top + bottom) / (top - bottom);
    r.m[11] = -(far + near) / (far - near);
    r.m[15] = 1;
    return r;
}

Matrix4f Matrix4f::perspective(float fovyDegrees, float aspect, float near, float far) {
    // 3.1415925f is one unit in the last place below the float nearest to pi; the views' pictures
    // were tuned with it.
    const float t = std::tan(fovyDegrees * 3.1415925f / 360.0f);
    Matrix4f r = zeros();
    // Dividing by 360 above converts to radians and halves the angle at once: 90 degrees gives t
    // of about 1, so the y scale is about 1 and the x scale 1 / aspect.
    r.m[0] = (1 / t) / aspect;
    r.m[5] = 1 / t;
    r.m[10] = (near + far) / (near - far);
    r.m[11] = -1;
    r.m[14] = 2 * far * near / (near - far);
    r.m[15] = 0;
    return r;
}

Matrix4f Matrix4f::lookAt(const Vector3f& eye, const Vector3f& target, Vector3f& up) {
    Vector3f f = target - eye;
    f.normalize();
    up.normalize();
    // Eye (0, 0, 5), target at the origin and up (0, 1, 0) give f = (0, 0, -1), s = (1, 0, 0) and
    // u = (0, 1, 0); the origin then ends up at z = -5.
    const Vector3f s = Vector3f::cross(f, up);
    const Vector3f u = Vector3f::cross(s, f);

    Matrix4f rotation;
    rotation.m[0] = s.x, rotation.m[1] = s.y, rotation.m[2] = s.z;
    rotation.m[4] = u.x, rotation.m[5] = u.y, rotation.m[6] = u.z;
    rotation.m[8] = -f.x, rotation.m[9] = -f.y, rotation.m[10] = -f.z;
    rotation.affine = false;

    Matrix4f translation;
    translation.setTranslation(-eye.x, -eye.y, -eye.z);
    return rotation * translation;
}

Matrix4f Matrix4f::multiply(const Matrix4f& a, const Matrix4f& b) {
    Matrix4f r;
    // The flags are trusted without looking at the bottom rows. Code that changes elements 12 to
    // 15 must clear the flag, or this path ignores its values.
    if (a.affine && b.affine) {
        for (int row = 0; row < 3; ++row) {
            const float* ar = a.m + row * 4;
            for (int col = 0; col < 3; ++col)
                r.m[row * 4 + col] = ar[0] * b.m[col] + ar[1] * b.m[4 + col] + ar[2] * b.m[8 + col];
            r.m[row * 4 + 3] = ar[0] * b.m[3] + ar[1] * b.m[7] + ar[2] * b.m[11] + ar[3];
        }
        r.m[12] = 0, r.m[13] = 0, r.m[14] = 0, r.m[15] = 1;
        r.affine = true;
        return r;
    }
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a.m[row * 4 + k] * b.m[k * 4 + col];
            r.m[row * 4 + col] = sum;
        }
    r.affine = false;
    return r;
}

}  // namespace brisel
