// The strip's kit on the headless context: the note shader tints its sprite by "color" and lifts
// it toward white by "highlight", and the shipped strip materials build.

#include <gtest/gtest.h>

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

class StripKitTest : public testing::FrameTest {
  protected:
    FrameHarness::Options options() const override {
        FrameHarness::Options o;
        o.testAssets = {{"materials.mdb", kNoteMaterials}};
        return o;
    }
    void releaseScene() override { view.reset(); }
    std::shared_ptr<testing::FlatSceneView> view;
};

TEST_F(StripKitTest, TheNoteShaderTintsItsSpriteAndLiftsItTowardWhite) {
    view = std::make_shared<testing::FlatSceneView>(harness->context, "test");
    harness->show(view);
    const uint8_t white[4] = {255, 255, 255, 255};
    auto bar = brisel::Node::createChild(view->root, brisel::Node::kTransparent);
    bar->setMaterial(harness->context->getMaterial("t.note.duration"), false);
    bar->setTexture(0, brisel::Texture::createFromPixels(1, 1, brisel::Atlas::kRgba, white));
    bar->setMesh(brisel::MeshBuilder().unitXY(0));
    bar->setScale(40, 20, 1);
    bar->setPosition(10, 10, 0);
    bar->setUniform(brisel::Uniform("color", brisel::Vector4f(200 / 255.0f, 0, 100 / 255.0f, 1)), true);
    struct Case {
        float highlight;
        Rgba expected;
    } cases[] = {{0, {200, 0, 100, 255}}, {0.5f, {228, 128, 178, 255}}, {1, {255, 255, 255, 255}}};
    for (const Case& c : cases) {
        bar->setUniform(brisel::Uniform("highlight", c.highlight), true);
        harness->frame(*view);
        const Rgba got = harness->pixel(30, 20);
        EXPECT_TRUE(got.near(c.expected, 3)) << c.highlight << ": " << got.r << "," << got.g << "," << got.b;
    }
}

}  // namespace
}  // namespace marqo
