// The shipped kit's picture, pinned: a scene of opaque flat quads, transparent quads on three
// layers, textured quads over three atlases, lines of text and turned lit boxes, drawn through the
// batcher, then a HUD pass over it, hashed pixel for pixel. Changes to the engine's draw path or
// to the kit's shaders must keep every pixel; the hashes below are of the software rasteriser the
// tests run on (Mesa's llvmpipe).

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/RenderingState.h"
#include "engine/core/ShaderFromFile.h"
#include "engine/resources/Atlas.h"
#include "engine/resources/MeshBuilder.h"
#include "engine/resources/Texture.h"
#include "engine/scene/Font.h"
#include "engine/scene/Material.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderingBatcher.h"
#include "foundation/base/TextConversion.h"
#include "tests/engine/core/EngineTestSupport.h"

namespace brisel {
namespace {

using testing::CapturedLog;

// Builds a scene tree and a HUD tree from a seeded generator, draws both through one batcher into
// a headless context, and compares a hash of the framebuffer with two fixed values. SetUp first
// swaps in a context of the right size, then loads the assets and builds the trees. Each drawing
// step is a pass, which clears, collects and renders, followed by frameHash. The HUD pass keeps
// the colours already there, so its hash covers the scene below it and the scene has to be drawn
// first. The order of construction matters as well, because placements share the generator: one
// extra draw moves whatever is placed later.
constexpr int kSceneWidth = 320;
constexpr int kSceneHeight = 200;

// The frame after the scene pass, and after the HUD pass drawn over it.
constexpr std::uint64_t kSceneHash = 1478918006162255409ull;
constexpr std::uint64_t kHudHash = 5909571690360352796ull;

// 64-bit FNV-1a of the bytes.
std::uint64_t fnv1a(const std::vector<unsigned char>& bytes) {
    // The start value is also the result for an empty vector.
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char b : bytes) {
        // The exclusive-or comes before the multiplication, which is what makes it the 1a variant;
        // the product wraps modulo 2^64, well defined for an unsigned type.
        hash ^= b;
        hash *= 1099511628211ull;
    }
    return hash;
}

// Scale, then a turn about x and one about y, then the translation (row-major).
Matrix4f turned(float size, float aboutX, float aboutY, float x, float y, float z) {
    const float cx = std::cos(aboutX), sx = std::sin(aboutX), cy = std::cos(aboutY), sy = std::sin(aboutY);
    Matrix4f m;
    // The product of the turn about y and the turn about x, so the turn about x is applied first.
    // With both angles 0 it is the identity.
    const float r[9] = {cy, sx * sy, cx * sy, 0, cx, -sx, -sy, sx * cy, cx * cy};
    for (int row = 0; row < 3; ++row) {
        // The source has three columns to a row and the matrix four, hence the two strides.
        // Indices 12 to 15 are not written, so the bottom row stays as the constructor of Matrix4f
        // left it.
        for (int col = 0; col < 3; ++col) m.m[row * 4 + col] = r[row * 3 + col] * size;
    }
    m.m[3] = x;
    m.m[7] = y;
    m.m[11] = z;
    return m;
}

// googletest makes a new fixture object for each test, so the generator restarts from its seed and
// both tests get the same two trees.
class SceneHashGlTest : public testing::EngineGlTest {
  protected:
    void SetUp() override {
        testing::EngineGlTest::SetUp();
        // Without a context from the base set-up there is nothing to draw with, and the trees stay
        // unbuilt.
        if (!context) return;
        // The base's context is given up for one of exactly 320 by 200, the area frameHash reads.
        context.reset();
        std::string whyNot;
        context = marqo::HeadlessGlContext::create(kSceneWidth, kSceneHeight, whyNot);
        ASSERT_TRUE(context) << whyNot;
        // GL objects belong to the context they were made in, so cached ones are let go before the
        // assets load into the new one.
        Cache::instance()->releaseGlResources();
        assets = std::make_shared<AssetManager>(marqo::wideFromUtf8(std::string(SV_SOURCE_DIR) + "/assets"));
        buildScene();
        buildHud();
    }

    std::shared_ptr<Material> material(const char* name) {
        return Material::get(assets, "materials.mdb", name, 0);
    }

    // Positions from the generator's raw output, which the standard fixes (the distributions
    // it leaves to the library).
    float next(int range) { return static_cast<float>(random() % static_cast<unsigned>(range)); }

    void buildScene() {
        scene = RenderingState::create();
        scene->setViewportSize(kSceneWidth, kSceneHeight);
        // The depth range takes in the boxes: they sit at z -20 and their corners reach about 15.6
        // from the centre, half of 18 times the square root of 3.
        scene->projection = Matrix4f::orthographic(0, kSceneWidth, kSceneHeight, 0, -100, 100);
        scene->sortMode = 4;
        scene->light = {0.3f, -0.5f, 0.8f, 0};
        scene->clearColour = {0.1f, 0.12f, 0.2f, 1};
        sceneRoot = Node::createRoot();

        MeshBuilder builder;
        const auto quad = builder.unitXY(0);
        const auto box = builder.cuboid({-0.5f, 0.5f}, {-0.5f, 0.5f}, {-0.5f, 0.5f}, {{0, 1}}, {{0, 1}}, 0);
        const auto flat = material("kit.flat");
        const auto lit = material("kit.lit");
        const auto textured =
            ShaderFromFile::get(assets, "shaders/textured.vert", "shaders/textured.frag", 0);
        // The caller's z is drawn before this body runs, so a node uses one draw for z and then
        // two for its position, x in 0 to 299 and y in 0 to 179.
        auto place = [&](const std::shared_ptr<Node>& node, float size, float z) {
            node->setScale(size, size, 1);
            node->setPosition(next(kSceneWidth - 20), next(kSceneHeight - 20), z);
        };

        for (int i = 0; i < 60; ++i) {
            auto node = Node::createChild(sceneRoot, 0);
            node->setMaterial(flat, false);
            node->setMesh(quad);
            // The factor runs from 1 to 4, giving four colours from 0x3050F0 to 0xC143C0; the
            // largest still fits in 24 bits.
            node->setUniform(
                Uniform("color", Vector4f::fromPackedRgb(0x3050F0u * static_cast<uint32_t>(i % 4 + 1), 1)),
                false);
            // next returns a float, so the division keeps its fraction and z runs from -0.9 to
            // 0.09.
            place(node, 16, next(100) / 100 - 0.9f);
        }
        for (int i = 0; i < 16; ++i) {
            auto node = Node::createChild(sceneRoot, 0);
            node->setMaterial(lit, false);
            node->setMesh(box);
            // The two angles repeat after 5 and 3 boxes, so 15 orientations differ and box 15 is
            // turned like box 0.
            node->setLocalMatrix(turned(18, 0.4f + 0.3f * static_cast<float>(i % 5),
                                        0.2f + 0.5f * static_cast<float>(i % 3), next(kSceneWidth - 20) + 10,
                                        next(kSceneHeight - 20) + 10, -20));
            if (i % 2 == 0)
                node->setUniform(Uniform("color", Vector4f{0.9f, 0.5f * static_cast<float>(i % 3), 0.2f, 1}),
                                 false);
            // Takes in boxes 1, 5, 9 and 13, with values 0.1, 0.5, 0.2 and 0.6. They are odd, so
            // no box has both uniforms, and boxes 3, 7, 11 and 15 get neither from their node.
            if (i % 4 == 1) node->setUniform(Uniform("ambient", 0.1f * static_cast<float>(i % 7)), false);
        }
        // Three atlases of gradients, so that filtering and the texture rectangle show.
        std::vector<std::shared_ptr<Texture>> sprites;
        for (int a = 0; a < 3; ++a) {
            std::vector<uint8_t> pixels(16 * 16 * 4);
            for (int p = 0; p < 16 * 16; ++p) {
                // The cast keeps the low eight bits: in the third atlas pixel 100 gives 300,
                // stored as 44. The other channels stay within 0 to 255.
                pixels[p * 4 + 0] = static_cast<uint8_t>(p * (a + 1));
                pixels[p * 4 + 1] = static_cast<uint8_t>(255 - p);
                pixels[p * 4 + 2] = static_cast<uint8_t>(60 * a + (p % 16) * 8);
                pixels[p * 4 + 3] = static_cast<uint8_t>(p % 3 == 0 ? 255 : 120 + p % 100);
            }
            auto whole = Texture::createFromPixels(16, 16, Atlas::kRgba, pixels.data());
            sprites.push_back(whole);
            // Shares the atlas of the whole texture. The list thus alternates whole and part, and
            // below even nodes get a whole texture on layer 0, odd ones a part on layer 1.
            sprites.push_back(Texture::create(whole->atlas, 0.25f, 0.5f, 0.125f, 0.75f));
        }
        for (int i = 0; i < 24; ++i) {
            auto node = Node::createChild(sceneRoot, i % 3 == 0 ? Node::kTransparent : 0);
            node->setMaterial(flat, false);
            node->setShader(textured);
            node->setTexture(0, sprites[static_cast<size_t>(i) % sprites.size()]);
            node->setMesh(quad);
            node->setUniform(Uniform("tex0", 0), false);
            node->setUniform(Uniform("color", Vector4f{1, 1 - 0.03f * static_cast<float>(i), 1, 1}), false);
            node->setLayer(i % 2, false);
            place(node, 20, next(100) / 100 - 0.5f);
        }
        for (int i = 0; i < 40; ++i) {
            auto node = Node::createChild(sceneRoot, Node::kTransparent);
            node->setMaterial(flat, false);
            node->setMesh(quad);
            node->setUniform(
                Uniform("color", Vector4f{0.2f, 0.8f - 0.01f * static_cast<float>(i), 0.4f, 0.5f}), false);
            // Where half-transparent quads overlap, the blended colour depends on the drawing
            // order, so a change in sorting can show in the hash.
            node->setLayer(i % 3, false);
            place(node, 24, next(100) / 100 - 0.5f);
        }
        // Both fonts end with this function, so the text nodes must hold what they need to be
        // drawn later.
        Font font(material("debughud.font"));
        Font bold(material("marqo2d.note.frets.font"));
        for (int i = 0; i < 6; ++i) {
            auto text = Node::createChild(sceneRoot, 0);
            // At 0.95 the text has a greater z than the quads, which stay below 0.5.
            text->setPosition(next(kSceneWidth - 100), next(kSceneHeight - 20), 0.95f);
            (i % 2 ? bold : font)
                .createText(text, L"Strumvane 0123", 1, 1, 0, 12 + 2 * static_cast<float>(i));
        }
    }

    // Pixel coordinates, depth cleared only, drawn over the scene as the HUD is.
    void buildHud() {
        hud = RenderingState::create();
        hud->setViewportSize(kSceneWidth, kSceneHeight);
        hud->projection = Matrix4f::orthographic(0, kSceneWidth, kSceneHeight, 0, -1, 1);
        hud->sortMode = 4;
        hud->clearColourEnabled = false;
        hudRoot = Node::createRoot();
        const auto quad = MeshBuilder().unitXY(0);
        for (int i = 0; i < 4; ++i) {
            auto panel = Node::createChild(hudRoot, Node::kTransparent);
            panel->setMaterial(material("overview.scrollbar.knob"), false);
            panel->setMesh(quad);
            panel->setScale(60, 14, 1);
            // Steps of 70 against a width of 60 leave gaps of 10 between the panels.
            panel->setPosition(10 + 70 * static_cast<float>(i), 180, 0);
        }
        auto text = Node::createChild(hudRoot, 0);
        text->setPosition(12, 182, 0.5f);
        Font(material("hud.trackname.font")).createText(text, L"Track 1", 1, 1, 0, 12);
    }

    static void pass(RenderingBatcher& batcher, const std::shared_ptr<Node>& root,
                     const std::shared_ptr<RenderingState>& state) {
        // The batcher is shared by both trees; without this the nodes collected earlier would be
        // drawn again.
        batcher.clear();
        root->collect(batcher);
        batcher.render(state);
    }

    static std::uint64_t frameHash() {
        std::vector<unsigned char> pixels(static_cast<size_t>(kSceneWidth) * kSceneHeight * 4);
        // Four bytes a pixel make each row a multiple of four, so the default pack alignment adds
        // no padding to the 256000 bytes.
        glReadPixels(0, 0, kSceneWidth, kSceneHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return fnv1a(pixels);
    }

    static std::string renderer() {
        const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        // glGetString may return null, which must not reach the string constructor.
        return name ? name : "?";
    }

    std::mt19937 random{11};
    std::shared_ptr<AssetManager> assets;
    std::shared_ptr<RenderingState> scene;
    std::shared_ptr<RenderingState> hud;
    std::shared_ptr<Node> sceneRoot;
    std::shared_ptr<Node> hudRoot;
    RenderingBatcher batcher;
};

TEST_F(SceneHashGlTest, TheSceneAndTheHudOverItKeepEveryPixel) {
    CapturedLog log;
    for (int frame = 0; frame < 3; ++frame) {  // the first frame builds everything, the others reuse it
        // From the second frame on the buffer still holds the last HUD, so a matching hash also
        // shows that the scene's clear removes it.
        pass(batcher, sceneRoot, scene);
        EXPECT_EQ(frameHash(), kSceneHash) << "frame " << frame << " on " << renderer();
        pass(batcher, hudRoot, hud);
        EXPECT_EQ(frameHash(), kHudHash) << "frame " << frame << " on " << renderer();
    }
    // A logged line fails the test even when the pixels match.
    for (const auto& line : log.lines) ADD_FAILURE() << line;
}

TEST_F(SceneHashGlTest, AWarmUpReachesNoPixelAndLeavesTheFramesAlone) {
    CapturedLog log;
    batcher.clear();
    sceneRoot->collect(batcher);
    // Works on what was just collected, before any frame is drawn, so the first real pass follows
    // a warm-up.
    batcher.warmUp(scene);
    pass(batcher, sceneRoot, scene);
    EXPECT_EQ(frameHash(), kSceneHash) << renderer();
    batcher.clear();
    hudRoot->collect(batcher);
    batcher.warmUp(hud);
    EXPECT_EQ(frameHash(), kSceneHash) << renderer();  // drawn over the scene, but nowhere
    // A scissor test left on would clip the passes that follow.
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    pass(batcher, hudRoot, hud);
    EXPECT_EQ(frameHash(), kHudHash) << renderer();
    for (const auto& line : log.lines) ADD_FAILURE() << line;
}

}  // namespace
}  // namespace brisel
