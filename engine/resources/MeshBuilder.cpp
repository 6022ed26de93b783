/*
 * Turns shape parameters into vertex and index arrays and hands them over as meshes registered in
 * the Cache. A memoised factory spells its parameters into a KeyText, and cachedShape runs the
 * factory's fill only when no mesh is found under that key. The arrays positions, normals and
 * texCoords run in parallel, one entry per vertex, and indices point into them; createMesh moves
 * all four out. A ribbon skips the lookup: addRibbonPoint is called once per cross-section, then
 * ribbon derives the normals from the finished positions and makes the mesh under a counter key.
 */
#include "engine/resources/MeshBuilder.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string_view>

#include "engine/core/Cache.h"

namespace brisel {
namespace {

// The process-wide ribbon counter; it wraps (after 2^32 ribbons) instead of overflowing.
std::atomic<int32_t> ribbonCounter{0};

// Builds a cache key piece by piece: the context id in decimal, then texts and floats.
class KeyText {
  public:
    explicit KeyText(std::uint64_t contextId) {
        text_.reserve(128);  // the longest keys (nine-patches) hold 20 numbers
        // The id comes first and each shape's text starts with "|", so the digits of the id cannot
        // run into what follows.
        text_ += std::to_string(contextId);
    }
    KeyText& operator<<(const char* piece) {
        text_ += piece;
        return *this;
    }
    KeyText& operator<<(float value) {
        MeshBuilder::appendKeyFloat(text_, value);
        return *this;
    }
    const std::string& text() const { return text_; }

  private:
    std::string text_;
};

// The cached mesh under `key`, or the one `fill` puts into the builder, registered under it.
template <class Fill>
std::shared_ptr<Mesh> cachedShape(MeshBuilder& builder, const KeyText& key, Fill fill) {
    // A hit returns before the fill runs, so whatever the builder holds stays as it was.
    if (auto mesh = Cache::instance()->getMesh(key.text())) return mesh;
    // The fills capture the factory's parameters by reference; that holds because they run here,
    // before the factory returns.
    fill();
    return builder.createMesh(key.text());
}

}  // namespace

// Three routes lead to the same text "%g" would give: whole numbers below a million as integers,
// normal floats of at most 6 digits from their shortest text, and the rest by rounding to 6
// digits. A route that wrote a value differently would change keys and split meshes that are
// shared.
void MeshBuilder::appendKeyFloat(std::string& key, float value) {
    char buffer[32];
    // Whole numbers below 10^6 print as integers ("-0" keeps its sign).
    if (std::fabs(value) < 1e6f && value == std::trunc(value)) {
        // The cast to an integer loses the sign of a negative zero, so the minus is written by
        // hand and the digit follows from to_chars.
        if (value == 0 && std::signbit(value)) key += '-';
        // The cast is defined because the magnitude is below 10^6. NaN and the infinities fail the
        // first comparison above and end up in the last route.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int32_t>(value));
        key.append(buffer, result.ptr);
        return;
    }
    // The shortest text that reads back as the value, when it has at most 6 significant digits,
    // has the digits that rounding to 6 gives (a normal float's half-unit is far below the 6th digit's);
    // only the notation is chosen as "%g" does. It is much cheaper than rounding to a precision.
    if (std::isnormal(value)) {
        // Scientific notation has one fixed layout, so digits and exponent can be picked apart:
        // 0.25 gives "2.5e-01", that is digits "25" and exponent -1.
        const auto shortest =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
        const std::string_view text(buffer, static_cast<size_t>(shortest.ptr - buffer));
        const size_t e = text.find('e');
        const bool negative = text.front() == '-';
        char digits[16];
        size_t count = 0;
        for (char c : text.substr(negative ? 1 : 0, e - (negative ? 1 : 0)))
            if (c != '.' && count < sizeof digits) digits[count++] = c;
        int exponent = 0;
        const char* exponentStart = text.data() + e + 1;
        // from_chars accepts a minus but no plus; without this step "+01" would not parse and the
        // exponent would stay 0.
        if (*exponentStart == '+') ++exponentStart;
        std::from_chars(exponentStart, text.data() + text.size(), exponent);
        // A float such as 0.33333334 has more than 6 digits in its shortest text and falls through
        // to the rounding at the end.
        if (count <= 6) {
            // These are the bounds at which "%g" changes to exponent notation for precision 6. The
            // text still carries its sign, so none is added here.
            if (exponent < -4 || exponent >= 6) {
                key.append(text);  // "d.ddde+XX" already
                return;
            }
            if (negative) key += '-';
            const std::string_view all(digits, count);
            if (exponent < 0) {
                key += "0.";
                // One zero fewer than the exponent's size goes between the point and the digits:
                // 0.00125 is "1.25e-03", so two zeros precede "125".
                key.append(static_cast<size_t>(-exponent - 1), '0');
                key.append(all);
                return;
            }
            // The number of digits before the point: 12.5 is "1.25e+01", so whole is 2 and "125"
            // splits into "12" and "5".
            const auto whole = static_cast<size_t>(exponent) + 1;
            key.append(all.substr(0, whole));
            if (count > whole) {
                key += '.';
                key.append(all.substr(whole));
            } else {
                key.append(whole - count, '0');
            }
            return;
        }
    }
    // As printf's "%g": what a text stream writes for a float at its default precision of 6.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    // Here 0.33333334 becomes "0.333333". Subnormal values, infinities and NaN arrive here as
    // well, since isnormal refuses them.
    key.append(buffer, result.ptr);
}

// ---- cached shapes ----------------------------------------------------------------------------

std::shared_ptr<Mesh> MeshBuilder::flat9p(const Quad& xs, const Quad& ys, const Quad& us, const Quad& vs,
                                          std::uint64_t contextId, float z) {
    KeyText key(contextId);
    key << "|Flat9p:";
    // Pairing column k with row k names only four of the sixteen grid vertices, but it lists all
    // the edge values from which the whole grid is built.
    for (int k = 0; k < 4; ++k)
        key << "(" << xs[k] << "," << ys[k] << "," << z << "," << us[k] << "," << vs[k] << ")";
    return cachedShape(*this, key, [&] { fillNinePatch(xs, ys, us, vs, z); });
}

std::shared_ptr<Mesh> MeshBuilder::flat2dXY(const Pair& xs, const Pair& ys, const Pair& us, const Pair& vs,
                                            std::uint64_t contextId, float z) {
    KeyText key(contextId);
    key << "|Flat2dXY:" << xs[0] << "," << ys[0] << "," << xs[1] << "," << ys[1] << "," << z << "," << us[0]
        << "," << us[1] << "," << vs[0] << "," << vs[1];
    return cachedShape(*this, key, [&] {
        // The differences keep their sign, which is what mirrors the quad: xs = {4, 0} gives
        // centre 2 and width -4, so the first corner lies at 2 - (-2) = 4 and still takes us[0].
        fillQuadXY((xs[0] + xs[1]) * 0.5f, (ys[0] + ys[1]) * 0.5f, z, xs[1] - xs[0], ys[1] - ys[0], us, vs);
    });
}

std::shared_ptr<Mesh> MeshBuilder::flat2dXZ(const Pair& xs, const Pair& zs, const Pair& us, const Pair& vs,
                                            std::uint64_t contextId, float y) {
    KeyText key(contextId);
    key << "|Flat2dXZ:" << xs[0] << "," << y << "," << zs[0] << "," << xs[1] << "," << zs[1] << "," << us[0]
        << "," << us[1] << "," << vs[0] << "," << vs[1];
    return cachedShape(*this, key, [&] {
        fillQuadXZ((xs[0] + xs[1]) * 0.5f, y, (zs[0] + zs[1]) * 0.5f, xs[1] - xs[0], zs[1] - zs[0], us, vs);
    });
}

std::shared_ptr<Mesh> MeshBuilder::flatXZ(const Pair& us, const Pair& vs, std::uint64_t contextId, float cx,
                                          float y, float cz, float width, float depth) {
    KeyText key(contextId);
    // The tag and the parameters differ from those of flat2dXZ, so the same rectangle requested
    // through both is cached as two meshes.
    key << "|FlatXZ:" << cx << "," << y << "," << cz << "," << width << "," << depth << "," << us[0] << ","
        << us[1] << "," << vs[0] << "," << vs[1];
    return cachedShape(*this, key, [&] { fillQuadXZ(cx, y, cz, width, depth, us, vs); });
}

std::shared_ptr<Mesh> MeshBuilder::unitXY(std::uint64_t contextId) {
    KeyText key(contextId);
    key << "|"
        << "unitXY";
    return cachedShape(*this, key, [&] { fillQuadXY(0.5f, 0.5f, 0, 1, 1, {0, 1}, {0, 1}); });
}

std::shared_ptr<Mesh> MeshBuilder::unitCXY(std::uint64_t contextId) {
    KeyText key(contextId);
    key << "|"
        << "unitCXY";
    return cachedShape(*this, key, [&] { fillQuadXY(0, 0, 0, 1, 1, {0, 1}, {0, 1}); });
}

std::shared_ptr<Mesh> MeshBuilder::unitXZ(std::uint64_t contextId) {
    KeyText key(contextId);
    key << "|"
        << "unitXZ";
    return cachedShape(*this, key, [&] { fillQuadXZ(0.5f, 0, 0.5f, 1, 1, {0, 1}, {0, 1}); });
}

std::shared_ptr<Mesh> MeshBuilder::unitXYWithUv(const Pair& us, const Pair& vs, std::uint64_t contextId) {
    KeyText key(contextId);
    // The ranges are part of the key, so {0, 1} for both gives "unitXY({0,1}{0,1})" and a mesh
    // separate from the plain "unitXY" one.
    key << "|"
        << "unitXY({" << us[0] << "," << us[1] << "}{" << vs[0] << "," << vs[1] << "})";
    return cachedShape(*this, key, [&] { fillQuadXY(0.5f, 0.5f, 0, 1, 1, us, vs); });
}

std::shared_ptr<Mesh> MeshBuilder::unitCXYWithUv(const Pair& us, const Pair& vs, std::uint64_t contextId) {
    KeyText key(contextId);
    key << "|"
        << "unitCXY({" << us[0] << "," << us[1] << "}{" << vs[0] << "," << vs[1] << "})";
    return cachedShape(*this, key, [&] { fillQuadXY(0, 0, 0, 1, 1, us, vs); });
}

std::shared_ptr<Mesh> MeshBuilder::cuboid(const Pair& xr, const Pair& yr, const Pair& zr,
                                          const Ranges& uRanges, const Ranges& vRanges,
                                          std::uint64_t contextId) {
    // Checked before anything else because the face lookup below takes a remainder by the list
    // size, which must not be zero.
    if (uRanges.empty() || vRanges.empty())
        throw std::invalid_argument("MeshBuilder::cuboid: empty range list");
    KeyText key(contextId);
    key << "|Cuboid:" << xr[0] << "-" << xr[1] << "," << yr[0] << "-" << yr[1] << "," << zr[0] << "-"
        << zr[1];
    // The letter before each pair tells the two lists apart; without it, two u pairs and one v
    // pair would read the same as one u pair and two v pairs.
    for (const auto& [first, second] : uRanges) key << ",u" << first << "-" << second;
    for (const auto& [first, second] : vRanges) key << ",v" << first << "-" << second;
    return cachedShape(*this, key, [&] {
        const float x0 = xr[0], x1 = xr[1], y0 = yr[0], y1 = yr[1], z0 = zr[0], z1 = zr[1];
        // Shorter lists repeat: with two pairs, faces 0, 2 and 4 take the first and faces 1, 3 and
        // 5 the second. Pairs beyond the sixth are not used, though they still change the key.
        const auto u = [&](size_t face) { return uRanges[face % uRanges.size()]; };
        const auto v = [&](size_t face) { return vRanges[face % vRanges.size()]; };
        // Each face brings four vertices of its own, 24 in all, because neighbouring faces differ
        // in normal and texture range. The calls append, so the builder should be empty when the
        // box is to stand alone.
        addBoxFace({x0, x1}, {y0, y1}, {z0, z0}, u(0), v(0), {0, 0, 1});   // front
        addBoxFace({x1, x1}, {y1, y0}, {z0, z1}, u(1), v(1), {1, 0, 0});   // right
        addBoxFace({x1, x0}, {y0, y1}, {z1, z1}, u(2), v(2), {0, 0, -1});  // back
        addBoxFace({x0, x0}, {y1, y0}, {z1, z0}, u(3), v(3), {-1, 0, 0});  // left
        addBoxFace({x0, x1}, {y0, y0}, {z1, z0}, u(4), v(4), {0, 1, 0});   // bottom
        addBoxFace({x1, x0}, {y1, y1}, {z1, z0}, u(5), v(5), {0, -1, 0});  // top
    });
}

// ---- fills ------------------------------------------------------------------------------------

void MeshBuilder::fillQuadXY(float cx, float cy, float z, float width, float height, const Pair& us,
                             const Pair& vs) {
    // The halves may be negative; the corners then swap sides while the texture coordinates keep
    // their order.
    const float hw = width * 0.5f;
    const float hh = height * 0.5f;
    positions = {{cx - hw, cy - hh, z}, {cx + hw, cy - hh, z}, {cx + hw, cy + hh, z}, {cx - hw, cy + hh, z}};
    normals.assign(4, {0, 0, 1});
    texCoords = {{us[0], vs[0]}, {us[1], vs[0]}, {us[1], vs[1]}, {us[0], vs[1]}};
    // The corners go round the rectangle, so both triangles share the diagonal from 0 to 2 and
    // have the same winding.
    indices = {0, 1, 2, 0, 2, 3};
}

void MeshBuilder::fillQuadXZ(float cx, float y, float cz, float width, float depth, const Pair& us,
                             const Pair& vs) {
    const float hw = width * 0.5f;
    const float hd = depth * 0.5f;
    positions = {{cx - hw, y, cz - hd}, {cx + hw, y, cz - hd}, {cx + hw, y, cz + hd}, {cx - hw, y, cz + hd}};
    normals.assign(4, {0, 1, 0});
    texCoords = {{us[0], vs[0]}, {us[1], vs[0]}, {us[1], vs[1]}, {us[0], vs[1]}};
    indices = {0, 1, 2, 0, 2, 3};
}

void MeshBuilder::fillNinePatch(const Quad& xs, const Quad& ys, const Quad& us, const Quad& vs, float z) {
    positions.resize(16);
    normals.assign(16, {0, 0, 1});
    texCoords.resize(16);
    for (int j = 0; j < 4; ++j) {
        for (int k = 0; k < 4; ++k) {
            // Vertex k + 4 * j is column k of row j; the cell indices below rely on this
            // numbering.
            positions[k + 4 * j] = {xs[k], ys[j], z};
            texCoords[k + 4 * j] = {us[k], vs[j]};
        }
    }
    // Cells column by column, and row by row within a column.
    indices.clear();
    // Nine cells of two triangles make 9 * 6 = 54 indices.
    indices.reserve(54);
    for (uint32_t col = 0; col < 3; ++col) {
        for (uint32_t row = 0; row < 3; ++row) {
            // From corner a, a + 1 is the next column, a + 4 the next row and a + 5 the opposite
            // corner. Column 1, row 2 gives a = 9 and the triangles (9, 10, 14) and (9, 14, 13).
            const uint32_t a = col + 4 * row;
            indices.insert(indices.end(), {a, a + 1, a + 5, a, a + 5, a + 4});
        }
    }
}

void MeshBuilder::addBoxFace(const Pair& xs, const Pair& ys, const Pair& zs, const std::pair<float, float>& u,
                             const std::pair<float, float>& v, const Vector3f& normal) {
    // Taken before the insert, so it is the number of this face's first corner even when the
    // builder already holds vertices.
    const auto k = static_cast<uint32_t>(positions.size());
    // The two varying axes P and Q, the constant one in its own place.
    const auto corner = [&](int p, int q) -> Vector3f {
        // The constant axis is found by exact comparison, z first, then y; x is assumed when
        // neither matches. With x constant, p walks along y and q along z.
        if (zs[0] == zs[1]) return {xs[p], ys[q], zs[0]};
        if (ys[0] == ys[1]) return {xs[p], ys[0], zs[q]};
        return {xs[0], ys[p], zs[q]};
    };
    positions.insert(positions.end(), {corner(0, 0), corner(1, 0), corner(1, 1), corner(0, 1)});
    texCoords.insert(texCoords.end(),
                     {{u.first, v.first}, {u.second, v.first}, {u.second, v.second}, {u.first, v.second}});
    normals.insert(normals.end(), 4, normal);
    // The diagonal runs from k + 1 to k + 3 here, unlike in the flat quads.
    indices.insert(indices.end(), {k, k + 1, k + 3, k + 1, k + 2, k + 3});
}

// ---- ribbons ----------------------------------------------------------------------------------

void MeshBuilder::reserveRibbon(std::uint64_t points) {
    // With zero points the unsigned 6 * points - 6 below would wrap to a huge size.
    if (points == 0) throw std::invalid_argument("MeshBuilder::reserveRibbon: no points");
    positions.reserve(positions.size() + 2 * points);
    normals.reserve(normals.size() + 2 * points);
    texCoords.reserve(texCoords.size() + 2 * points);
    // N cross-sections leave N - 1 gaps of two triangles: 4 points need 8 vertices and 18 indices.
    indices.reserve(indices.size() + 6 * points - 6);
}

void MeshBuilder::addRibbonPoint(const Vector3f& positionA, const TexCoord& uvA, const Vector3f& positionB,
                                 const TexCoord& uvB) {
    // The vertex count also decides whether there is a previous cross-section, so a ribbon has to
    // start in an empty builder or it would be joined to foreign vertices. The second section has
    // a = 2 and adds (2, 3, 0) and (3, 1, 0).
    const auto a = static_cast<uint32_t>(positions.size());
    // Keeps normals as long as positions until ribbon overwrites each entry. A direct createMesh
    // would leave these values in the mesh.
    const Vector3f placeholder{0, 0, -1};
    addVertex(positionA, placeholder, uvA);
    addVertex(positionB, placeholder, uvB);
    // Cross-section A, B joins the previous one A', B' by (A, B, A') and (B, B', A').
    if (a >= 2) indices.insert(indices.end(), {a, a + 1, a - 2, a + 1, a - 1, a - 2});
}

std::shared_ptr<Mesh> MeshBuilder::ribbon(std::uint64_t contextId) {
    const std::string key =
        std::to_string(contextId) + "|Ribbon(" + std::to_string(ribbonCounter.fetch_add(1)) + ")";
    // Has to come before createMesh, which moves the positions away.
    computeRibbonNormals();
    return createMesh(key);
}

// Gives each vertex the mean normal of up to two triangles, one towards each neighbouring section.
// Even indices are taken as A and odd ones as B, so positions may hold nothing but ribbon
// vertices, and normals must already have the same length.
void MeshBuilder::computeRibbonNormals() {
    const std::vector<Vector3f>& p = positions;
    const size_t n = p.size();
    for (size_t j = 0; j < n; ++j) {
        Vector3f sum;
        int count = 0;
        const bool odd = j % 2 == 1;
        // The triangle towards the previous cross-section (an even vertex also needs its partner).
        if (j >= 2 && (odd || j + 1 < n)) {
            // The operands change places with the parity because A and B see the triangle from
            // opposite edges; a cross product changes sign when its operands are swapped, so a
            // wrong order would turn one edge's normals round.
            Vector3f normal = odd ? Vector3f::cross(p[j] - p[j - 2], p[j] - p[j - 1])
                                  : Vector3f::cross(p[j] - p[j + 1], p[j] - p[j - 2]);
            // Normalising before the sum gives both triangles equal weight, whatever their areas.
            normal.normalize();
            sum = sum + normal;
            count = 1;
        }
        // The triangle towards the next cross-section.
        if (j + 2 < n) {
            Vector3f normal = odd ? Vector3f::cross(p[j] - p[j - 1], p[j] - p[j + 2])
                                  : Vector3f::cross(p[j] - p[j + 2], p[j] - p[j + 1]);
            normal.normalize();
            sum = sum + normal;
            count += 1;
        }
        // Not normalised again. A lone cross-section has no triangle and keeps (0, 0, 0).
        if (count > 0) {
            const auto c = static_cast<float>(count);
            // At a bend the mean is shorter than 1: (0, 0, 1) and (1, 0, 0) give (0.5, 0, 0.5).
            sum = {sum.x / c, sum.y / c, sum.z / c};
        }
        normals[j] = sum;
    }
}

// ---- low-level --------------------------------------------------------------------------------

std::shared_ptr<Mesh> MeshBuilder::createMesh(const std::string& key) {
    auto mesh = std::make_shared<Mesh>(key, std::move(positions), std::move(normals), std::move(texCoords),
                                       std::move(indices));
    // The standard leaves a moved-from vector in an unspecified state, so clearing is what
    // guarantees an empty builder for the next shape.
    positions.clear();
    normals.clear();
    texCoords.clear();
    indices.clear();
    Cache::instance()->addMesh(key, mesh);
    return mesh;
}

std::shared_ptr<Mesh> MeshBuilder::createNumberedMesh() {
    // A key of digits alone cannot equal a shape or ribbon key, since those contain "|".
    return createMesh(std::to_string(Cache::takeId()));
}

std::uint64_t MeshBuilder::addVertex(const Vector3f& position, const Vector3f& normal, const TexCoord& uv) {
    // The size before the push is the new vertex's index; all three arrays grow together so that
    // it fits each of them.
    const std::uint64_t index = positions.size();
    positions.push_back(position);
    normals.push_back(normal);
    texCoords.push_back(uv);
    return index;
}

// Each vertex from the third on forms a triangle with the two before it, so a list of fewer than
// three adds nothing. The entries are used as indices unchanged, in the form addVertex returns
// them.
void MeshBuilder::addStripIndices(const std::vector<std::uint64_t>& list, bool flipFirst) {
    for (size_t j = 2; j < list.size(); ++j) {
        // Winding alternates along a strip, so every second triangle is swapped back. For the list
        // 0, 1, 2, 3, flipFirst gives (1, 0, 2) and (1, 2, 3); without it the result is (0, 1, 2)
        // and (2, 1, 3).
        const bool flip = (j % 2 == 0) == flipFirst;
        const auto a = static_cast<uint32_t>(list[j - 2]);
        const auto b = static_cast<uint32_t>(list[j - 1]);
        const auto c = static_cast<uint32_t>(list[j]);
        if (flip)
            indices.insert(indices.end(), {b, a, c});
        else
            indices.insert(indices.end(), {a, b, c});
    }
}

}  // namespace brisel
