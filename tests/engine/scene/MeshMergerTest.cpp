/*
 * Checks how MeshMerger collects drawable nodes into groups and builds one node with one mesh per
 * group. A callback given to the merger maps a node's shader to its merged form, or to null when
 * it has none; add and addTree take nodes with their matrices, and build then creates the merged
 * nodes under a parent. Positions and sprite rectangles are worked into the vertices, and the
 * colour travels in the normals. An optional second callback says which shaders paint one plain
 * colour, which allows neighbouring rectangles to be joined.
 */
#include "engine/scene/MeshMerger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "engine/core/ShaderFromFile.h"
#include "engine/resources/Atlas.h"
#include "engine/resources/MeshBuilder.h"
#include "engine/resources/Texture.h"
#include "engine/scene/Node.h"

namespace brisel {
namespace {

// Shaders are told apart by pointer here, and only flat has a merged form. The merger's callback
// captures this Kit's address, so a Kit must stay where it was made and not be copied or moved.
struct Kit {
    std::shared_ptr<Shader> flat = std::make_shared<ShaderFromFile>("flat");
    std::shared_ptr<Shader> unmergeable = std::make_shared<ShaderFromFile>("other");
    std::shared_ptr<Shader> merged = std::make_shared<ShaderFromFile>("merged");
    MeshMerger merger{[this](const std::shared_ptr<Shader>& s) { return s == flat ? merged : nullptr; }};
    std::shared_ptr<Node> root = Node::createChild(nullptr, 0);

    // A unit quad scaled to w x h at (x, y, z) in the colour (r, g, b, a).
    std::shared_ptr<Node> quad(float w, float h, float x, float y, float z, Vector4f colour,
                               int32_t flags = 0, const std::shared_ptr<Node>& parent = nullptr) {
        // Without a parent the node hangs under root. The unit quad reaches from 0 to 1, so after
        // scale and position it covers x to x + w and y to y + h.
        auto node = Node::createChild(parent ? parent : root, flags);
        node->setMesh(MeshBuilder().unitXY(0));
        node->setShader(flat);
        node->setUniform(Uniform("color", colour), false);
        node->setScale(w, h, 1);
        node->setPosition(x, y, z);
        return node;
    }
};

TEST(MeshMergerTest, QuadsOfOneKindBecomeOneMeshWithTheirPlacesAndColours) {
    Kit kit;
    auto a = kit.quad(10, 2, 0, 0, 0.1f, {1, 0, 0, 1});
    auto b = kit.quad(4, 4, 20, 5, 0.1f, {0, 0, 1, 1});
    Matrix4f frame;
    // Element 3 is the x translation, so both quads shift by 100 through the matrix handed to add;
    // the merger uses that matrix and not the node's own place.
    frame.m[3] = 100;
    EXPECT_TRUE(kit.merger.add(*a, frame * a->getLocalMatrix()));
    EXPECT_TRUE(kit.merger.add(*b, frame * b->getLocalMatrix()));
    auto parent = Node::createChild(nullptr, 0);
    const auto nodes = kit.merger.build(parent);
    ASSERT_EQ(nodes.size(), 1u);
    const auto& node = *nodes[0];
    EXPECT_EQ(node.getShader(), kit.merged);
    // The shared depth 0.1 moves into the merged node's matrix, and the vertices keep z = 0.
    EXPECT_FLOAT_EQ(node.getLocalMatrix().m[11], 0.1f);
    const Mesh& mesh = *node.getMesh();
    const Mesh& unit = *MeshBuilder().unitXY(0);
    ASSERT_EQ(mesh.positions.size(), 2 * unit.positions.size());
    ASSERT_EQ(mesh.indices.size(), 2 * unit.indices.size());
    const size_t n = unit.positions.size();
    // Vertices follow the order of the add calls: the first n belong to a, the next n to b, whose
    // x starts at 100 + 20 = 120. Normals carry red, green and blue, so a has x = 1 and b has z =
    // 1. The indices of b are raised by n, or they would point at the corners of a.
    for (size_t i = 0; i < n; ++i) {
        EXPECT_FLOAT_EQ(mesh.positions[i].x, 100 + 10 * unit.positions[i].x);
        EXPECT_FLOAT_EQ(mesh.positions[i].y, 2 * unit.positions[i].y);
        EXPECT_FLOAT_EQ(mesh.positions[i].z, 0);
        EXPECT_FLOAT_EQ(mesh.positions[n + i].x, 120 + 4 * unit.positions[i].x);
        EXPECT_FLOAT_EQ(mesh.positions[n + i].y, 5 + 4 * unit.positions[i].y);
        EXPECT_EQ(mesh.normals[i].x, 1.0f);
        EXPECT_EQ(mesh.normals[n + i].z, 1.0f);
        EXPECT_EQ(mesh.indices[unit.indices.size() + i % unit.indices.size()],
                  static_cast<uint32_t>(n) + unit.indices[i % unit.indices.size()]);
    }
}

TEST(MeshMergerTest, DepthLayerTransparencyAndAlphaKeepGroupsApart) {
    Kit kit;
    const Vector4f red{1, 0, 0, 1};
    // Each quad after the first differs from it in one property, in this order: depth,
    // transparency, alpha and layer. The merged nodes come back in the order the groups were first
    // seen, so built[i] belongs to nodes[i].
    const std::vector<std::shared_ptr<Node>> nodes = {
        kit.quad(1, 1, 0, 0, 0, red),
        kit.quad(1, 1, 0, 0, 0.2f, red),
        kit.quad(1, 1, 0, 0, 0, red, Node::kTransparent),
        kit.quad(1, 1, 0, 0, 0, {1, 0, 0, 0.5f}),
        kit.quad(1, 1, 0, 0, 0, red),
    };
    nodes.back()->setLayer(10, false);
    for (const auto& node : nodes) kit.merger.add(*node, node->getLocalMatrix());
    EXPECT_EQ(kit.merger.groupCount(), 5u);
    const auto built = kit.merger.build(kit.root);
    ASSERT_EQ(built.size(), 5u);
    EXPECT_TRUE(built[2]->isTransparent());
    EXPECT_EQ(built[4]->getLayer(), 10);
    EXPECT_FLOAT_EQ(built[1]->getLocalMatrix().m[11], 0.2f);
    bool alphaHalf = false;
    // A normal has room for three colour components, so alpha stays in the "color" uniform, which
    // the whole group shares. That is why quads of different alpha cannot be in one group.
    for (const Uniform& u : built[3]->getUniforms()) alphaHalf |= u.name == "color" && u.values[3] == 0.5f;
    EXPECT_TRUE(alphaHalf);
}

TEST(MeshMergerTest, SpriteRectanglesMoveIntoTheTextureCoordinates) {
    Kit kit;
    auto atlas = Atlas::createFromPixels(4, 4, Atlas::kRgba, nullptr);
    auto node = kit.quad(1, 1, 0, 0, 0, {1, 1, 1, 1});
    // The sprite starts at (0.25, 0.5) and is 0.5 x 0.25 in size, so a corner at u = 1, v = 1 of
    // the unit quad moves to 0.25 + 0.5 = 0.75 and 0.5 + 0.25 = 0.75. The merged node then binds
    // the whole atlas.
    node->setTexture(0, Texture::create(atlas, 0.25f, 0.5f, 0.5f, 0.25f));
    ASSERT_TRUE(kit.merger.add(*node, node->getLocalMatrix()));
    const auto built = kit.merger.build(kit.root);
    ASSERT_EQ(built.size(), 1u);
    const Mesh& unit = *MeshBuilder().unitXY(0);
    const Mesh& mesh = *built[0]->getMesh();
    for (size_t i = 0; i < unit.texcoords.size(); ++i) {
        EXPECT_FLOAT_EQ(mesh.texcoords[i].u, 0.25f + 0.5f * unit.texcoords[i].u);
        EXPECT_FLOAT_EQ(mesh.texcoords[i].v, 0.5f + 0.25f * unit.texcoords[i].v);
    }
    EXPECT_EQ(built[0]->getTextureAtlas(0), atlas);
}

TEST(MeshMergerTest, NodesWithoutAMergedShaderOrAMeshAreNotTaken) {
    Kit kit;
    auto other = kit.quad(1, 1, 0, 0, 0, {1, 1, 1, 1});
    other->setShader(kit.unmergeable);
    auto empty = Node::createChild(kit.root, 0);
    // add returns false for a node it does not take, and such a node leaves no group behind, so
    // build has nothing to make.
    EXPECT_FALSE(kit.merger.add(*other, other->getLocalMatrix()));
    EXPECT_FALSE(kit.merger.add(*empty, empty->getLocalMatrix()));
    EXPECT_TRUE(kit.merger.build(kit.root).empty());
}

// A tree is taken whole unless a shown drawable in it has no merged form; a hidden one, with what
// is under it, and a node without a mesh do not count.
TEST(MeshMergerTest, ATreeSaysWhetherEveryShownDrawableWasTaken) {
    struct Case {
        const char* name;
        bool unmergeableChild, childHidden;
        bool whole;
    };
    const Case cases[] = {
        {"every drawable mergeable", false, false, true},
        {"a shown drawable without a merged form", true, false, false},
        {"that drawable hidden", true, true, true},
    };
    for (const Case& c : cases) {
        Kit kit;
        auto group = Node::createChild(kit.root, 0);  // no mesh of its own
        auto first = kit.quad(1, 1, 0, 0, 0, {1, 1, 1, 1}, 0, group);
        auto child = kit.quad(1, 1, 2, 0, 0, {1, 1, 1, 1}, 0, first);
        if (c.unmergeableChild) child->setShader(kit.unmergeable);
        child->setVisible(!c.childHidden);
        // A false result does not undo what was taken: the first quad stays in the merger, as the
        // group count shows. A caller that gets false has to reckon with those groups.
        EXPECT_EQ(kit.merger.addTree(*group, group->getLocalMatrix()), c.whole) << c.name;
        EXPECT_EQ(kit.merger.groupCount(), 1u) << c.name;  // the mergeable quad was taken either way
    }
}

// One drawn rectangle of a merged mesh: a block of six indices, its box and colour.
struct Drawn {
    float left, right, top, bottom;
    float red;
    // Exact float comparison works because the test's sizes, places and reds are whole numbers or
    // halves, which floats hold exactly.
    bool operator==(const Drawn&) const = default;
};

// Lets GoogleTest print readable rectangles when two lists differ.
std::ostream& operator<<(std::ostream& out, const Drawn& d) {
    return out << "[" << d.left << ".." << d.right << " x " << d.top << ".." << d.bottom << " red " << d.red
               << "]";
}

// Reads rectangles in index order, which is the order they are drawn in. It relies on six indices
// per rectangle and takes the red from the normal of the first corner; the box starts as that
// corner and grows over the other five.
std::vector<Drawn> drawnRects(const Mesh& mesh) {
    std::vector<Drawn> rects;
    for (size_t i = 0; i + 6 <= mesh.indices.size(); i += 6) {
        const Vector3f& first = mesh.positions[mesh.indices[i]];
        Drawn d{first.x, first.x, first.y, first.y, mesh.normals[mesh.indices[i]].x};
        for (size_t k = i; k < i + 6; ++k) {
            const Vector3f& p = mesh.positions[mesh.indices[k]];
            d = {std::min(d.left, p.x), std::max(d.right, p.x), std::min(d.top, p.y), std::max(d.bottom, p.y),
                 d.red};
        }
        rects.push_back(d);
    }
    return rects;
}

// In a group of a one-colour shader, rectangles that continue each other along x are drawn as
// the one they cover, in the last one's place, unless something drawn between them lies over an
// earlier one (it stays over it) or the group blends.
TEST(MeshMergerTest, RunsOfOneColourRectanglesJoinWhereThePictureStaysTheSame) {
    struct Quad {
        float w, h, x, y;
        float red;
    };
    struct Case {
        const char* name;
        std::vector<Quad> quads;
        int32_t flags;
        bool joins;
        std::vector<Drawn> drawn;
    };
    // In the first case 0..10, 10..20 and 20..25 become one rectangle 0..25. In the second, the
    // pieces after the gap touch at 21 and 31 but differ in height or red. In the third, the bar
    // at 4..6 was drawn over the first piece, and a joined rectangle in the last place would hide
    // it. In the fourth, the bar at 14..16 lies under the last piece anyway, so joining changes
    // nothing.
    const Case cases[] = {
        {"a line measure after measure",
         {{10, 1, 0, 5, 1}, {10, 1, 10, 5, 1}, {5, 1, 20, 5, 1}},
         0,
         true,
         {{0, 25, 5, 6, 1}}},
        {"a gap, another height or colour keep them apart",
         {{10, 1, 0, 5, 1}, {10, 1, 11, 5, 1}, {10, 2, 21, 5, 1}, {10, 1, 31, 5, 0.5f}},
         0,
         true,
         {{0, 10, 5, 6, 1}, {11, 21, 5, 6, 1}, {21, 31, 5, 7, 1}, {31, 41, 5, 6, 0.5f}}},
        {"a bar drawn over the first piece keeps it under the bar",
         {{10, 1, 0, 5, 1}, {2, 10, 4, 0, 0.5f}, {10, 1, 10, 5, 1}},
         0,
         true,
         {{0, 10, 5, 6, 1}, {4, 6, 0, 10, 0.5f}, {10, 20, 5, 6, 1}}},
        {"a bar over a later piece is drawn before it in any case",
         {{10, 1, 0, 5, 1}, {2, 10, 14, 0, 0.5f}, {10, 1, 10, 5, 1}},
         0,
         true,
         {{14, 16, 0, 10, 0.5f}, {0, 20, 5, 6, 1}}},
        {"blending draws each piece",
         {{10, 1, 0, 5, 1}, {10, 1, 10, 5, 1}},
         Node::kTransparent,
         true,
         {{0, 10, 5, 6, 1}, {10, 20, 5, 6, 1}}},
        {"a shader that is not one colour",
         {{10, 1, 0, 5, 1}, {10, 1, 10, 5, 1}},
         0,
         false,
         {{0, 10, 5, 6, 1}, {10, 20, 5, 6, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Kit kit;
        // Builds its own merger rather than using the Kit's, because the Kit's has no second
        // callback. Here that callback answers for the one-colour property of the shader, as the
        // case demands.
        MeshMerger merger{
            [&kit](const std::shared_ptr<Shader>& s) { return s == kit.flat ? kit.merged : nullptr; },
            [&c](const Shader&) { return c.joins; }};
        for (const Quad& q : c.quads) {
            auto node = kit.quad(q.w, q.h, q.x, q.y, 0, {q.red, 0, 0, 1}, c.flags);
            ASSERT_TRUE(merger.add(*node, node->getLocalMatrix()));
        }
        const auto built = merger.build(kit.root);
        // Joined or not, the quads of a case share depth, alpha, layer and flags and so form one
        // group; what varies is the number of rectangles inside its mesh.
        ASSERT_EQ(built.size(), 1u);
        const Mesh& mesh = *built[0]->getMesh();
        EXPECT_EQ(drawnRects(mesh), c.drawn);
        // Only the corners still drawn are kept.
        EXPECT_EQ(mesh.positions.size(), 4 * c.drawn.size());
    }
}

}  // namespace
}  // namespace brisel
