/*
 * Checks the scene tree without drawing: parent links, world transforms, visibility, and the
 * materials, uniforms and textures a node carries. Moves and visibility act on a whole subtree,
 * while materials and uniforms reach the descendants only when the call asks for recursion. Trees
 * start from createChild with a null parent, or from createRoot where the Cache has to know them.
 * Results are read through getters, through accessor fields such as worldX, and from the lists
 * that collect fills in a RenderingBatcher.
 */
#include "engine/scene/Node.h"

#include <gtest/gtest.h>

#include "engine/core/Cache.h"
#include "engine/resources/Atlas.h"
#include "engine/resources/Mesh.h"
#include "engine/resources/MeshBuilder.h"
#include "engine/resources/Texture.h"
#include "engine/scene/Material.h"
#include "engine/scene/RenderingBatcher.h"
#include "tests/engine/core/EngineTestSupport.h"

namespace brisel {
namespace {

// The tests compare only the atlas behind a texture and never its pixels, so null pixel data is
// enough.
std::shared_ptr<Texture> texture() {
    return Texture::createFromPixels(2, 2, Atlas::kRgba, nullptr);
}

// Fills the material's lists directly, so no material file is needed. Each texture is a separate
// object, which lets a test tell the slots apart.
std::shared_ptr<Material> materialWith(std::vector<Uniform> uniforms, size_t textureCount = 0) {
    auto material = std::make_shared<Material>(0);
    for (auto& u : uniforms) material->uniforms.push_back(u);
    for (size_t i = 0; i < textureCount; ++i) material->textures.push_back(texture());
    return material;
}

TEST(NodeTest, ChildrenKeepTheirOrderAndRemovalErasesOnlyThatNode) {
    auto root = Node::createChild(nullptr, 0);
    auto a = Node::createChild(root, 0);
    auto b = Node::createChild(root, Node::kTransparent);
    auto c = Node::createChild(root, 0);
    EXPECT_EQ(b->getParent(), root);
    EXPECT_TRUE(b->isTransparent());
    b->removeFromParent();
    EXPECT_EQ(root->getChildren(), (std::vector<std::shared_ptr<Node>>{a, c}));

    auto orphan = Node::createChild(a, 0);
    // The root's child list and the local variable are the two owners of a. Both must let go
    // before the node dies, while the test still holds the orphan.
    a->removeFromParent();
    root.reset();
    a.reset();  // the orphan's parent is gone
    EXPECT_EQ(orphan->getParent(), nullptr);
    EXPECT_NO_THROW(orphan->removeFromParent());
}

TEST(NodeTest, RootsAreKnownToTheCache) {
    // The cache is one instance for the whole process and may already hold roots, so the test
    // checks the difference and not an absolute count.
    const size_t before = Cache::instance()->counts().roots;
    auto root = Node::createRoot();
    EXPECT_EQ(Cache::instance()->counts().roots, before + 1);
    EXPECT_EQ(root->flags, 0);
    EXPECT_EQ(root->getLayer(), INT_MAX);
}

TEST(NodeTest, ANewContextResetsTheMeshesOfLiveTrees) {
    // The root has to be one the cache counts, because the path to the mesh runs from the cache
    // through root and child.
    auto root = Node::createRoot();
    auto child = Node::createChild(root, 0);
    // A mesh of its own, not in the cache: only the tree reaches it.
    auto mesh =
        std::make_shared<Mesh>("own", std::vector<Vector3f>{{0, 0, 0}}, std::vector<Vector3f>{{0, 0, 1}},
                               std::vector<TexCoord>{{0, 0}}, std::vector<uint32_t>{});
    child->setMesh(mesh);
    mesh->vertexBuffer = 7;  // names of a context that is gone
    mesh->indexBuffer = 8;
    Cache::instance()->releaseGlResources();
    EXPECT_EQ(mesh->vertexBuffer, 0u);
    EXPECT_EQ(mesh->indexBuffer, 0u);
}

TEST(NodeTest, WorldMatricesFollowAncestorMoves) {
    auto root = Node::createChild(nullptr, 0);
    auto child = Node::createChild(root, 0);
    auto grandchild = Node::createChild(child, 0);
    child->setScale(2, 2, 2);
    grandchild->setPosition(1, 1, 1);
    // The child's scale doubles the grandchild's offset: 1 * 2 = 2 on each axis. Reading the world
    // matrix before the root moves also means that a stale stored result would show in the checks
    // below.
    EXPECT_EQ(grandchild->getWorldMatrix().getTranslation(), (Vector3f{2, 2, 2}));
    root->setPosition(10, 0, 0);
    EXPECT_FLOAT_EQ(grandchild->worldX, 12);
    root->setPosition(20, 0, 0);
    root->x = 30;  // the accessor moves as setX does
    EXPECT_FLOAT_EQ(grandchild->worldX, 32);
    EXPECT_FLOAT_EQ(grandchild->worldMatrix.get().m[0], 2);
    EXPECT_FLOAT_EQ(root->x, 30);
    // Placing a node where it stands changes nothing; a move along any one axis still reaches
    // the descendants.
    root->setPosition(30, 0, 0);
    EXPECT_FLOAT_EQ(grandchild->worldX, 32);
    // Each target differs from the position before it on one axis only: x from 30 to 31, then y to
    // 4, then z to 5. A change test that left out an axis would fail at that step. The added 2 is
    // the grandchild's scaled offset.
    for (const Vector3f& to : {Vector3f{31, 0, 0}, Vector3f{31, 4, 0}, Vector3f{31, 4, 5}}) {
        root->setPosition(to.x, to.y, to.z);
        EXPECT_EQ(grandchild->getWorldMatrix().getTranslation(), (Vector3f{to.x + 2, to.y + 2, to.z + 2}));
    }
}

TEST(NodeTest, SetScaleDiscardsRotationAndKeepsTranslation) {
    auto node = Node::createChild(nullptr, 0);
    // A quarter turn about z. Its diagonal holds zeros, so scaling the existing entries could not
    // give the expected matrix; setScale has to write the upper 3x3 part anew.
    Matrix4f rotation;
    rotation.m[0] = 0;
    rotation.m[1] = -1;
    rotation.m[4] = 1;
    rotation.m[5] = 0;
    rotation.setTranslation(3, 4, 5);
    node->localMatrix = rotation;
    EXPECT_EQ(node->getWorldMatrix(), rotation);
    node->setScale(2, 2, 2);
    Matrix4f expected;
    expected.m[0] = expected.m[5] = expected.m[10] = 2;
    expected.setTranslation(3, 4, 5);
    EXPECT_EQ(node->getLocalMatrix(), expected);
    EXPECT_EQ(node->getWorldMatrix(), expected);
}

TEST(NodeTest, AHiddenNodeSkipsItsSubtree) {
    const auto quad = MeshBuilder().unitXY(0);
    auto root = Node::createChild(nullptr, 0);
    auto hidden = Node::createChild(root, 0);
    auto inside = Node::createChild(hidden, 0);
    auto meshless = Node::createChild(root, 0);
    auto underMeshless = Node::createChild(meshless, Node::kTransparent);
    // Neither root nor meshless gets a mesh, so neither may appear in the batcher's lists.
    for (auto& n : {hidden, inside, underMeshless}) n->setMesh(quad);
    hidden->setVisible(false);
    EXPECT_FALSE(inside->isVisibleInTree());
    EXPECT_TRUE(inside->isVisible());
    EXPECT_TRUE(underMeshless->isVisibleInTree());

    RenderingBatcher batcher;
    root->collect(batcher);
    EXPECT_TRUE(batcher.opaque.empty());
    ASSERT_EQ(batcher.transparent.size(), 1u);  // a node without mesh still collects its children
    EXPECT_EQ(batcher.transparent[0].node, underMeshless);

    hidden->setVisible(true);
    // Without the clear, underMeshless from the first collect would still be in the transparent
    // list. The opaque list then shows the order of collection: a parent comes before its child.
    batcher.clear();
    root->collect(batcher);
    EXPECT_EQ(batcher.opaque, (std::vector<std::shared_ptr<Node>>{hidden, inside}));
}

TEST(NodeTest, MaterialsSeedUniformsAndLaterOverridesReplaceInPlace) {
    auto material = materialWith({Uniform("color", Vector4f{1, 0, 0, 1}), Uniform("weight", 0.5f)});
    auto parent = Node::createChild(nullptr, 0);
    auto child = Node::createChild(parent, 0);
    auto grandchild = Node::createChild(child, 0);
    parent->setMaterial(material, true);
    // Every level must hold both uniforms, which shows that the recursive call went down past the
    // direct child.
    for (auto& n : {parent, child, grandchild}) {
        ASSERT_EQ(n->getUniforms().size(), 2u);
        EXPECT_EQ(n->getMaterial(), material);
    }
    parent->setUniform(Uniform("color", Vector4f{0, 1, 0, 1}), false);
    EXPECT_EQ(parent->getUniforms()[0].name, "color");  // replaced in place
    EXPECT_EQ(parent->getUniforms()[0].values[1], 1);
    // The child keeps green at 0 after the parent's override, so the seeded uniforms are copies
    // per node and not shared with the parent.
    EXPECT_EQ(child->getUniforms()[0].values[1], 0);
    // A new name is appended, giving 2 + 1 = 3, and with recursion it also ends up last in the
    // grandchild's list.
    parent->setUniform(Uniform("extra", 1), true);
    EXPECT_EQ(parent->getUniforms().size(), 3u);
    EXPECT_EQ(grandchild->getUniforms().back().name, "extra");
    // The accessor sets without recursion.
    auto other = materialWith({});
    parent->material = other;
    EXPECT_EQ(child->getMaterial(), material);
}

TEST(NodeTest, ShaderAndTexturesFallBackToTheMaterial) {
    auto material = materialWith({}, 2);
    auto node = Node::createChild(nullptr, 0);
    EXPECT_EQ(node->textureCount(), 0);
    EXPECT_EQ(node->getTextureAtlas(0), nullptr);
    EXPECT_EQ(node->shader.get(), nullptr);
    node->setMaterial(material, false);
    EXPECT_EQ(node->textureCount(), 2);
    EXPECT_EQ(node->getTextureAtlas(1), material->textures[1]->atlas);
    EXPECT_EQ(node->getTextureAtlas(2), nullptr);  // past the material's list

    // A slot grown empty past the material's list falls back to nothing.
    auto grown = Node::createChild(nullptr, 0);
    grown->setMaterial(material, false);
    // Setting slot 3 leaves slots 0 to 2 empty. The material has textures for slots 0 and 1 only,
    // so slot 2 finds nothing in either list.
    grown->setTexture(3, texture());
    EXPECT_EQ(grown->getTextureAtlas(2), nullptr);
    EXPECT_EQ(grown->textureAtlasId(2), 0u);

    auto own = texture();
    node->setTexture(0, own);
    // The node's own list replaces the material's as a whole for counting: one own texture gives
    // 1, not the material's 2.
    EXPECT_EQ(node->textureCount(), 1);
    EXPECT_EQ(node->getTextureAtlas(0), own->atlas);
    EXPECT_EQ(node->effectiveTextures().size(), 1u);
}

}  // namespace
}  // namespace brisel
