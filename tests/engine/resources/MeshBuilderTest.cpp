/*
 * Checks the meshes a MeshBuilder makes: their cache keys, vertices, normals, texture coordinates
 * and indices. Shape methods such as flat2dXY and cuboid form a key from the context number and
 * the printed floats and return the cached mesh if there is one; on a miss they fill the builder
 * and move its content into a new mesh. Ribbons and numbered meshes are filled by the caller first
 * and get a new key each time. The cache outlives a single test, so the tests pass different
 * context numbers: the same shape under the same number would turn an expected miss into a hit.
 */
#include "engine/resources/MeshBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <locale>
#include <random>
#include <sstream>

#include "engine/core/Cache.h"

namespace brisel {
namespace {

using Pair = MeshBuilder::Pair;

// Copies the positions into a plain vector, so that one comparison with a braced list covers
// count, order and values.
std::vector<Vector3f> positionsOf(const Mesh& mesh) {
    return {mesh.positions.begin(), mesh.positions.end()};
}

// The form is that of printf's %g: six significant digits, no trailing zeros, and an exponent once
// the decimal exponent is below -4 or reaches 6.
TEST(MeshBuilder, KeyFloatsHaveSixSignificantDigits) {
    struct Case {
        float value;
        const char* text;
    };
    // 0.0001 has the exponent -4 and stays plain, while 0.00001 turns into 1e-05. 123456 just fits
    // six digits; 1234567 does not and is rounded to 1.23457e+06.
    const Case cases[] = {
        {0.5f, "0.5"},
        {1.0f, "1"},
        {1.0f / 3, "0.333333"},
        {1500000.0f, "1.5e+06"},
        {0.00001f, "1e-05"},
        {-2.25f, "-2.25"},
        {0.0001f, "0.0001"},
        {123456.0f, "123456"},
        {1234567.0f, "1.23457e+06"},
        {0.0f, "0"},
        {1.0000001f, "1"},
        {100.0f, "100"},
    };
    for (const Case& c : cases) {
        std::string text;
        MeshBuilder::appendKeyFloat(text, c.value);
        EXPECT_EQ(text, c.text) << c.value;
    }
}

// The key text must be what a text stream writes for the float, for every float.
TEST(MeshBuilder, KeyFloatsMatchTheStreamFormAcrossTheFloats) {
    // The fixed seed makes a failure repeat with the same values. The list adds edges that chance
    // would hardly hit: 999999.5 rounds up to 1e+06, 0.00009999 lies just below the plain form,
    // and 1e-45 gives the smallest subnormal float.
    std::mt19937 random(16);
    std::vector<float> values = {-0.0f,     999999.0f, 999999.5f, 1e6f,       0.0001f, 0.00009999f,
                                 123456.5f, 1e-45f,    3.4e38f,   -1e-5f,     0.1f,    0.7f,
                                 2.5f,      12.75f,    65535.99f, 1e5f + 0.5f};
    for (int i = 0; i < 200000; ++i) {
        // Random bits taken as a float spread over all exponents and can also give infinities and
        // NaN; random numbers from a plain range would miss most of these.
        uint32_t bits = static_cast<uint32_t>(random());
        float value;
        std::memcpy(&value, &bits, sizeof value);
        values.push_back(value);
        // The cast to a signed type comes before the subtraction, which would otherwise wrap for
        // results below 1000000. The values run from -1000 to 1000 in thousandths.
        values.push_back(static_cast<float>(static_cast<int32_t>(random() % 2000001) - 1000000) /
                         1000);                                           // 3 decimals
        values.push_back(static_cast<float>(random() % 4096) * 0.0625f);  // pixel coordinates in sixteenths
    }
    for (float value : values) {
        std::ostringstream stream;
        // A global locale with a decimal comma or digit grouping would change the reference text.
        stream.imbue(std::locale::classic());
        stream << value;
        std::string text;
        MeshBuilder::appendKeyFloat(text, value);
        // Stops at the first mismatch instead of reporting up to 600000 of them. The hexadecimal
        // form shows the float exactly, which six digits could not.
        ASSERT_EQ(text, stream.str()) << std::hexfloat << value;
    }
}

TEST(MeshBuilder, ShapeKeys) {
    const uint64_t ctx = 9000001;  // a context of its own: no other test shares these meshes
    MeshBuilder b;
    struct Case {
        std::shared_ptr<Mesh> mesh;
        std::string key;
    };
    // A nine-patch key lists x, y, z, u and v for each of the four steps. The XY quad writes the
    // first corner, the second and then z, so {1, 2} and {3, 4} become 1,3,2,4; in the XZ quad the
    // height comes second. The cuboid marks its ranges with u and v, because the number of pairs
    // varies.
    const Case cases[] = {
        {b.flat9p({0, 1, 2, 3}, {4, 5, 6, 7}, {0, 0.25f, 0.75f, 1}, {0, 0.5f, 0.5f, 1}, ctx, -1),
         "9000001|Flat9p:(0,4,-1,0,0)(1,5,-1,0.25,0.5)(2,6,-1,0.75,0.5)(3,7,-1,1,1)"},
        {b.flat2dXY({1, 2}, {3, 4}, {0, 1}, {0.5f, 1}, ctx, 0.5f), "9000001|Flat2dXY:1,3,2,4,0.5,0,1,0.5,1"},
        {b.flat2dXZ({1, 2}, {3, 4}, {0, 1}, {0, 1}, ctx, 7), "9000001|Flat2dXZ:1,7,3,2,4,0,1,0,1"},
        {b.flatXZ({0, 1}, {0, 1}, ctx, 1, 2, 3, 4, 5), "9000001|FlatXZ:1,2,3,4,5,0,1,0,1"},
        {b.unitXY(ctx), "9000001|unitXY"},
        {b.unitCXY(ctx), "9000001|unitCXY"},
        {b.unitXZ(ctx), "9000001|unitXZ"},
        {b.unitXYWithUv({0, 0.5f}, {0.25f, 1}, ctx), "9000001|unitXY({0,0.5}{0.25,1})"},
        {b.unitCXYWithUv({0, 0.5f}, {0.25f, 1}, ctx), "9000001|unitCXY({0,0.5}{0.25,1})"},
        {b.cuboid({0, 1}, {2, 3}, {4, 5}, {{0, 1}, {0.5f, 1}}, {{0, 0.25f}}, ctx),
         "9000001|Cuboid:0-1,2-3,4-5,u0-1,u0.5-1,v0-0.25"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.mesh->key, c.key);
        EXPECT_EQ(Cache::instance()->getMesh(c.key), c.mesh) << c.key;
    }
}

TEST(MeshBuilder, EqualShapesShareOneMeshPerContext) {
    const uint64_t ctx = 9000002;
    MeshBuilder b;
    const auto frame = b.flat9p({0, 1, 2, 3}, {0, 1, 2, 3}, {0, 0.1f, 0.9f, 1}, {0, 0.1f, 0.9f, 1}, ctx, 0);
    EXPECT_EQ(b.flat9p({0, 1, 2, 3}, {0, 1, 2, 3}, {0, 0.1f, 0.9f, 1}, {0, 0.1f, 0.9f, 1}, ctx, 0), frame);
    // Only the context differs here: meshes are not shared across contexts even if every float is
    // equal.
    EXPECT_NE(b.flat9p({0, 1, 2, 3}, {0, 1, 2, 3}, {0, 0.1f, 0.9f, 1}, {0, 0.1f, 0.9f, 1}, ctx + 1, 0),
              frame);

    // Values that print alike under the six-digit rule share a mesh.
    const auto quad = b.flat2dXY({0, 1}, {0, 1}, {0, 1}, {0, 1}, ctx, 0);
    // 1.0000001 prints as "1" and finds the cached quad, while 1.00001 needs just six digits,
    // keeps them all and gets a mesh of its own.
    EXPECT_EQ(b.flat2dXY({0, 1.0000001f}, {0, 1}, {0, 1}, {0, 1}, ctx, 0), quad);
    EXPECT_NE(b.flat2dXY({0, 1.00001f}, {0, 1}, {0, 1}, {0, 1}, ctx, 0), quad);

    // A hit leaves the builder alone.
    b.addVertex({1, 2, 3}, {0, 0, 1}, {0, 0});
    // Whichever operand runs first misses and builds the mesh, and the other one finds it. The
    // miss also discards the vertex added above.
    EXPECT_EQ(b.unitXY(ctx), b.unitXY(ctx));
    EXPECT_EQ(b.positions.size(), 0u);  // the first call was a miss: it replaced and moved out
    b.addVertex({1, 2, 3}, {0, 0, 1}, {0, 0});
    b.unitXY(ctx);
    // By now the quad is cached, so the call returns early and the added vertex stays. Whether a
    // quad call empties the builder thus depends on the cache.
    EXPECT_EQ(b.positions.size(), 1u);

    // Boxes that differ only in a face's texture range are different meshes.
    const auto box = b.cuboid({0, 1}, {0, 1}, {0, 1}, {{0, 1}, {0, 1}}, {{0, 1}}, ctx);
    EXPECT_NE(b.cuboid({0, 1}, {0, 1}, {0, 1}, {{0, 1}, {0, 0.5f}}, {{0, 1}}, ctx), box);
}

TEST(MeshBuilder, XYQuadFromCornersAndUnitQuads) {
    MeshBuilder b;
    // The corners run (x0, y0), (x1, y0), (x1, y1), (x0, y1), and the texture coordinates follow
    // the same walk. The two triangles share the diagonal from vertex 0 to vertex 2.
    const auto quad = b.flat2dXY({1, 3}, {2, 6}, {0.25f, 0.75f}, {0, 1}, 9000003, 0.5f);
    EXPECT_EQ(positionsOf(*quad),
              (std::vector<Vector3f>{{1, 2, 0.5f}, {3, 2, 0.5f}, {3, 6, 0.5f}, {1, 6, 0.5f}}));
    EXPECT_EQ(quad->texcoords, (std::vector<TexCoord>{{0.25f, 0}, {0.75f, 0}, {0.75f, 1}, {0.25f, 1}}));
    EXPECT_EQ(quad->normals, std::vector<Vector3f>(4, Vector3f{0, 0, 1}));
    EXPECT_EQ(quad->indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));

    // Corners given right to left: a negative width, vertex 0 at the larger x, texture mirrored.
    const auto mirrored = b.flat2dXY({3, 1}, {2, 6}, {0.25f, 0.75f}, {0, 1}, 9000003, 0);
    EXPECT_EQ(mirrored->positions[0], (Vector3f{3, 2, 0}));
    EXPECT_EQ(mirrored->texcoords[0], (TexCoord{0.25f, 0}));

    EXPECT_EQ(positionsOf(*b.unitXY(9000003)),
              (std::vector<Vector3f>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
    EXPECT_EQ(
        positionsOf(*b.unitCXY(9000003)),
        (std::vector<Vector3f>{{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}}));
    // The arguments are the u range and the v range, not two corners: vertex 0 gets (0.5, 0) and
    // vertex 2 gets (1, 0.5).
    const auto uv = b.unitCXYWithUv({0.5f, 1}, {0, 0.5f}, 9000003);
    EXPECT_EQ(uv->texcoords, (std::vector<TexCoord>{{0.5f, 0}, {1, 0}, {1, 0.5f}, {0.5f, 0.5f}}));
}

TEST(MeshBuilder, XZQuads) {
    MeshBuilder b;
    EXPECT_EQ(positionsOf(*b.unitXZ(9000004)),
              (std::vector<Vector3f>{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}));
    const auto quad = b.flat2dXZ({0, 4}, {2, 6}, {0, 1}, {0, 1}, 9000004, 3);
    EXPECT_EQ(positionsOf(*quad), (std::vector<Vector3f>{{0, 3, 2}, {4, 3, 2}, {4, 3, 6}, {0, 3, 6}}));
    EXPECT_EQ(quad->normals, std::vector<Vector3f>(4, Vector3f{0, 1, 0}));
    // Here the numbers are a centre and a size: x runs 2 - 1 to 2 + 1, z runs 4 - 3 to 4 + 3, and
    // y stays at 1. flat2dXZ above takes the edges themselves.
    const auto centred = b.flatXZ({0, 1}, {0, 1}, 9000004, 2, 1, 4, 2, 6);
    EXPECT_EQ(positionsOf(*centred), (std::vector<Vector3f>{{1, 1, 1}, {3, 1, 1}, {3, 1, 7}, {1, 1, 7}}));
}

TEST(MeshBuilder, QuadFillsReplaceWhatTheBuilderHolds) {
    MeshBuilder b;
    for (int i = 0; i < 3; ++i) b.addVertex({0, 0, 0}, {0, 0, 1}, {0, 0});
    // Leaves a stray triangle behind. If the quad were appended to it, the mesh would have 7
    // vertices and 9 indices instead of 4 and 6.
    b.addStripIndices({0, 1, 2}, false);
    const auto quad = b.flat2dXY({0, 1}, {0, 1}, {0, 1}, {0, 1}, 9000005, 0);
    EXPECT_EQ(quad->positions.size(), 4u);
    EXPECT_EQ(quad->indices.size(), 6u);

    for (int i = 0; i < 3; ++i) b.addVertex({0, 0, 0}, {0, 0, 1}, {0, 0});
    const auto frame = b.flat9p({0, 1, 2, 3}, {0, 1, 2, 3}, {0, 0, 1, 1}, {0, 0, 1, 1}, 9000005, 0);
    EXPECT_EQ(frame->positions.size(), 16u);
}

TEST(MeshBuilder, NinePatch) {
    MeshBuilder b;
    const auto frame =
        b.flat9p({0, 1, 9, 10}, {0, 2, 8, 10}, {0, 0.1f, 0.9f, 1}, {0, 0.2f, 0.8f, 1}, 9000006, 0.5f);
    ASSERT_EQ(frame->positions.size(), 16u);
    // Vertices are stored row by row, four to a row, so column 2 of row 1 is 1 * 4 + 2 = 6. It
    // takes x[2] = 9 and y[1] = 2.
    EXPECT_EQ(frame->positions[6], (Vector3f{9, 2, 0.5f}));  // column 2, row 1
    EXPECT_EQ(frame->texcoords[6], (TexCoord{0.9f, 0.2f}));
    EXPECT_EQ(frame->positions[15], (Vector3f{10, 10, 0.5f}));
    EXPECT_EQ(frame->normals, std::vector<Vector3f>(16, Vector3f{0, 0, 1}));
    // Nine cells with two triangles each give 54 indices, one column of cells after the other. A
    // cell whose lowest vertex is k is written k, k + 1, k + 5, k, k + 5, k + 4; for k = 1 that is
    // 1, 2, 6, 1, 6, 5.
    EXPECT_EQ(frame->indices,
              (std::vector<uint32_t>{0, 1, 5, 0, 5, 4, 4, 5, 9,  4, 9,  8,  8,  9,  13, 8,  13, 12,
                                     1, 2, 6, 1, 6, 5, 5, 6, 10, 5, 10, 9,  9,  10, 14, 9,  14, 13,
                                     2, 3, 7, 2, 7, 6, 6, 7, 11, 6, 11, 10, 10, 11, 15, 10, 15, 14}));
}

TEST(MeshBuilder, CuboidFacesNormalsAndRanges) {
    MeshBuilder b;
    const auto box = b.cuboid({0, 1}, {2, 3}, {4, 5}, {{0, 0.5f}}, {{0.25f, 1}}, 9000007);
    ASSERT_EQ(box->positions.size(), 24u);
    ASSERT_EQ(box->indices.size(), 36u);
    // Corners are repeated for each face instead of shared, because a vertex has one normal and
    // one texture coordinate: 6 * 4 = 24 vertices for 8 corners.
    const std::vector<Vector3f> expected = {
        {0, 2, 4}, {1, 2, 4}, {1, 3, 4}, {0, 3, 4},  // front
        {1, 3, 4}, {1, 2, 4}, {1, 2, 5}, {1, 3, 5},  // right
        {1, 2, 5}, {0, 2, 5}, {0, 3, 5}, {1, 3, 5},  // back
        {0, 3, 5}, {0, 2, 5}, {0, 2, 4}, {0, 3, 4},  // left
        {0, 2, 5}, {1, 2, 5}, {1, 2, 4}, {0, 2, 4},  // bottom
        {1, 3, 5}, {0, 3, 5}, {0, 3, 4}, {1, 3, 4},  // top
    };
    EXPECT_EQ(positionsOf(*box), expected);
    const Vector3f normals[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (int face = 0; face < 6; ++face) {
        EXPECT_EQ(box->normals[4 * face + 3], normals[face]) << face;
        EXPECT_EQ(box->texcoords[4 * face + 2], (TexCoord{0.5f, 1})) << face;  // one pair on every face
        const auto k = static_cast<uint32_t>(4 * face);
        // Here the diagonal runs from k + 1 to k + 3, unlike the k to k + 2 of the flat quads.
        EXPECT_EQ(std::vector<uint32_t>(box->indices.begin() + 6 * face, box->indices.begin() + 6 * face + 6),
                  (std::vector<uint32_t>{k, k + 1, k + 3, k + 1, k + 2, k + 3}))
            << face;
    }

    // Four u pairs: faces 4 and 5 take pairs 0 and 1 again.
    const auto ranged =
        b.cuboid({0, 1}, {0, 1}, {0, 1}, {{0, 0.1f}, {0, 0.2f}, {0, 0.3f}, {0, 0.4f}}, {{0, 1}}, 9000007);
    // The upper u of each pair is read from vertex 1 of the face. With four pairs the choice wraps
    // around: face 4 takes pair 0 and face 5 takes pair 1.
    const float second[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.1f, 0.2f};
    for (int face = 0; face < 6; ++face) EXPECT_EQ(ranged->texcoords[4 * face + 1].u, second[face]) << face;

    // An empty list leaves no pair for a face to take, so the call throws instead of making a
    // mesh.
    EXPECT_THROW(b.cuboid({0, 1}, {0, 1}, {0, 1}, {}, {{0, 1}}, 9000007), std::invalid_argument);
    EXPECT_THROW(b.cuboid({0, 1}, {0, 1}, {0, 1}, {{0, 1}}, {}, 9000007), std::invalid_argument);
}

// Unlike the quads, a cuboid keeps vertices added earlier and puts its own behind them, giving 2 +
// 24 = 26. Its indices move by the same 2, so the first face's 0, 1, 3, 1, 2, 3 become 2, 3, 5, 3,
// 4, 5. Afterwards the builder is empty.
TEST(MeshBuilder, CuboidAppendsAfterWhatTheBuilderHolds) {
    MeshBuilder b;
    b.addVertex({7, 7, 7}, {0, 0, 1}, {0, 0});
    b.addVertex({8, 8, 8}, {0, 0, 1}, {0, 0});
    const auto box = b.cuboid({0, 1}, {0, 1}, {0, 2}, {{0, 1}}, {{0, 1}}, 9000008);
    EXPECT_EQ(box->positions.size(), 26u);
    EXPECT_EQ(box->positions[0], (Vector3f{7, 7, 7}));
    EXPECT_EQ(std::vector<uint32_t>(box->indices.begin(), box->indices.begin() + 6),
              (std::vector<uint32_t>{2, 3, 5, 3, 4, 5}));
    EXPECT_TRUE(b.positions.empty());
    EXPECT_TRUE(b.indices.empty());
}

TEST(MeshBuilder, StripIndices) {
    struct Case {
        std::vector<uint64_t> list;
        bool flipFirst;
        std::vector<uint32_t> indices;
    };
    // Each index from the third on forms a triangle with the two before it. Every other triangle
    // swaps its first two, so that all wind the same way: 10, 11, 12 and then 12, 11, 13.
    // flipFirst swaps the other half instead. Fewer than three indices give no triangle.
    const Case cases[] = {
        {{10, 11, 12, 13}, false, {10, 11, 12, 12, 11, 13}},
        {{10, 11, 12, 13}, true, {11, 10, 12, 11, 12, 13}},
        {{10, 11, 12}, false, {10, 11, 12}},
        {{10, 11, 12}, true, {11, 10, 12}},
        {{10, 11}, true, {}},
        {{(uint64_t(1) << 32) + 5, 1, 2}, false, {5, 1, 2}},  // the low 32 bits of each index
    };
    for (const Case& c : cases) {
        MeshBuilder b;
        b.addStripIndices(c.list, c.flipFirst);
        EXPECT_EQ(b.indices, c.indices) << c.list.size() << " " << c.flipFirst;
    }

    MeshBuilder b;
    // The result is the index of the new vertex. Equal vertices are not merged, so the second one
    // gets 1.
    EXPECT_EQ(b.addVertex({1, 2, 3}, {0, 0, 1}, {0.5f, 0.5f}), 0u);
    EXPECT_EQ(b.addVertex({1, 2, 3}, {0, 0, 1}, {0.5f, 0.5f}), 1u);
}

TEST(MeshBuilder, RibbonJoinsCrossSectionsAndAveragesNormals) {
    MeshBuilder b;
    b.reserveRibbon(3);
    // A flat strip in the XY plane along x, A below B.
    for (int k = 0; k < 3; ++k)
        b.addRibbonPoint({float(k), 0, 0}, {float(k), 0}, {float(k), 1, 0}, {float(k), 1});
    // Each point adds A and then B, so cross-section k owns vertices 2k and 2k + 1. From the
    // second one on, two triangles tie it to the one before: 2, 3, 0 and 3, 1, 0. Three
    // cross-sections make 2 * 6 = 12 indices.
    EXPECT_EQ(b.indices, (std::vector<uint32_t>{2, 3, 0, 3, 1, 0, 4, 5, 2, 5, 3, 2}));
    const auto ribbon = b.ribbon(9000009);
    EXPECT_TRUE(ribbon->key.starts_with("9000009|Ribbon(")) << ribbon->key;
    ASSERT_EQ(ribbon->normals.size(), 6u);
    for (const Vector3f& n : ribbon->normals) {
        EXPECT_FLOAT_EQ(n.x, 0);
        EXPECT_FLOAT_EQ(n.y, 0);
        // Only the axis of the normal is checked; its sign is left open.
        EXPECT_FLOAT_EQ(std::fabs(n.z), 1);
    }
    EXPECT_EQ(ribbon->texcoords[3], (TexCoord{1, 1}));

    // A bend: the middle cross-section's normals average two unit normals and are not normalised.
    MeshBuilder bent;
    bent.addRibbonPoint({0, 0, 0}, {}, {0, 1, 0}, {});
    bent.addRibbonPoint({1, 0, 0}, {}, {1, 1, 0}, {});
    bent.addRibbonPoint({1, 0, 1}, {}, {1, 1, 1}, {});
    const auto bend = bent.ribbon(9000009);
    // Before the bend the normal lies along z and after it along x. Their mean has two components
    // of size 0.5 and the length sqrt(0.5), about 0.707. The end touches a single segment and
    // keeps length 1.
    EXPECT_NEAR(bend->normals[2].length(), std::sqrt(0.5f), 1e-6);
    EXPECT_NEAR(bend->normals[0].length(), 1, 1e-6);
}

TEST(MeshBuilder, RibbonsAreNeverShared) {
    MeshBuilder b;
    // The same points are added each time, so the keys can differ only by something that changes
    // from call to call. ribbon() also has to empty the builder, or the next one would contain the
    // earlier points.
    const auto build = [&b] {
        b.addRibbonPoint({0, 0, 0}, {}, {0, 1, 0}, {});
        b.addRibbonPoint({1, 0, 0}, {}, {1, 1, 0}, {});
        return b.ribbon(9000010);
    };
    const auto first = build(), second = build();
    EXPECT_NE(first, second);
    EXPECT_NE(first->key, second->key);
    EXPECT_EQ(Cache::instance()->getMesh(second->key), second);

    // One cross-section: two vertices, no triangle, and no normal to average.
    b.addRibbonPoint({0, 0, 0}, {}, {0, 1, 0}, {});
    const auto lone = b.ribbon(9000010);
    EXPECT_EQ(lone->positions.size(), 2u);
    EXPECT_TRUE(lone->indices.empty());
    // With no triangle to average over, the normals stay zero vectors; a division by the count of
    // 0 would give NaN.
    EXPECT_EQ(lone->normals, std::vector<Vector3f>(2, Vector3f{}));

    EXPECT_THROW(b.reserveRibbon(0), std::invalid_argument);
}

TEST(MeshBuilder, NumberedMeshesHaveKeysOfTheirOwn) {
    MeshBuilder b;
    b.addVertex({0, 0, 0}, {0, 0, 1}, {0, 0});
    const auto first = b.createNumberedMesh();
    EXPECT_TRUE(b.positions.empty());
    b.addVertex({0, 0, 0}, {0, 0, 1}, {0, 0});
    const auto second = b.createNumberedMesh();
    EXPECT_NE(first->key, second->key);
    // Shape and ribbon keys have a '|' after the context number, so a key without one cannot
    // collide with them.
    EXPECT_EQ(first->key.find('|'), std::string::npos);
    EXPECT_EQ(Cache::instance()->getMesh(first->key), first);
}

}  // namespace
}  // namespace brisel
