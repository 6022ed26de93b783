// The strip's kit on the headless context: the note shader tints its sprite by "color" and lifts
// it toward white by "highlight"; every sprite of the strip atlas and both repeated images load
// and draw.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/resources/Atlas.h"
#include "engine/resources/MeshBuilder.h"
#include "engine/resources/Texture.h"
#include "engine/scene/Material.h"
#include "tests/views/FlatSceneView.h"
#include "tests/views/FrameTest.h"

namespace marqo {
namespace {

using testing::FrameHarness;
using testing::Rgba;

// The kit's sprites and images, each as a material of the note shader.
const char* const kSprites[] = {
    "note.duration.left", "note.duration.right", "note.duration.middle", "note.duration", "palmmute.box",
    "legato.bg",          "bend.arrow",          "bend.prebend",         "slide.stroke",  "lock"};
const char* const kSingles[] = {"tremolo", "vibrato"};

// `texture` is a complete "texture ..." line with its own newline, because it is pasted between
// the shader line and the uniforms. White and highlight 0 are neutral defaults, so a node's own
// "color" decides what is seen.
std::string noteMaterial(const std::string& name, const std::string& texture) {
    return "\n@" + name + "\nshader shaders/note.vert shaders/note.frag\n" + texture +
           "uniform color RGB 255 255 255\nuniform highlight float 0\nuniform tex0 int 0\n"
           "uniform texUmin0 float 0\nuniform texUrange0 float 1\nuniform texVmin0 float 0\n"
           "uniform texVrange0 float 1\n";
}

std::string kitMaterials();

// Starts with the version line, so this text has to stay first in the material file.
// "t.note.duration" names no texture: the shader test puts its own on the node.
const char* const kNoteMaterials = R"j(version 2
@test.background.color
shader shaders/flat.vert shaders/flat.frag
uniform color RGB 0 0 0

@t.note.duration
shader shaders/note.vert shaders/note.frag
uniform color RGB 255 255 255
uniform highlight float 0
uniform tex0 int 0
uniform texUmin0 float 0
uniform texUrange0 float 1
uniform texVmin0 float 0
uniform texVrange0 float 1
)j";

// Each picture becomes a material "kit." plus its name; "lock", for example, gives "kit.lock" with
// the line "texture 0 atlas strip/strip lock".
std::string kitMaterials() {
    std::string text = kNoteMaterials;
    for (const char* sprite : kSprites)
        text += noteMaterial(std::string("kit.") + sprite,
                             std::string("texture 0 atlas strip/strip ") + sprite + "\n");
    for (const char* image : kSingles)
        text +=
            noteMaterial(std::string("kit.") + image, std::string("texture 0 single strip/") + image + "\n");
    return text;
}

class StripKitTest : public testing::FrameTest {
  protected:
    // Only the material file is supplied here; the strip atlas and images it names have to come
    // from the harness's other assets.
    FrameHarness::Options options() const override {
        FrameHarness::Options o;
        o.testAssets = {{"materials.mdb", kitMaterials()}};
        return o;
    }
    void releaseScene() override { view.reset(); }
    std::shared_ptr<testing::FlatSceneView> view;
};

TEST_F(StripKitTest, TheNoteShaderTintsItsSpriteAndLiftsItTowardWhite) {
    view = std::make_shared<testing::FlatSceneView>(harness->context, "test");
    harness->show(view);
    // A single opaque white texel leaves the tint unchanged, so the probed pixel shows only what
    // "color" and "highlight" do.
    const uint8_t white[4] = {255, 255, 255, 255};
    auto bar = brisel::Node::createChild(view->root, brisel::Node::kTransparent);
    bar->setMaterial(harness->context->getMaterial("t.note.duration"), false);
    bar->setTexture(0, brisel::Texture::createFromPixels(1, 1, brisel::Atlas::kRgba, white));
    bar->setMesh(brisel::MeshBuilder().unitXY(0));
    // The unit quad becomes 40 x 20 pixels at (10, 10), covering x 10 to 50 and y 10 to 30; the
    // probe at (30, 20) is its centre.
    bar->setScale(40, 20, 1);
    bar->setPosition(10, 10, 0);
    bar->setUniform(brisel::Uniform("color", brisel::Vector4f(200 / 255.0f, 0, 100 / 255.0f, 1)), true);
    struct Case {
        float highlight;
        Rgba expected;
    } cases[] = {{0, {200, 0, 100, 255}}, {0.5f, {228, 128, 178, 255}}, {1, {255, 255, 255, 255}}};
    for (const Case& c : cases) {
        // The same node is drawn again for each case with only this uniform changed.
        bar->setUniform(brisel::Uniform("highlight", c.highlight), true);
        harness->frame(*view);
        const Rgba got = harness->pixel(30, 20);
        EXPECT_TRUE(got.near(c.expected, 3)) << c.highlight << ": " << got.r << "," << got.g << "," << got.b;
    }
}

TEST_F(StripKitTest, EverySpriteAndRepeatedImageLoadsAndDraws) {
    view = std::make_shared<testing::FlatSceneView>(harness->context, "test");
    harness->show(view);
    std::vector<std::string> names(std::begin(kSprites), std::end(kSprites));
    // The order of `names` fixes each picture's place in the row, and the pixel check below finds
    // it again by index.
    names.insert(names.end(), std::begin(kSingles), std::end(kSingles));
    float x = 4;
    for (const std::string& name : names) {
        auto material = harness->context->getMaterial("kit." + name);
        // Fatal checks, since the lines after them index and dereference the texture.
        ASSERT_EQ(material->textures.size(), 1u) << name;
        ASSERT_TRUE(material->textures[0]) << name;
        EXPECT_GT(material->textures[0]->width(), 0) << name;
        auto node = brisel::Node::createChild(view->root, brisel::Node::kTransparent);
        node->setMaterial(material, false);
        // The repeated images run their u past 1, as the tremolo and vibrato marks do.
        const bool single = std::find(std::begin(kSingles), std::end(kSingles), name) != std::end(kSingles);
        // A u range of 3 on a repeated image asks for three copies side by side in the 24 pixel
        // square; an atlas sprite stays within 0 to 1.
        node->setMesh(
            brisel::MeshBuilder().flat2dXY({0, 24}, {0, 24}, {0, single ? 3.0f : 1.0f}, {0, 1}, 0, 0));
        node->setPosition(x, 20, 0);
        node->setUniform(brisel::Uniform("color", brisel::Vector4f(1, 0, 0, 1)), false);
        // 24 pixels of picture and a gap of 2. The twelfth square starts at 4 + 11 x 26 = 290 and
        // ends at 314, so the frame must be at least that wide.
        x += 26;
    }
    harness->frame(*view);
    // Each picture left red pixels in its square.
    for (size_t i = 0; i < names.size(); ++i) {
        // Must repeat the start of 4 and the step of 26 used for placing the nodes.
        const int left = 4 + static_cast<int>(i) * 26;
        // The black background is too far from red to count, so an empty square gives 0. The wide
        // tolerance admits softened edges, and the low bar of 10 pixels lets thin strokes pass.
        EXPECT_GT(harness->countNear(left, 20, left + 24, 44, {255, 0, 0, 255}, 80), 10) << names[i];
    }
}

}  // namespace
}  // namespace marqo
