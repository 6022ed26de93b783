#include "engine/scene/MeshMerger.h"

#include <gtest/gtest.h>

#include "engine/core/ShaderFromFile.h"
#include "engine/resources/Atlas.h"
#include "engine/resources/MeshBuilder.h"
#include "engine/resources/Texture.h"
#include "engine/scene/Node.h"

namespace brisel {
namespace {

struct Kit {
    std::shared_ptr<Shader> flat = std::make_shared<ShaderFromFile>("flat");
    std::shared_ptr<Shader> unmergeable = std::make_shared<ShaderFromFile>("other");
    std::shared_ptr<Shader> merged = std::make_shared<ShaderFromFile>("merged");
    MeshMerger merger{[this](const std::shared_ptr<Shader>& s) { return s == flat ? merged : nullptr; }};
    std::shared_ptr<Node> root = Node::createChild(nullptr, 0);

    // A unit quad scaled to w x h at (x, y, z) in the colour (r, g, b, a).
    std::shared_ptr<Node> quad(float w, float h, float x, float y, float z, Vector4f colour,
                               int32_t flags = 0) {
        auto node = Node::createChild(root, flags);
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
    frame.m[3] = 100;
    EXPECT_TRUE(kit.merger.add(*a, frame * a->getLocalMatrix()));
    EXPECT_TRUE(kit.merger.add(*b, frame * b->getLocalMatrix()));
    auto parent = Node::createChild(nullptr, 0);
    const auto nodes = kit.merger.build(parent);
    ASSERT_EQ(nodes.size(), 1u);
    const auto& node = *nodes[0];
    EXPECT_EQ(node.getShader(), kit.merged);
    EXPECT_FLOAT_EQ(node.getLocalMatrix().m[11], 0.1f);
    const Mesh& mesh = *node.getMesh();
    const Mesh& unit = *MeshBuilder().unitXY(0);
    ASSERT_EQ(mesh.positions.size(), 2 * unit.positions.size());
    ASSERT_EQ(mesh.indices.size(), 2 * unit.indices.size());
    const size_t n = unit.positions.size();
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
    for (const Uniform& u : built[3]->getUniforms()) alphaHalf |= u.name == "color" && u.values[3] == 0.5f;
    EXPECT_TRUE(alphaHalf);
}

TEST(MeshMergerTest, SpriteRectanglesMoveIntoTheTextureCoordinates) {
    Kit kit;
    auto atlas = Atlas::createFromPixels(4, 4, Atlas::kRgba, nullptr);
    auto node = kit.quad(1, 1, 0, 0, 0, {1, 1, 1, 1});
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
    EXPECT_FALSE(kit.merger.add(*other, other->getLocalMatrix()));
    EXPECT_FALSE(kit.merger.add(*empty, empty->getLocalMatrix()));
    EXPECT_TRUE(kit.merger.build(kit.root).empty());
}

}  // namespace
}  // namespace brisel
