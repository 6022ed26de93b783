/*
 * Checks the life of shader programs: lookup through the process-wide cache, the build on first
 * use, the upload of matrices and uniforms, failure, and rebuilding after the GL objects are
 * released. A shader is fetched with get(), which reads the files but builds nothing; setupRender
 * then builds the program if there is none and loads the state's matrices, after which
 * applyUniforms and a draw can follow. Results are read back from GL or from a pixel. The last
 * test does the same for the shadow program.
 */
#include "engine/core/ShaderFromFile.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <array>
#include <cmath>

#include "engine/assets/Exceptions.h"
#include "engine/core/RenderingState.h"
#include "engine/core/ShadowGenerateShaderProgram.h"
#include "tests/engine/core/EngineTestSupport.h"

namespace brisel {
namespace {

using testing::CapturedLog;
using testing::TempAssets;

// Each input and uniform contributes to an output, because a GLSL linker may drop unused ones, and
// their locations would then be -1.
const char* const kVertex =
    "#version 300 es\n"
    "in vec4 vPosition;\n"
    "in vec3 vNormal;\n"
    "in vec2 vTexCoord;\n"
    "uniform mat4 mPV;\n"
    "uniform mat4 mV;\n"
    "uniform mat4 mM;\n"
    "uniform mat4 mRotations;\n"
    "uniform vec4 vLight;\n"
    "out vec4 vShade;\n"
    "void main() {\n"
    "    vShade = mV * mRotations * vec4(vNormal, 0.0) + vLight * vTexCoord.x;\n"
    "    gl_Position = mPV * mM * vPosition;\n"
    "}\n";

// Here too each uniform takes part in the result, so all of them keep a location that the tests
// can read back.
const char* const kFragment =
    "#version 300 es\n"
    "precision highp float;\n"
    "in vec4 vShade;\n"
    "uniform vec4 color;\n"
    "uniform int count;\n"
    "uniform float alpha;\n"
    "uniform vec3 tint;\n"
    "uniform mat4 extra;\n"
    "uniform float weight;\n"  // 0 unless set: then only "color" shows
    "out vec4 fColor;\n"
    "void main() {\n"
    "    fColor = color + weight * (extra * vec4(tint, alpha) * float(count) + vShade);\n"
    "}\n";

// Draws one triangle that covers the viewport, fed at the shader's position location.
void drawCoveringTriangle(const Shader& shader) {
    // The corners (-1, -1), (3, -1) and (-1, 3) enclose the whole square from -1 to 1: the long
    // edge x + y = 2 just passes through (1, 1).
    const float corners[] = {-1, -1, 0, 1, 3, -1, 0, 1, -1, 3, 0, 1};
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    // The location is valid only once setupRender has built the program, so that call has to come
    // before the draw.
    glEnableVertexAttribArray(shader.positionLocation());
    // With a buffer bound, the last argument is a byte offset and not a pointer; stride 0 means
    // tightly packed, four floats per corner.
    glVertexAttribPointer(shader.positionLocation(), 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDisableVertexAttribArray(shader.positionLocation());
    glDeleteBuffers(1, &buffer);
}

// The point (32, 32) has to lie inside the framebuffer, since GL leaves the values of pixels
// outside it undefined.
std::array<unsigned char, 4> centrePixel() {
    std::array<unsigned char, 4> rgba{};
    glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// Gives each test its own asset folder with one good vertex and fragment pair, and a state that
// covers the whole window. The cache outlives the single test, but its keys contain the id of the
// asset manager.
class ShaderFromFileTest : public testing::EngineGlTest {
  protected:
    void SetUp() override {
        testing::EngineGlTest::SetUp();
        assets.write("shaders/plain.vert", kVertex);
        assets.write("shaders/plain.frag", kFragment);
        state = RenderingState::create();
        state->setViewportSize(kWidth, kHeight);
    }

    // Asks get() anew on each call, so a repeated call tests the cache. The last argument is the
    // context number, which becomes the first field of the shader's name.
    std::shared_ptr<ShaderFromFile> plain() {
        return ShaderFromFile::get(assets.manager(), "shaders/plain.vert", "shaders/plain.frag", 0);
    }

    TempAssets assets;
    std::shared_ptr<RenderingState> state;
};

TEST_F(ShaderFromFileTest, IsSharedPerContextAndAssetFolder) {
    auto shader = plain();
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(plain(), shader);
    EXPECT_EQ(shader->name(),
              "0|" + std::to_string(assets.manager()->id()) + "|files:shaders/plain.vert|shaders/plain.frag");
    EXPECT_EQ(Cache::instance()->getShader(shader->name()), shader);

    // Same files, but context number 1: the key differs, so a separate shader is made and no
    // program is shared between the two numbers.
    auto otherContext = ShaderFromFile::get(assets.manager(), "shaders/plain.vert", "shaders/plain.frag", 1);
    EXPECT_NE(otherContext, shader);
    EXPECT_NE(otherContext->id(), shader->id());
    EXPECT_EQ(otherContext->name().substr(0, 2), "1|");
}

TEST_F(ShaderFromFileTest, CompilesOnFirstUseAndDraws) {
    CapturedLog log;
    auto shader = plain();
    EXPECT_EQ(shader->program(), 0u);
    state->beginRendering();
    shader->setupRender(state, Matrix4f());
    EXPECT_NE(shader->program(), 0u);
    EXPECT_FALSE(shader->failed());
    EXPECT_GE(shader->positionLocation(), 0);
    EXPECT_GE(shader->normalLocation(), 0);
    EXPECT_GE(shader->texCoordLocation(), 0);

    // Has to follow setupRender, which builds the program whose uniforms are set here. With weight
    // left at 0 the pixel is the plain colour, and 0.5 * 255 = 127.5 reads back as 128.
    shader->applyUniforms({Uniform("color", Vector4f{1, 0.5f, 0, 1})});
    // beginRendering switched culling on; without it the direction of the triangle's corners
    // cannot decide whether anything is drawn.
    glDisable(GL_CULL_FACE);
    drawCoveringTriangle(*shader);
    shader->finishRender();
    EXPECT_EQ(centrePixel(), (std::array<unsigned char, 4>{255, 128, 0, 255}));
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST_F(ShaderFromFileTest, SetupRenderLoadsTheStateMatricesAndLight) {
    auto shader = plain();
    state->projection = Matrix4f::perspective(20, 1.5f, 1, 50);
    state->view.setTranslation(0, 0, -5);
    state->light = {1, 2, 3, 4};
    Matrix4f world;
    // One element off the diagonal makes the matrix asymmetric, so a missing or doubled
    // transposition shows: m[1] must arrive at read[4].
    world.m[1] = 0.5f;
    world.setTranslation(7, 8, 9);
    shader->setupRender(state, world);

    struct Expected {
        const char* name;
        Matrix4f matrix;
    };
    Matrix4f rotations = world;
    // mRotations is the world matrix without its translation; the 0.5 in m[1] has to survive.
    rotations.clearTranslation();
    // mPV is compared with the projection alone, although the view here is shifted by -5; the view
    // is expected in mV.
    for (const Expected& e : {Expected{"mPV", state->projection}, Expected{"mV", state->view},
                              Expected{"mM", world}, Expected{"mRotations", rotations}}) {
        float read[16] = {};
        glGetUniformfv(shader->program(), glGetUniformLocation(shader->program(), e.name), read);
        // Uploaded transposed: GL stores columns, so column c, row r holds m[r * 4 + c].
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_EQ(read[c * 4 + r], e.matrix.m[r * 4 + c]) << e.name;
    }
    float light[4] = {};
    glGetUniformfv(shader->program(), glGetUniformLocation(shader->program(), "vLight"), light);
    EXPECT_EQ(light[3], 4);
}

TEST_F(ShaderFromFileTest, TakesUniformsByTypeAndIgnoresUnknownNames) {
    CapturedLog log;
    auto shader = plain();
    shader->setupRender(state, Matrix4f());
    Matrix4f extra;
    extra.setTranslation(5, 6, 7);
    Uniform badType("alpha", 9.0f);
    // A type that applyUniforms does not handle. It goes last in the list and reuses the name
    // "alpha", so if it were applied, the 0.25 set earlier would be overwritten by 9.
    badType.type = 6;
    shader->applyUniforms({Uniform("count", int32_t{3}), Uniform("alpha", 0.25f),
                           Uniform("tint", Vector3f{1, 2, 3}),
                           Uniform("color", Vector4f{0.1f, 0.2f, 0.3f, 0.4f}), Uniform("extra", extra),
                           Uniform("noSuchUniform", 1.0f), badType});
    const GLuint program = shader->program();
    auto location = [program](const char* name) { return glGetUniformLocation(program, name); };

    GLint count = 0;
    glGetUniformiv(program, location("count"), &count);
    EXPECT_EQ(count, 3);
    float alpha = 0, tint[3] = {}, color[4] = {}, matrix[16] = {};
    glGetUniformfv(program, location("alpha"), &alpha);
    EXPECT_EQ(alpha, 0.25f);  // the bad type set nothing
    glGetUniformfv(program, location("tint"), tint);
    EXPECT_EQ(tint[2], 3);
    glGetUniformfv(program, location("color"), color);
    EXPECT_EQ(color[0], 0.1f);
    EXPECT_EQ(color[3], 0.4f);
    glGetUniformfv(program, location("extra"), matrix);
    EXPECT_EQ(matrix[12], 5);  // the row-major translation arrives as GLSL's fourth column
    EXPECT_EQ(matrix[14], 7);
    // Neither the unknown name nor the unhandled type may leave a log line.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST_F(ShaderFromFileTest, ABrokenShaderLogsItsStagesOnceAndIsMarkedFailed) {
    assets.write("shaders/broken.frag",
                 "#version 300 es\nprecision highp float;\nout vec4 fColor;\n"
                 "void main() { fColor = undefinedThing; }\n");
    auto shader = ShaderFromFile::get(assets.manager(), "shaders/plain.vert", "shaders/broken.frag", 0);
    // Capturing can start after get(), because compiling waits for setupRender.
    CapturedLog log;
    shader->setupRender(state, Matrix4f());
    ASSERT_TRUE(shader->failed());
    EXPECT_NE(shader->program(), 0u);  // kept, so the build is not retried
    ASSERT_FALSE(log.lines.empty());
    bool namesTheError = false;
    for (const std::string& line : log.lines) {
        EXPECT_EQ(line.rfind("Brisel E: ", 0), 0u) << line;
        namesTheError = namesTheError || line.find("undefinedThing") != std::string::npos;
        // Quiet otherwise: the failed program is not made current.
        EXPECT_EQ(line.find("glGetError"), std::string::npos) << line;
    }
    EXPECT_TRUE(namesTheError);

    // Lines from this index on belong to the second use, so a repeated compiler message can be
    // told from the first one.
    const size_t linesAfterBuild = log.lines.size();
    const unsigned program = shader->program();
    shader->setupRender(state, Matrix4f());
    shader->applyUniforms({Uniform("color", Vector4f{})});
    EXPECT_EQ(shader->program(), program);
    // No second build; GL errors of using the failed program are the drawers' to avoid.
    for (size_t i = linesAfterBuild; i < log.lines.size(); ++i)
        EXPECT_EQ(log.lines[i].find("undefinedThing"), std::string::npos) << log.lines[i];
}

TEST_F(ShaderFromFileTest, RebuildsAfterTheCacheReleasedGlResources) {
    auto shader = plain();
    shader->setupRender(state, Matrix4f());
    const unsigned first = shader->program();
    // The shader held here is the one in the cache, so the release reaches it: its program goes
    // back to 0 and its locations to -1, and the next setupRender builds again on the same object.
    Cache::instance()->releaseGlResources();
    EXPECT_EQ(shader->program(), 0u);
    EXPECT_EQ(shader->positionLocation(), -1);
    shader->setupRender(state, Matrix4f());
    EXPECT_NE(shader->program(), 0u);
    EXPECT_GE(shader->positionLocation(), 0);
    glDeleteProgram(first);  // the test's context is still the old one
}

TEST_F(ShaderFromFileTest, AMissingFileThrowsAndNothingIsCached) {
    EXPECT_THROW(ShaderFromFile::get(assets.manager(), "shaders/plain.vert", "shaders/late.frag", 0),
                 FileNotFound);
    // Spelled out as name() would give it, since the failed call returns no shader to ask.
    const std::string key =
        "0|" + std::to_string(assets.manager()->id()) + "|files:shaders/plain.vert|shaders/late.frag";
    EXPECT_EQ(Cache::instance()->getShader(key), nullptr);

    // The failure must not be remembered: once the file exists, the same request succeeds.
    assets.write("shaders/late.frag", kFragment);
    EXPECT_NE(ShaderFromFile::get(assets.manager(), "shaders/plain.vert", "shaders/late.frag", 0), nullptr);
}

using ShadowProgramTest = testing::EngineGlTest;

TEST_F(ShadowProgramTest, FeedsPositionsOnlyAndPacksDepth) {
    CapturedLog log;
    auto state = RenderingState::create();
    auto shadow = state->shadowProgram;
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->name(), "default:shadowGen");
    EXPECT_EQ(Cache::instance()->getShader(shadow->name()), nullptr);  // not cached

    Matrix4f lift;
    lift.setTranslation(0, 0, -0.3f);  // depth d = (-0.3 + 1) / 2 = 0.35
    state->shadowMatrix = lift;
    // Drawn straight into the window's framebuffer without beginShadowRendering, so viewport and
    // clearing are done by hand.
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    shadow->setupRender(state, Matrix4f());
    EXPECT_GE(shadow->positionLocation(), 0);
    // The shadow program has no normal or texture coordinate input; -1 tells a drawer that there
    // is nothing to feed, and it must not be used as an attribute index.
    EXPECT_EQ(shadow->normalLocation(), -1);
    EXPECT_EQ(shadow->texCoordLocation(), -1);
    drawCoveringTriangle(*shadow);
    shadow->finishRender();

    const std::array<unsigned char, 4> packed = centrePixel();
    // Alpha holds the coarsest part of the depth and red the finest, each channel weighing 256
    // times less than the next one up. An alpha byte of 89 alone gives 89 / 255 = 0.349, so the
    // tolerance of two byte steps leaves room for rounding in that channel.
    const double decoded = packed[0] / 255.0 / (256.0 * 256 * 256) + packed[1] / 255.0 / (256.0 * 256) +
                           packed[2] / 255.0 / 256 + packed[3] / 255.0;
    EXPECT_NEAR(decoded, 0.35, 2.0 / 255);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

}  // namespace
}  // namespace brisel
