/*
 * Checks the matrix, colour and uniform types on the CPU, without a GL context. Matrices are
 * row-major and multiply column vectors, so a translation sits in elements 3, 7 and 11. Several
 * tests send points through the local apply() and compare where they land, while others pin single
 * elements or the affine flag, which selects the shorter product.
 */
#include "engine/core/Matrix4f.h"
#include "engine/core/Uniform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brisel {
namespace {

// Applies a matrix as the shaders do (M x v with M[row][col] = m[row * 4 + col]).
Vector4f apply(const Matrix4f& matrix, const Vector4f& v) {
    const float* m = matrix.m;
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3] * v.w,
            m[4] * v.x + m[5] * v.y + m[6] * v.z + m[7] * v.w,
            m[8] * v.x + m[9] * v.y + m[10] * v.z + m[11] * v.w,
            m[12] * v.x + m[13] * v.y + m[14] * v.z + m[15] * v.w};
}

// Gives the elements an uneven pattern, so that swapped rows or columns change a product: with
// start 1 the first four are 1, 0.5, 0 and 2.5. An affine matrix must have 0 0 0 1 as its bottom
// row, because the shorter product relies on that row without reading it from the flag.
Matrix4f filled(float start, bool affine) {
    Matrix4f r;
    for (int i = 0; i < 16; ++i) r.m[i] = start + 0.5f * static_cast<float>(i) - static_cast<float>(i % 3);
    if (affine) r.m[12] = 0, r.m[13] = 0, r.m[14] = 0, r.m[15] = 1;
    r.affine = affine;
    return r;
}

// Takes the first three elements of a row and leaves out the translation in the fourth.
float rowLength(const Matrix4f& m, int row) {
    return std::sqrt(m.m[row * 4] * m.m[row * 4] + m.m[row * 4 + 1] * m.m[row * 4 + 1] +
                     m.m[row * 4 + 2] * m.m[row * 4 + 2]);
}

TEST(Matrix4f, AffineProductEqualsTheFullProduct) {
    const Matrix4f a = filled(1, true), b = filled(-2, true);
    Matrix4f fullA = a, fullB = b;
    // Clearing the flags leaves the elements alone but forces the full product, which then serves
    // as the reference for the short one.
    fullA.affine = fullB.affine = false;

    const Matrix4f fast = a * b;
    const Matrix4f full = fullA * fullB;
    EXPECT_TRUE(fast.affine);
    EXPECT_FALSE(full.affine);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(fast.m[i], full.m[i]) << "element " << i;
}

TEST(Matrix4f, ProductWithAProjectionIsNotAffineAndUsesTheBottomRow) {
    const Matrix4f projection = filled(3, false), node = filled(1, true);
    for (const Matrix4f& product : {projection * node, node * projection}) EXPECT_FALSE(product.affine);
    // Element [3][0] of P * N: the bottom row of P times the first column of N.
    const Matrix4f pn = projection * node;
    float expected = 0;
    for (int k = 0; k < 4; ++k) expected += projection.m[12 + k] * node.m[k * 4];
    EXPECT_FLOAT_EQ(pn.m[12], expected);
}

TEST(Matrix4f, AffineProductAddsTheLeftTranslation) {
    Matrix4f a, b;
    a.setTranslation(1, 2, 3);
    b.setTranslation(10, 20, 30);
    // The scale belongs to the right-hand matrix, so it must not touch the left translation: x is
    // 1 + 10 = 11. With the factors swapped it would be 2 * 1 + 10 = 12.
    b.m[0] = 2;
    const Matrix4f r = a * b;
    EXPECT_EQ(r.getTranslation(), (Vector3f{11, 22, 33}));
    EXPECT_EQ(r.m[0], 2);
    EXPECT_TRUE(r.affine);
}

TEST(Matrix4f, Orthographic) {
    const Matrix4f unit = Matrix4f::orthographic(-1, 1, -1, 1, -1, 1);
    Matrix4f expected;
    // Depth is negated, since the view looks along -z: -2 / (far - near) is -2 / 2 = -1. The flag
    // is false although the bottom row is 0 0 0 1, and the comparison below includes it.
    expected.m[10] = -1;
    expected.affine = false;
    EXPECT_EQ(unit, expected);

    // The HUD's pixel projection: y grows downwards.
    const Matrix4f hud = Matrix4f::orthographic(0, 800, 600, 0, -1, 1);
    const Vector4f topLeft = apply(hud, {0, 0, 0, 1}), bottomRight = apply(hud, {800, 600, 0, 1});
    EXPECT_FLOAT_EQ(topLeft.x, -1);
    EXPECT_FLOAT_EQ(topLeft.y, 1);
    EXPECT_FLOAT_EQ(bottomRight.x, 1);
    EXPECT_FLOAT_EQ(bottomRight.y, -1);
}

TEST(Matrix4f, PerspectiveKeepsItsOwnLayout) {
    const Matrix4f p = Matrix4f::perspective(90, 1, 1, 3);
    // tan(90 * 3.1415925f / 360) is 0.99999994f, so 1 / t is one step above 1.
    EXPECT_EQ(p.m[0], 1.0000001f);
    EXPECT_EQ(p.m[5], 1.0000001f);
    // With near 1 and far 3, element 10 is -(3 + 1) / (3 - 1) = -2 and element 14 is -2 * 3 * 1 /
    // (3 - 1) = -3. Under M x v this makes clip z = -2z - w and clip w = -3z.
    EXPECT_EQ(p.m[10], -2);
    EXPECT_EQ(p.m[11], -1);
    EXPECT_EQ(p.m[14], -3);
    EXPECT_EQ(p.m[15], 0);
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13}) EXPECT_EQ(p.m[i], 0) << "element " << i;
    EXPECT_FALSE(p.affine);
}

TEST(Matrix4f, PerspectiveShrinksThePictureAndKeepsDepthOrder) {
    // near 1, far 200 (the 2.5D view): half the picture of the usual projection, times 0.995.
    const Matrix4f p = Matrix4f::perspective(90, 1, 1, 200);
    // Element 14 is -400 / 199, so at z = -10 clip w is about 20.1 and x / w about 0.04975, which
    // is 0.1 * 0.4975.
    const Vector4f clip = apply(p, {1, 0, -10, 1});
    const float usual = 1.0f / 10.0f;  // x / -z for a 90 degree field of view
    EXPECT_NEAR(clip.x / clip.w, usual * 0.4975f, 1e-5f);

    // Depth after the division runs from about 0.005 at the near plane to about 0.5 at the far
    // plane, not from -1 to 1. Code that compares depths can rely on the order but not on the
    // usual range.
    const Vector4f nearPoint = apply(p, {0, 0, -1, 1}), farPoint = apply(p, {0, 0, -200, 1});
    EXPECT_NEAR(nearPoint.z / nearPoint.w, 0.005f, 1e-5f);
    EXPECT_NEAR(farPoint.z / farPoint.w, 0.5f, 1e-4f);
    const Vector4f midPoint = apply(p, {0, 0, -50, 1});
    EXPECT_LT(nearPoint.z / nearPoint.w, midPoint.z / midPoint.w);
    EXPECT_LT(midPoint.z / midPoint.w, farPoint.z / farPoint.w);
}

TEST(Matrix4f, LookAtStraightAheadIsTheIdentityAndNormalizesUp) {
    // The up vector is passed by reference and comes back normalized, so a caller that reuses it
    // sees the changed value.
    Vector3f up{0, 0.5f, 0};
    const Matrix4f view = Matrix4f::lookAt({0, 0, 0}, {0, 0, -1}, up);
    Matrix4f identity;
    identity.affine = false;
    EXPECT_EQ(view, identity);
    EXPECT_EQ(up, (Vector3f{0, 1, 0}));
}

TEST(Matrix4f, LookAtDoesNotNormalizeSideAndUpRows) {
    struct Case {
        Vector3f eye, target, up;
        // Expected length of the side and up rows: the sine of the angle between the view
        // direction and up. In the second case the direction is (0, -150, 130) with length 198.49,
        // and 150 / 198.49 = 0.7557.
        float rowScale;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, -1}, {0, 1, -1}, 0.70710678f},    // up at 45 degrees
        {{50, 150, -80}, {50, 0, 50}, {0, 0, -1}, 0.7557f},  // the 2.5D view's camera
    };
    for (const Case& c : cases) {
        // A copy is needed because lookAt writes to its up argument and the cases are const.
        Vector3f up = c.up;
        const Matrix4f view = Matrix4f::lookAt(c.eye, c.target, up);
        EXPECT_NEAR(rowLength(view, 0), c.rowScale, 1e-4f);
        EXPECT_NEAR(rowLength(view, 1), c.rowScale, 1e-4f);
        EXPECT_NEAR(rowLength(view, 2), 1, 1e-6f);
        EXPECT_FALSE(view.affine);

        // The eye lands on the origin and the target straight ahead on -z.
        const Vector4f eye = apply(view, {c.eye.x, c.eye.y, c.eye.z, 1});
        const Vector4f target = apply(view, {c.target.x, c.target.y, c.target.z, 1});
        const float distance = (c.target - c.eye).length();
        EXPECT_NEAR(eye.x, 0, 1e-4f);
        EXPECT_NEAR(eye.z, 0, 1e-4f);
        EXPECT_NEAR(target.x, 0, 1e-3f);
        EXPECT_NEAR(target.y, 0, 1e-3f);
        EXPECT_NEAR(target.z, -distance, 1e-3f);
        // transformY must give the same y as the full product, including the translation.
        EXPECT_NEAR(view.transformY(c.target), target.y, 1e-3f);
    }
}

TEST(Vector4f, FromPackedRgbHasRedInTheLowestByte) {
    EXPECT_EQ(Vector4f::fromPackedRgb(0x0000FF, 1), (Vector4f{1, 0, 0, 1}));
    EXPECT_EQ(Vector4f::fromPackedRgb(0xFF0000, 0.5f), (Vector4f{0, 0, 1, 0.5f}));
    const Vector4f grey = Vector4f::fromPackedRgb(0x804020, 1);
    EXPECT_FLOAT_EQ(grey.r(), 0x20 / 255.0f);
    EXPECT_FLOAT_EQ(grey.g(), 0x40 / 255.0f);
    EXPECT_FLOAT_EQ(grey.b(), 0x80 / 255.0f);
    // Scaling takes alpha along and does not clamp: 1 becomes 2.
    EXPECT_EQ(grey.scaled(2).a(), 2);
}

TEST(Uniform, CarriesItsValueInTheElementsOfItsType) {
    const Uniform f("alpha", 0.25f);
    EXPECT_EQ(f.type, Uniform::kFloat);
    EXPECT_EQ(f.values[0], 0.25f);
    EXPECT_EQ(f.intValue, 0);
    for (int i = 1; i < 16; ++i) EXPECT_EQ(f.values[i], 0);

    // An integer travels in intValue, apart from the float elements, so the reader has to look at
    // the type first.
    EXPECT_EQ(Uniform("n", int32_t{7}).intValue, 7);
    EXPECT_EQ(Uniform("n", int32_t{7}).type, Uniform::kInt);
    const Uniform c("color", Vector4f{0.1f, 0.2f, 0.3f, 0.4f});
    EXPECT_EQ(c.type, Uniform::kVec4);
    EXPECT_EQ(c.values[3], 0.4f);
    EXPECT_EQ(c.values[4], 0);

    Matrix4f m;
    m.setTranslation(5, 6, 7);
    const Uniform mat("mM", m);
    EXPECT_EQ(mat.type, Uniform::kMat4);
    EXPECT_EQ(mat.values[3], 5);  // row-major, as the matrix itself
    EXPECT_EQ(mat.values[11], 7);
}

}  // namespace
}  // namespace brisel
