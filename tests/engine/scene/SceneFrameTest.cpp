// One HUD-like frame of the shipped kit on the headless context: an opaque quad, a transparent
// quad in front of it and a line of text, drawn through the batcher with the HUD's y-down pixel
// projection; the same frame again after the context was replaced; and the frame drawn as a
// picture (TexturePass) laid over the background.

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/RenderingState.h"
#include "engine/resources/Atlas.h"
#include "engine/resources/Mesh.h"
#include "engine/resources/MeshBuilder.h"
#include "engine/resources/Texture.h"
#include "engine/scene/Font.h"
#include "engine/scene/Material.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderingBatcher.h"
#include "engine/scene/TexturePass.h"
#include "foundation/base/TextConversion.h"
#include "tests/engine/core/EngineTestSupport.h"

namespace brisel {
namespace {

using testing::CapturedLog;
using Pixels = std::vector<unsigned char>;

class SceneFrameGlTest : public testing::EngineGlTest {
  protected:
    void SetUp() override {
        testing::EngineGlTest::SetUp();
        if (!context) return;
        assets = std::make_shared<AssetManager>(marqo::wideFromUtf8(std::string(SV_SOURCE_DIR) + "/assets"));
        background = materialColour("marqo2d.background.color");
        state = RenderingState::create();
        state->setViewportSize(kWidth, kHeight);
        state->projection = Matrix4f::orthographic(0, kWidth, kHeight, 0, -1, 1);
        state->sortMode = 4;
        state->clearColour = background;

        root = Node::createRoot();
        auto flat = Material::get(assets, "materials.mdb", "kit.flat", 0);
        auto opaque = quad(flat, 4, 4, 0);
        opaque->setUniform(Uniform("color", Vector4f{1, 0, 0, 1}), false);
        auto transparent = quad(flat, 14, 14, 0.5f);
        transparent->setTransparent(true);
        transparent->setUniform(Uniform("color", Vector4f{0, 0, 1, 0.5f}), false);

        auto text = Node::createChild(root, 0);
        text->setPosition(kTextX, kTextY, 0.25f);
        Font font(Material::get(assets, "materials.mdb", "debughud.font", 0));
        textSize = font.createText(text, L"A", 1, 1, 0, kTextHeight);
    }

    Vector4f materialColour(const std::string& name) {
        const Uniform& u = Material::get(assets, "materials.mdb", name, 0)->getUniform("color");
        return {u.values[0], u.values[1], u.values[2], u.values[3]};
    }

    std::shared_ptr<Node> quad(const std::shared_ptr<Material>& material, float x, float y, float z) {
        auto node = Node::createChild(root, 0);
        node->setMaterial(material, false);
        node->setMesh(MeshBuilder().unitXY(0));
        node->setScale(20, 20, 1);
        node->setPosition(x, y, z);
        return node;
    }

    // Renders one frame; returns the triangles GL drew.
    GLuint frame() {
        GLuint query = 0;
        glGenQueries(1, &query);
        glBeginQuery(GL_PRIMITIVES_GENERATED, query);
        batcher.clear();
        root->collect(batcher);
        batcher.render(state);
        glEndQuery(GL_PRIMITIVES_GENERATED);
        GLuint triangles = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &triangles);
        glDeleteQueries(1, &query);
        return triangles;
    }

    static Pixels readAll() {
        Pixels pixels(static_cast<size_t>(kWidth) * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // The colour at the pixel x, y counted from the top left, as the HUD counts.
    static Vector4f at(const Pixels& pixels, int x, int yDown) {
        const size_t i = (static_cast<size_t>(kHeight - 1 - yDown) * kWidth + static_cast<size_t>(x)) * 4;
        return {pixels[i] / 255.0f, pixels[i + 1] / 255.0f, pixels[i + 2] / 255.0f, pixels[i + 3] / 255.0f};
    }

    // Colour channels agree within a step of 8 bits and a little rounding.
    static void expectRgb(const Vector4f& actual, const Vector4f& expected, const char* what) {
        EXPECT_NEAR(actual.x, expected.x, 2.5f / 255) << what;
        EXPECT_NEAR(actual.y, expected.y, 2.5f / 255) << what;
        EXPECT_NEAR(actual.z, expected.z, 2.5f / 255) << what;
    }

    static constexpr float kTextX = 36;
    static constexpr float kTextY = 40;
    static constexpr float kTextHeight = 20;

    std::shared_ptr<AssetManager> assets;
    Vector4f background;
    std::shared_ptr<RenderingState> state;
    std::shared_ptr<Node> root;
    RenderingBatcher batcher;
    TextSize textSize;
};

TEST_F(SceneFrameGlTest, OpaqueTransparentAndTextLandWhereComputed) {
    CapturedLog log;
    EXPECT_EQ(frame(), 6u);  // two triangles per quad, two for the one glyph
    EXPECT_EQ(state->drawnCount, 3);
    for (const auto& line : log.lines) ADD_FAILURE() << line;
    const Pixels pixels = readAll();

    const Vector4f red{1, 0, 0, 1};
    const Vector4f blue{0, 0, 1, 1};
    auto half = [](const Vector4f& over, const Vector4f& under) {
        return Vector4f{(over.x + under.x) / 2, (over.y + under.y) / 2, (over.z + under.z) / 2, 1};
    };
    expectRgb(at(pixels, 10, 10), red, "opaque quad alone");
    expectRgb(at(pixels, 20, 20), half(blue, red), "transparent quad over the opaque one");
    expectRgb(at(pixels, 30, 30), half(blue, background), "transparent quad over the background");
    expectRgb(at(pixels, 50, 10), background, "background");
    expectRgb(at(pixels, 3, 3), background, "just outside the opaque quad");
    expectRgb(at(pixels, 34, 34), background, "just outside the transparent quad");

    // The glyph: ink only inside its cell, and some ink in it.
    const float cellRight = kTextX + textSize.width;
    int ink = 0;
    for (int y = 36; y < kHeight; ++y)
        for (int x = 35; x < kWidth; ++x) {
            const Vector4f c = at(pixels, x, y);
            const bool differs =
                std::fabs(c.x - background.x) > 0.02f || std::fabs(c.z - background.z) > 0.02f;
            if (!differs) continue;
            const bool inside =
                x >= kTextX && x < std::ceil(cellRight) && y >= kTextY && y < kTextY + kTextHeight;
            EXPECT_TRUE(inside) << "ink at " << x << "," << y;
            ink += inside;
        }
    EXPECT_GT(ink, 20);
    EXPECT_GT(textSize.width, 8);
    // The glyph is yellow (the material's colour) where it is fully covered.
    bool yellow = false;
    for (int y = static_cast<int>(kTextY); y < kTextY + kTextHeight; ++y)
        for (int x = static_cast<int>(kTextX); x < cellRight; ++x) {
            const Vector4f c = at(pixels, x, y);
            yellow = yellow || (c.x > 0.95f && c.y > 0.95f && c.z < 0.1f);
        }
    EXPECT_TRUE(yellow);
}

TEST_F(SceneFrameGlTest, ANewContextRebuildsEverythingToTheSamePicture) {
    frame();
    const Pixels before = readAll();

    context.reset();
    std::string whyNot;
    context = marqo::HeadlessGlContext::create(kWidth, kHeight, whyNot);
    ASSERT_TRUE(context) << whyNot;
    Cache::instance()->releaseGlResources();

    CapturedLog log;
    EXPECT_EQ(frame(), 6u);
    for (const auto& line : log.lines) ADD_FAILURE() << line;
    EXPECT_EQ(readAll(), before);
}

// The picture of the scene holds premultiplied colour, so laid over the background it gives the
// frame the scene draws there: opaque, translucent over opaque, translucent over the background
// and the glyph's soft edges alike.
TEST_F(SceneFrameGlTest, ThePictureOfTheSceneLaidOverTheBackgroundIsTheSameFrame) {
    frame();
    const Pixels direct = readAll();

    TexturePass pass;
    auto atlas = std::make_shared<Atlas>();
    atlas->width = kWidth;
    atlas->height = kHeight;
    CapturedLog log;
    ASSERT_TRUE(pass.draw(*root, Matrix4f(), *atlas));

    const auto scene = root;
    root = Node::createRoot();
    auto picture = Node::createChild(root, Node::kTransparent);
    picture->setMaterial(Material::get(assets, "materials.mdb", "picture", 0), false);
    picture->setMesh(std::make_shared<Mesh>(
        "test:picture",
        std::vector<Vector3f>{{0, 0, 0}, {kWidth, 0, 0}, {kWidth, kHeight, 0}, {0, kHeight, 0}},
        std::vector<Vector3f>(4, {0, 0, 1}), std::vector<TexCoord>{{0, 1}, {1, 1}, {1, 0}, {0, 0}},
        std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    picture->setTexture(0, atlas->getWholeTexture());
    EXPECT_EQ(frame(), 2u);
    for (const auto& line : log.lines) ADD_FAILURE() << line;
    const Pixels laid = readAll();
    int worst = 0;
    for (size_t i = 0; i < direct.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(int{direct[i + c]} - int{laid[i + c]}));
    EXPECT_LE(worst, 2);
    expectRgb(at(laid, 50, 10), background, "the picture's empty pixels leave the background");

    // After the context was replaced the pass draws again, into objects of the new context.
    context.reset();
    std::string whyNot;
    context = marqo::HeadlessGlContext::create(kWidth, kHeight, whyNot);
    ASSERT_TRUE(context) << whyNot;
    Cache::instance()->releaseGlResources();
    auto again = std::make_shared<Atlas>();
    again->width = kWidth;
    again->height = kHeight;
    EXPECT_TRUE(pass.draw(*scene, Matrix4f(), *again));
    picture->setTexture(0, again->getWholeTexture());
    frame();
    for (const auto& line : log.lines) ADD_FAILURE() << line;
    EXPECT_EQ(readAll(), laid);
}

}  // namespace
}  // namespace brisel
