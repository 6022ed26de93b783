/*
 * Checks the order in which collected nodes are drawn, and then real frames on a headless GL
 * context. A frame runs in a fixed sequence: clear the batcher, collect the tree into its opaque
 * and transparent lists, then render with a RenderingState. The sorting tests stop short of GL and
 * call prepare, compareOpaque or sortOpaque on the collected lists. The GL tests read back pixels,
 * counters and bindings to show what a pass leaves behind for the next one and for code outside
 * the engine.
 */
#include "engine/scene/RenderingBatcher.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>
#include <limits>
#include <random>

#include "engine/core/RenderingState.h"
#include "engine/core/ShaderFromFile.h"
#include "engine/resources/Atlas.h"
#include "engine/resources/MeshBuilder.h"
#include "engine/resources/Texture.h"
#include "engine/scene/Material.h"
#include "engine/scene/Node.h"
#include "tests/engine/core/EngineTestSupport.h"

namespace brisel {
namespace {

using testing::CapturedLog;

// The mesh is needed because collect takes only nodes that have one. The roots used here are never
// moved, so the position given is also the world position.
std::shared_ptr<Node> transparentAt(const std::shared_ptr<Node>& root, float x, float y, float z, int layer) {
    auto node = Node::createChild(root, Node::kTransparent);
    node->setMesh(MeshBuilder().unitXY(0));
    node->setPosition(x, y, z);
    node->setLayer(layer, false);
    return node;
}

// Drops the sort keys and keeps the nodes, so that an order can be compared with a plain list.
std::vector<std::shared_ptr<Node>> transparentOrder(const RenderingBatcher& batcher) {
    std::vector<std::shared_ptr<Node>> out;
    for (const auto& item : batcher.transparent) out.push_back(item.node);
    return out;
}

TEST(RenderingBatcherTest, TransparentOrderPerSortMode) {
    auto root = Node::createChild(nullptr, 0);
    // Each node is first on one axis and last on another.
    auto a = transparentAt(root, 1, 3, 2, 0);
    auto b = transparentAt(root, 2, 1, 3, 0);
    auto c = transparentAt(root, 3, 2, 1, 0);
    using List = std::vector<std::shared_ptr<Node>>;
    struct Case {
        int32_t mode;
        List expected;
    };
    // Modes 0 to 5 sort by x, y and z, each ascending and then descending, and 7 to 12 repeat
    // them. Mode 2, for example, sorts by rising y: b at 1, c at 2, a at 3. Mode 6 sorts by
    // falling view-space height, and values outside the range, here 42 and -1, give the same order
    // as 6.
    const Case cases[] = {
        {0, {a, b, c}}, {7, {a, b, c}},  {1, {c, b, a}},  {8, {c, b, a}},  {2, {b, c, a}},
        {9, {b, c, a}}, {3, {a, c, b}},  {10, {a, c, b}}, {4, {c, a, b}},  {11, {c, a, b}},
        {5, {b, a, c}}, {12, {b, a, c}}, {6, {a, c, b}},  {42, {a, c, b}}, {-1, {a, c, b}},
    };
    auto state = std::make_shared<RenderingState>();  // view = identity: view-space height is y
    for (const Case& testCase : cases) {
        // A new batcher for each case starts from the order of collection, so one mode's result
        // cannot hide a mode that does not sort.
        RenderingBatcher batcher;
        root->collect(batcher);
        state->sortMode = testCase.mode;
        // Set to zero so that the 3 checked below comes from this prepare and not from an earlier
        // case.
        state->drawnCount = 0;
        batcher.prepare(state);
        EXPECT_EQ(transparentOrder(batcher), testCase.expected) << "mode " << testCase.mode;
        EXPECT_EQ(state->drawnCount, 3);
    }
}

TEST(RenderingBatcherTest, ViewSpaceModeUsesTheViewMatrixAndLayersComeFirst) {
    auto root = Node::createChild(nullptr, 0);
    auto low = transparentAt(root, 0, 0, 10, 0);
    auto high = transparentAt(root, 0, 0, 1, 0);
    auto laterLayer = transparentAt(root, 0, 0, 100, 5);
    // With y = -z the keys are -10 for low, -1 for high, -100 for laterLayer and 100 for
    // earlierLayer. By key alone earlierLayer would come first; its layer 3 puts it behind both
    // nodes of layer 0.
    auto earlierLayer = transparentAt(root, 0, 0, -100, 3);
    auto state = std::make_shared<RenderingState>();
    state->sortMode = 6;
    state->view.m[5] = 0;  // view-space y = -z
    state->view.m[6] = -1;
    RenderingBatcher batcher;
    root->collect(batcher);
    batcher.prepare(state);
    EXPECT_EQ(transparentOrder(batcher),
              (std::vector<std::shared_ptr<Node>>{high, low, earlierLayer, laterLayer}));
    EXPECT_FLOAT_EQ(batcher.transparent[0].key, -1);
}

// NaN compares false with everything, so using it directly in a comparison breaks the strict weak
// ordering std::sort requires, and the behaviour is then undefined. The test therefore checks that
// order is never NaN and that it rises within each layer.
TEST(RenderingBatcherTest, NaNPositionsKeepTheSortSound) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto root = Node::createChild(nullptr, 0);
    // Every third node gets a NaN height, 67 of the 200, mixed among heights 0 to 16 that repeat
    // and spread over two layers.
    for (int i = 0; i < 200; ++i)
        transparentAt(root, 0, i % 3 == 0 ? nan : static_cast<float>(i % 17), 0, i % 2);
    auto state = std::make_shared<RenderingState>();
    for (int32_t mode : {3, 6}) {
        state->sortMode = mode;
        state->view = Matrix4f();
        // A NaN in the view matrix makes the view-space height NaN for every node, even those with
        // an ordinary position.
        if (mode == 6) state->view.m[5] = nan;
        RenderingBatcher batcher;
        root->collect(batcher);
        batcher.prepare(state);
        for (size_t i = 1; i < batcher.transparent.size(); ++i) {
            const auto& prev = batcher.transparent[i - 1];
            const auto& item = batcher.transparent[i];
            EXPECT_FALSE(std::isnan(item.order));
            EXPECT_TRUE(prev.layer < item.layer || (prev.layer == item.layer && prev.order <= item.order));
        }
    }
}

// The number of textures decides first, then the atlas id, then the shader id. So none leads in
// spite of its higher shader id, and firstAtlasB comes before secondAtlas although its shader id
// is higher.
TEST(RenderingBatcherTest, OpaqueOrderByTextureCountAtlasAndShader) {
    auto root = Node::createChild(nullptr, 0);
    auto quad = MeshBuilder().unitXY(0);
    auto first = Texture::createFromPixels(1, 1, Atlas::kRgba, nullptr);  // lower atlas id
    auto second = Texture::createFromPixels(1, 1, Atlas::kRgba, nullptr);
    auto shaderA = std::make_shared<ShaderFromFile>("a");  // lower id
    auto shaderB = std::make_shared<ShaderFromFile>("b");
    auto make = [&](std::vector<std::shared_ptr<Texture>> textures, std::shared_ptr<Shader> shader) {
        auto node = Node::createChild(root, 0);
        node->setMesh(quad);
        node->textures = std::move(textures);
        node->setShader(shader);
        return node;
    };
    auto twoTextures = make({first, second}, shaderA);
    auto secondAtlas = make({second}, shaderA);
    auto firstAtlasB = make({first}, shaderB);
    auto firstAtlasA = make({first}, shaderA);
    auto none = make({}, shaderB);
    RenderingBatcher batcher;
    root->collect(batcher);
    std::sort(batcher.opaque.begin(), batcher.opaque.end(), RenderingBatcher::compareOpaque);
    EXPECT_EQ(batcher.opaque,
              (std::vector<std::shared_ptr<Node>>{none, firstAtlasA, firstAtlasB, secondAtlas, twoTextures}));
    // A node must not come before itself; std::sort relies on this.
    EXPECT_FALSE(RenderingBatcher::compareOpaque(firstAtlasA, firstAtlasA));

    // The frame's sort reads the keys once; it must put every node, ties included, where sorting
    // with compareOpaque does (ties of depth-tested nodes decide which one shows).
    std::mt19937 random(3);
    const std::vector<std::vector<std::shared_ptr<Texture>>> lists = {
        {}, {first}, {second}, {first, second}, {first, first}, {second, first}};
    for (int i = 0; i < 300; ++i) make(lists[random() % lists.size()], random() % 2 ? shaderA : shaderB);
    batcher.clear();
    root->collect(batcher);
    // Both sorts must start from the same sequence. std::sort is not stable, so where ties end up
    // depends on the input order as well as on the comparisons.
    auto expected = batcher.opaque;
    std::sort(expected.begin(), expected.end(), RenderingBatcher::compareOpaque);
    batcher.sortOpaque();
    EXPECT_EQ(batcher.opaque, expected);
}

// Draws on the headless context with a small flat shader of its own.
class RenderingBatcherGlTest : public testing::EngineGlTest {
  protected:
    void SetUp() override {
        testing::EngineGlTest::SetUp();
        // Returning from the base SetUp does not end this one, so the context is tested again
        // before any rendering state is made.
        if (!context) return;
        assets.write("flat.vert",
                     "#version 300 es\nin vec3 vPosition;\nuniform mat4 mPV;\nuniform mat4 mM;\n"
                     "void main() { gl_Position = mPV * mM * vec4(vPosition, 1.0); }\n");
        assets.write("flat.frag",
                     "#version 300 es\nprecision mediump float;\nuniform vec4 color;\nout vec4 fColor;\n"
                     "void main() { fColor = color; }\n");
        assets.write("broken.frag", "#version 300 es\nnot glsl\n");
        // Three materials for three cases: one that draws red, one whose fragment shader cannot
        // compile, and one that names no shader at all.
        assets.write("m.mdb",
                     "@flat\nshader flat.vert flat.frag\nuniform color RGB 255 0 0\n"
                     "@broken\nshader flat.vert broken.frag\n"
                     "@none\nuniform color RGB 255 0 0\n");
        state = RenderingState::create();
        state->setViewportSize(kWidth, kHeight);
        // Top and bottom are swapped so that y runs downwards and one unit is one pixel, which
        // lets the tests place quads by pixel position.
        state->projection = Matrix4f::orthographic(0, kWidth, kHeight, 0, -1, 1);
    }

    std::shared_ptr<Node> quad(const std::string& materialName, float x, float y) {
        auto node = Node::createChild(root, 0);
        node->setMaterial(Material::get(assets.manager(), "m.mdb", materialName, 0), false);
        node->setMesh(MeshBuilder().unitXY(0));
        node->setScale(8, 8, 1);
        node->setPosition(x, y, 0);
        return node;
    }

    // GL counts rows from the bottom, so the row is flipped: yDown 0 reads row kHeight - 1.
    std::array<unsigned char, 4> pixelAt(int x, int yDown) const {
        std::array<unsigned char, 4> rgba{};
        glReadPixels(x, kHeight - 1 - yDown, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

    // The clear must come first, because collect adds to the lists and the nodes of the previous
    // frame would be drawn twice.
    void frame() {
        batcher.clear();
        root->collect(batcher);
        batcher.render(state);
    }

    testing::TempAssets assets;
    std::shared_ptr<RenderingState> state;
    std::shared_ptr<Node> root = Node::createChild(nullptr, 0);
    RenderingBatcher batcher;
};

TEST_F(RenderingBatcherGlTest, NodesSharingAnAtlasBindItOncePerFrame) {
    auto shared = Texture::createFromPixels(1, 1, Atlas::kRgba, nullptr);
    for (int i = 0; i < 3; ++i) quad("flat", 8.0f * i, 0)->setTexture(0, shared);
    quad("flat", 0, 20);  // no texture: binds nothing
    frame();
    EXPECT_EQ(batcher.atlasBinds, 1);
    EXPECT_EQ(state->boundAtlas, shared->atlas);
    EXPECT_EQ(state->drawnCount, 4);
    // A count of 1 again, not 0 or 2, shows that the atlas is bound anew in each pass and that the
    // counter starts over.
    frame();  // the new pass forgot the bound atlas
    EXPECT_EQ(batcher.atlasBinds, 1);
}

TEST_F(RenderingBatcherGlTest, APassLeavesTheVertexArrayItFoundBoundAndDrawsAgainAfterOtherPrograms) {
    // Code outside the engine may keep a vertex array of its own bound (a core-profile context
    // must); the meshes' own arrays must not stay bound for it to change.
    GLuint outside = 0;
    glGenVertexArrays(1, &outside);
    glBindVertexArray(outside);
    auto left = quad("flat", 0, 0);
    // Both quads use the same material, so the second one's blue must be uploaded for that node
    // alone and must not carry over to the other.
    quad("flat", 20, 0)->setUniform(Uniform("color", Vector4f{0, 0, 1, 1}), false);
    frame();
    GLint bound = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), outside);

    // Another program made current between frames, and the node's colour changed and changed
    // back: the next pass binds and uploads what it needs again.
    glUseProgram(0);
    left->setUniform(Uniform("color", Vector4f{0, 1, 0, 1}), false);
    frame();
    EXPECT_EQ(pixelAt(4, 4), (std::array<unsigned char, 4>{0, 255, 0, 255}));
    left->setUniform(Uniform("color", Vector4f{1, 0, 0, 1}), false);
    frame();
    EXPECT_EQ(pixelAt(4, 4), (std::array<unsigned char, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(24, 4), (std::array<unsigned char, 4>{0, 0, 255, 255}));
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &outside);
}

TEST_F(RenderingBatcherGlTest, NodesWithoutAUsableShaderAreSkippedWithOneLinePerMaterial) {
    // Two nodes for each bad material over two frames make four skipped draws, yet one line is
    // expected for each material. The log is set up before the materials are loaded.
    CapturedLog log;
    quad("broken", 0, 0);
    quad("broken", 10, 0);
    quad("none", 20, 0);
    quad("none", 30, 0);
    auto good = quad("flat", 40, 0);
    frame();
    frame();
    size_t brokenLines = 0, noneLines = 0;
    for (const auto& line : log.lines) {
        // A skipped node must not leave a GL error behind either, so this check covers every line,
        // not just those from Node::draw.
        EXPECT_EQ(line.find("glGetError"), std::string::npos) << line;
        if (line.find("Node::draw") == std::string::npos) continue;
        brokenLines += line.find("material broken") != std::string::npos;
        noneLines += line.find("material none") != std::string::npos;
    }
    EXPECT_EQ(brokenLines, 1u);
    EXPECT_EQ(noneLines, 1u);
    EXPECT_EQ(pixelAt(44, 4), (std::array<unsigned char, 4>{255, 0, 0, 255}));  // the good one still draws
}

TEST_F(RenderingBatcherGlTest, TheShadowPassRunsBeforeTheMainPass) {
    CapturedLog log;
    auto caster = quad("flat", 0, 0);
    caster->flags |= Node::kCastsShadow;
    auto glass = quad("flat", 20, 0);
    glass->flags |= Node::kCastsShadow;
    // A transparent caster is included so that the shadow pass meets nodes from both lists. Any
    // log line in this frame fails the test.
    glass->setTransparent(true);
    state->shadowsEnabled = true;
    frame();
    for (const auto& line : log.lines) ADD_FAILURE() << line;
    EXPECT_NE(state->shadowFramebuffer, 0u);
    // Starts at -1 so that a query which writes nothing cannot pass for framebuffer 0.
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);  // the main pass drew into the window's framebuffer
    EXPECT_EQ(pixelAt(4, 4), (std::array<unsigned char, 4>{255, 0, 0, 255}));
    // The shadow objects were made during the frame and are deleted here by hand, while the
    // context is still current.
    GLuint names[] = {state->shadowTexture};
    glDeleteTextures(1, names);
    glDeleteFramebuffers(1, &state->shadowFramebuffer);
    glDeleteRenderbuffers(1, &state->shadowDepthBuffer);
}

}  // namespace
}  // namespace brisel
