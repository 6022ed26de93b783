/*
 * Checks how a Font measures text and turns it into nodes below a parent. The fixture writes a
 * tiny atlas and a material that uses it; the tests build a Font from that material, lay out short
 * strings, and read back line widths, the returned size and the matrices of the glyph nodes. In
 * the default mode a text becomes one container with a child node per drawn glyph, while mode 0
 * gives a single node with one mesh. The expected numbers follow from two aspect ratios: A is half
 * as wide as it is high, B is as wide as it is high.
 */
#include "engine/scene/Font.h"

#include <gtest/gtest.h>

#include "engine/resources/Atlas.h"
#include "engine/resources/Mesh.h"
#include "engine/resources/Texture.h"
#include "engine/scene/Material.h"
#include "engine/scene/Node.h"
#include "tests/engine/core/EngineTestSupport.h"
#include "tests/engine/resources/ResourceTestSupport.h"

namespace brisel {
namespace {

// A font whose capital A is 10 x 20 pixels and whose B is 20 x 20; nothing else has a sprite.
class FontTest : public ::testing::Test {
  protected:
    // Sprite names in f.meta are decimal code points, 65 for A and 66 for B, followed by x, y,
    // width and height in pixels. The material has exactly one uniform line because a test below
    // counts the uniforms that reach a glyph node.
    void SetUp() override {
        assets.write("f.png", testing::plainPng(30, 20));
        assets.write("f.meta", "65 0 0 10 20\n66 10 0 20 20\n");
        assets.write("s.vert", "v");
        assets.write("s.frag", "f");
        assets.write("m.mdb", "@font\nshader s.vert s.frag\nfont atlas f\nuniform color RGB 1 2 3\n");
        material = Material::get(assets.manager(), "m.mdb", "font", 0);
    }

    struct Box {
        float x0, x1, y0, y1, z0, z1;
    };
    // Where each glyph node's unit quad ends up.
    static std::vector<Box> glyphBoxes(const std::shared_ptr<Node>& container, bool xz) {
        std::vector<Box> out;
        for (const auto& glyph : container->getChildren()) {
            // Elements 3, 7 and 11 hold the translation and 0, 5 and 10 the scale, so a box runs
            // from the translation to translation plus scale. The axis the text does not extend
            // along gets two equal ends.
            const Matrix4f& m = glyph->getWorldMatrix();
            if (xz)
                out.push_back({m.m[3], m.m[3] + m.m[0], m.m[7], m.m[7], m.m[11], m.m[11] + m.m[10]});
            else
                out.push_back({m.m[3], m.m[3] + m.m[0], m.m[7], m.m[7] + m.m[5], m.m[11], m.m[11]});
        }
        return out;
    }

    testing::TempAssets assets;
    std::shared_ptr<Material> material;
    std::shared_ptr<Node> root = Node::createChild(nullptr, 0);
};

TEST_F(FontTest, MeasuresLinesWithEachGlyphsAspectRatio) {
    Font font(material);
    struct Case {
        const wchar_t* text;
        std::vector<float> widths;
        float max;
    };
    // At height 40 an A is 40 * 10 / 20 = 20 wide, a B is 40 and a missing glyph 40 / 4 = 10, so
    // "AB" gives 60 and "A?" gives 30. An empty line before a line feed still counts, with width
    // 0.
    const Case cases[] = {
        {L"AA", {40}, 40},       {L"AB", {60}, 60}, {L"A\nAA", {20, 40}, 40},
        {L"AA\n", {40}, 40},                                            // a trailing line feed adds no line
        {L"\nA", {0, 20}, 20},   {L"", {}, 0},      {L"A?", {30}, 30},  // no sprite: a quarter of the height
        {L"A\x1F3B8", {30}, 30},                                        // one lookup per code point
    };
    for (const Case& c : cases) {
        const LineWidths lines = font.measureLines(c.text, 40);
        EXPECT_EQ(lines.widths, c.widths);
        EXPECT_FLOAT_EQ(lines.maxWidth, c.max);
    }
}

TEST_F(FontTest, PerGlyphNodesAreAlignedLineByLine) {
    Font font(material);
    const TextSize size = font.createText(root, L"A\nAA", 0, 1, 0, 40);
    EXPECT_FLOAT_EQ(size.height, 80);
    EXPECT_FLOAT_EQ(size.width, 40);
    ASSERT_EQ(root->getChildren().size(), 1u);
    const auto container = root->getChildren()[0];
    const auto boxes = glyphBoxes(container, false);
    ASSERT_EQ(boxes.size(), 3u);
    // Each line is centred on x = 0 by its own width: the first is 20 wide and starts at -10, the
    // second is 40 wide and starts at -20.
    EXPECT_FLOAT_EQ(boxes[0].x0, -10);
    EXPECT_FLOAT_EQ(boxes[0].x1, 10);
    EXPECT_FLOAT_EQ(boxes[0].y0, 0);
    EXPECT_FLOAT_EQ(boxes[0].y1, 40);
    EXPECT_FLOAT_EQ(boxes[1].x0, -20);
    EXPECT_FLOAT_EQ(boxes[2].x1, 20);
    EXPECT_FLOAT_EQ(boxes[2].y0, 40);  // the second line 40 further along +y
    for (const auto& glyph : container->getChildren()) {
        EXPECT_TRUE(glyph->isTransparent());
        EXPECT_EQ(glyph->textureCount(), 1);
        EXPECT_EQ(glyph->getShader(), material->shader.get());
        EXPECT_EQ(glyph->getMaterial(), material);
        EXPECT_EQ(glyph->getUniforms().size(), 1u);  // the material's colour
    }
    EXPECT_EQ(container->getChildren()[0]->getTextureAtlas(0), material->fontAtlas.get());
}

TEST_F(FontTest, AlignmentCodes) {
    struct Case {
        int32_t h, v;
        float firstX, firstY;
    };
    // Two lines "AA" (10) and "A" (5) of height 10; H = 20.
    const Case cases[] = {
        {1, 1, 0, 0}, {0, 0, -5, -10}, {2, 2, -10, -20}, {1, 7, 0, 0}, {1, -1, 0, 0},
    };
    // Codes 1, 0 and 2 put the start, the middle or the end at the origin, horizontally per line
    // and vertically for the whole block. Centred, the first x is -10 / 2 = -5 and the first y is
    // -20 / 2 = -10. The vAlign values 7 and -1 act like 1.
    for (const Case& c : cases) {
        auto parent = Node::createChild(nullptr, 0);
        Font font(material);
        font.createText(parent, L"AA\nA", c.h, c.v, 0, 10);
        const auto boxes = glyphBoxes(parent->getChildren()[0], false);
        ASSERT_EQ(boxes.size(), 3u);
        EXPECT_FLOAT_EQ(boxes[0].x0, c.firstX) << c.h << "," << c.v;
        EXPECT_FLOAT_EQ(boxes[0].y0, c.firstY) << c.h << "," << c.v;
    }
    // An hAlign outside 0..2 keeps the pen where the previous line ended.
    Font font(material);
    auto parent = Node::createChild(nullptr, 0);
    font.createText(parent, L"AA\nA", 9, 1, 0, 10);
    const auto boxes = glyphBoxes(parent->getChildren()[0], false);
    EXPECT_FLOAT_EQ(boxes[2].x0, 10);
    EXPECT_FLOAT_EQ(boxes[2].y0, 10);
}

TEST_F(FontTest, MissingGlyphsLeaveAGapAndNoNode) {
    Font font(material);
    const TextSize size = font.createText(root, L"A?A", 1, 1, 0, 40);
    EXPECT_FLOAT_EQ(size.width, 50);
    const auto boxes = glyphBoxes(root->getChildren()[0], false);
    // The gap is 40 / 4 = 10 wide, so the second A starts at 20 + 10 = 30 and the whole line
    // measures 20 + 10 + 20 = 50.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_FLOAT_EQ(boxes[1].x0, 30);
}

TEST_F(FontTest, TheXZPlaneAdvancesLinesAlongZ) {
    Font font(material);
    font.createTextXZ(root, L"A\nA", 1, 1, 0, 10);
    const auto boxes = glyphBoxes(root->getChildren()[0], true);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_FLOAT_EQ(boxes[0].y0, 0);
    EXPECT_FLOAT_EQ(boxes[0].z0, 0);
    EXPECT_FLOAT_EQ(boxes[0].z1, 10);
    EXPECT_FLOAT_EQ(boxes[1].z0, 10);
    EXPECT_FLOAT_EQ(boxes[1].x1, 5);
}

TEST_F(FontTest, OneMeshModeBuildsOneNodeWithTheAtlasRectangles) {
    Font font(material);
    font.mode = 0;
    const TextSize size = font.createText(root, L"AB", 1, 1, 0, 20);
    EXPECT_FLOAT_EQ(size.width, 30);
    ASSERT_EQ(root->getChildren().size(), 1u);
    const auto node = root->getChildren()[0];
    EXPECT_TRUE(node->isTransparent());
    const auto& mesh = node->getMesh();
    // Each glyph adds four vertices and six indices, so B owns vertices 4 to 7 and its vertex 5 is
    // the same corner as vertex 1 of A.
    ASSERT_EQ(mesh->vertexCount(), 8u);
    EXPECT_EQ(mesh->indices.size(), 12u);
    EXPECT_EQ(mesh->positions[5], (Vector3f{30, 0, 0}));  // B's far top corner
    // The 30-pixel-wide atlas is padded to 32.
    EXPECT_FLOAT_EQ(mesh->texcoords[5].u, 30.0f / 32.0f);
    EXPECT_FLOAT_EQ(mesh->texcoords[1].u, 10.0f / 32.0f);
    EXPECT_EQ(node->getTextureAtlas(0), material->fontAtlas.get());

    font.mode = 5;
    const TextSize none = font.createText(root, L"AB", 1, 1, 0, 20);
    // Mode 5 builds nothing and reports width 0; the one child still under root is the node made
    // in mode 0.
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(root->getChildren().size(), 1u);
}

}  // namespace
}  // namespace brisel
