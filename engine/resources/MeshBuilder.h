#pragma once
// Assembles vertex arrays on the CPU and turns them into a Mesh registered in the Cache, and the
// shape factories every view and control uses: flat quads in the XY and XZ planes, unit quads, a
// nine-patch quad for frames and buttons, an axis-aligned box and a ribbon (a strip of quads
// along a path). Every factory but the ribbon is memoised in the Cache under a text key that
// begins with the caller's context id and spells out every parameter (floats with 6 significant
// digits, so values that agree in those share one mesh): a shape is built and uploaded once per
// context however many nodes show it. On a hit the builder is not touched.
//
// Fill modes: the quad and nine-patch fills replace the builder's contents; the box, the ribbon
// and the two low-level helpers (addVertex, addStripIndices) append, offsetting their indices by
// the vertex count found on entry. createMesh moves the arrays into the mesh and leaves the
// builder empty.
//
// Thread safety: a builder is a local value of one thread. The shapes are built on the rendering
// thread; the Cache locks itself inside its lookups and adds (no lock is held between a lookup
// and its add, which one rendering thread never races). The ribbon counter is process-wide.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Vector3f.h"
#include "engine/resources/Mesh.h"

namespace brisel {

class MeshBuilder {
  public:
    using Pair = std::array<float, 2>;
    using Quad = std::array<float, 4>;
    using Ranges = std::vector<std::pair<float, float>>;

    // ---- cached shapes ----
    // Nine-patch: xs, ys the four column and row edges, us, vs their texture coordinates.
    std::shared_ptr<Mesh> flat9p(const Quad& xs, const Quad& ys, const Quad& us, const Quad& vs,
                                 std::uint64_t contextId, float z);
    // XY quad from the corner coordinates xs, ys at depth z (xs[0] > xs[1] mirrors the texture).
    std::shared_ptr<Mesh> flat2dXY(const Pair& xs, const Pair& ys, const Pair& us, const Pair& vs,
                                   std::uint64_t contextId, float z);
    // XZ quad from the corner coordinates xs, zs at height y.
    std::shared_ptr<Mesh> flat2dXZ(const Pair& xs, const Pair& zs, const Pair& us, const Pair& vs,
                                   std::uint64_t contextId, float y);
    // XZ quad of centre (cx, y, cz) and the given width and depth.
    std::shared_ptr<Mesh> flatXZ(const Pair& us, const Pair& vs, std::uint64_t contextId, float cx, float y,
                                 float cz, float width, float depth);
    // Corners (0, 0, 0) to (1, 1, 0).
    std::shared_ptr<Mesh> unitXY(std::uint64_t contextId);
    // Corners (-0.5, -0.5, 0) to (0.5, 0.5, 0).
    std::shared_ptr<Mesh> unitCXY(std::uint64_t contextId);
    // Corners (0, 0, 0) to (1, 0, 1).
    std::shared_ptr<Mesh> unitXZ(std::uint64_t contextId);
    std::shared_ptr<Mesh> unitXYWithUv(const Pair& us, const Pair& vs, std::uint64_t contextId);
    std::shared_ptr<Mesh> unitCXYWithUv(const Pair& us, const Pair& vs, std::uint64_t contextId);
    // Axis-aligned box; face i (front, right, back, left, bottom, top) takes the u and v pairs
    // i modulo their count. Each list needs at least one pair (std::invalid_argument otherwise).
    std::shared_ptr<Mesh> cuboid(const Pair& xr, const Pair& yr, const Pair& zr, const Ranges& uRanges,
                                 const Ranges& vRanges, std::uint64_t contextId);

    // ---- ribbons (never looked up: each is a mesh of its own) ----
    // Room for `points` cross-sections; at least one (std::invalid_argument otherwise).
    void reserveRibbon(std::uint64_t points);
    // Appends one cross-section (A and B) and joins it to the previous one by two triangles.
    void addRibbonPoint(const Vector3f& positionA, const TexCoord& uvA, const Vector3f& positionB,
                        const TexCoord& uvB);
    // Computes the normals and makes the mesh under "<ctx>|Ribbon(<counter>)".
    std::shared_ptr<Mesh> ribbon(std::uint64_t contextId);

    // ---- low-level ----
    // Makes the mesh from the arrays under `key` and registers it; the builder is left empty.
    std::shared_ptr<Mesh> createMesh(const std::string& key);
    // The same under a key of its own (the next resource number, no context id).
    std::shared_ptr<Mesh> createNumberedMesh();
    // Appends a vertex; returns its index.
    std::uint64_t addVertex(const Vector3f& position, const Vector3f& normal, const TexCoord& uv);
    // Appends the triangles of a strip over the listed vertices; flipFirst reverses the first
    // triangle's winding (and every second one after it).
    void addStripIndices(const std::vector<std::uint64_t>& list, bool flipFirst);
    // Appends one face of a box: one of the three pairs is constant, the other two vary.
    void addBoxFace(const Pair& xs, const Pair& ys, const Pair& zs, const std::pair<float, float>& u,
                    const std::pair<float, float>& v, const Vector3f& normal);

    // The text a float takes in a key: 6 significant digits, fixed or exponent notation as the
    // default float output of a text stream ("0.5", "1", "0.333333", "1.5e+06", "1e-05").
    static void appendKeyFloat(std::string& key, float value);

    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<TexCoord> texCoords;
    std::vector<uint32_t> indices;

  private:
    // Replace-mode fills.
    void fillQuadXY(float cx, float cy, float z, float width, float height, const Pair& us, const Pair& vs);
    void fillQuadXZ(float cx, float y, float cz, float width, float depth, const Pair& us, const Pair& vs);
    void fillNinePatch(const Quad& xs, const Quad& ys, const Quad& us, const Quad& vs, float z);
    void computeRibbonNormals();
};

}  // namespace brisel
