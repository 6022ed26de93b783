/*
 * Checks how a Mesh uploads its arrays to OpenGL buffers and draws them with a shader, a list of
 * uniforms and a list of textures. The fixture writes the shader sources to temporary assets,
 * creates a RenderingState and clears the framebuffer; the tests then render a quad that covers
 * the viewport and read back pixels, uniforms, buffer contents and log lines. Buffers are made on
 * the first render or by generateGlBuffers, and again after the handles were reset. The final test
 * needs no OpenGL context, because it only constructs meshes.
 */
#include "engine/resources/Mesh.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <array>

#include "engine/core/RenderingState.h"
#include "engine/core/ShaderFromFile.h"
#include "engine/resources/Atlas.h"
#include "engine/resources/MeshBuilder.h"
#include "engine/resources/Texture.h"
#include "tests/engine/core/EngineTestSupport.h"

namespace brisel {
namespace {

using testing::CapturedLog;
using testing::TempAssets;

// Both the normal and the texture coordinate flow into vExtra. An attribute that does not
// contribute to the output may be dropped by the linker, and its location would then be -1.
const char* const kVertex =
    "#version 300 es\n"
    "in vec3 vPosition;\n"
    "in vec3 vNormal;\n"
    "in vec2 vTexCoord;\n"
    "uniform mat4 mPV;\n"
    "uniform mat4 mM;\n"
    "out vec4 vExtra;\n"
    "void main() {\n"
    "    vExtra = vec4(vNormal, vTexCoord.x);\n"
    "    gl_Position = mPV * mM * vec4(vPosition, 1.0);\n"
    "}\n";

// Without a normal attribute.
const char* const kVertexPositionsOnly =
    "#version 300 es\n"
    "in vec3 vPosition;\n"
    "in vec2 vTexCoord;\n"
    "uniform mat4 mPV;\n"
    "uniform mat4 mM;\n"
    "out vec4 vExtra;\n"
    "void main() {\n"
    "    vExtra = vec4(vTexCoord, 0.0, 0.0);\n"
    "    gl_Position = mPV * mM * vec4(vPosition, 1.0);\n"
    "}\n";

// The rectangle uniforms must take part in the result, or the linker could remove them and their
// values could not be queried. Uniforms start at 0 after linking, so with weight untouched the sum
// reduces to the plain color.
const char* const kFragment =
    "#version 300 es\n"
    "precision highp float;\n"
    "in vec4 vExtra;\n"
    "uniform vec4 color;\n"
    "uniform float texUmin0;\n"
    "uniform float texUrange0;\n"
    "uniform float texVmin0;\n"
    "uniform float texVrange0;\n"
    "uniform float weight;\n"  // 0 unless set: then only "color" shows
    "out vec4 fColor;\n"
    "void main() {\n"
    "    fColor = color + weight * (vec4(texUmin0, texUrange0, texVmin0, texVrange0) + vExtra);\n"
    "}\n";

class MeshGlTest : public testing::EngineGlTest {
  protected:
    void SetUp() override {
        testing::EngineGlTest::SetUp();
        // Without a context the OpenGL calls below must not run, so state stays null in that case.
        if (!context) return;
        assets.write("mesh.vert", kVertex);
        assets.write("positions.vert", kVertexPositionsOnly);
        assets.write("mesh.frag", kFragment);
        assets.write("broken.frag", "#version 300 es\nthis does not compile\n");
        state = RenderingState::create();
        glViewport(0, 0, kWidth, kHeight);
        // Transparent black differs from the red quad in alpha as well, so a pixel that was not
        // drawn reads as 0, 0, 0, 0.
        glClearColor(0, 0, 0, 0);
        glClearDepth(1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // With culling off, the quad is visible whichever way its triangles wind.
        glDisable(GL_CULL_FACE);
    }

    std::shared_ptr<Shader> shader(const char* vertex = "mesh.vert", const char* fragment = "mesh.frag") {
        return ShaderFromFile::get(assets.manager(), vertex, fragment, 0);
    }

    // A quad over the whole viewport (identity camera and world).
    static std::shared_ptr<Mesh> coveringQuad() {
        // With identity matrices the positions are already clip coordinates, and -1 to 1 spans the
        // viewport in x and y.
        return MeshBuilder().flat2dXY({-1, 1}, {-1, 1}, {0, 1}, {0, 1}, 0, 0);
    }

    // Coordinates count from the lower left corner, as OpenGL has it. The array starts at zero, so
    // a failed read cannot look like red.
    static std::array<unsigned char, 4> pixel(int x, int y) {
        std::array<unsigned char, 4> rgba{};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

    // The value stays -1 when the program has no such active uniform, because the failed query
    // writes nothing. A missing uniform is therefore not mistaken for one that is 0.
    static float uniformValue(const Shader& s, const char* name) {
        float value = -1;
        glGetUniformfv(s.program(), glGetUniformLocation(s.program(), name), &value);
        return value;
    }

    // Leaves the buffer bound to the target, as bufferContent does too.
    static GLint bufferSize(GLenum target, uint32_t buffer) {
        GLint size = 0;
        glBindBuffer(target, buffer);
        glGetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
        return size;
    }

    // The offset is in bytes but the count is in elements of T: offset 48 and count 3 with float
    // read bytes 48 to 59.
    template <class T>
    static std::vector<T> bufferContent(GLenum target, uint32_t buffer, size_t offset, size_t count) {
        std::vector<T> out(count);
        glBindBuffer(target, buffer);
        glGetBufferSubData(target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(count * sizeof(T)),
                           out.data());
        return out;
    }

    TempAssets assets;
    std::shared_ptr<RenderingState> state;
    const std::vector<Uniform> red{Uniform("color", Vector4f{1, 0, 0, 1})};
};

TEST_F(MeshGlTest, BuffersHoldThreeBlocksAndTheIndices) {
    const auto quad = coveringQuad();
    quad->generateGlBuffers();
    ASSERT_NE(quad->vertexBuffer, 0u);
    ASSERT_NE(quad->indexBuffer, 0u);
    // Four vertices take 4 * 12 bytes of positions, 4 * 12 of normals and 4 * 8 of texture
    // coordinates, 128 in all; six 32-bit indices take 24. The blocks follow one another instead
    // of being interleaved, so normals start at 48 and texture coordinates at 96.
    EXPECT_EQ(bufferSize(GL_ARRAY_BUFFER, quad->vertexBuffer), 128);
    EXPECT_EQ(bufferSize(GL_ELEMENT_ARRAY_BUFFER, quad->indexBuffer), 24);
    EXPECT_EQ((bufferContent<float>(GL_ARRAY_BUFFER, quad->vertexBuffer, 0, 3)),
              (std::vector<float>{-1, -1, 0}));
    EXPECT_EQ((bufferContent<float>(GL_ARRAY_BUFFER, quad->vertexBuffer, 48, 3)),
              (std::vector<float>{0, 0, 1}));
    EXPECT_EQ((bufferContent<float>(GL_ARRAY_BUFFER, quad->vertexBuffer, 96, 8)),
              (std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1}));
    EXPECT_EQ((bufferContent<uint32_t>(GL_ELEMENT_ARRAY_BUFFER, quad->indexBuffer, 0, 6)), quad->indices);
}

TEST_F(MeshGlTest, RenderDrawsBothTrianglesWithTheNodeUniforms) {
    CapturedLog log;
    const auto quad = coveringQuad();
    const auto program = shader();
    quad->render(state, program, Matrix4f(), red, {});
    // Nothing called generateGlBuffers here, so render made the buffers itself.
    EXPECT_NE(quad->vertexBuffer, 0u);
    // Opposite corners lie in different triangles: all six indices were drawn.
    EXPECT_EQ(pixel(1, 1), (std::array<unsigned char, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(kWidth - 2, kHeight - 2), (std::array<unsigned char, 4>{255, 0, 0, 255}));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    // The OpenGL default is GL_BACK, so GL_FRONT shows that the mode was set explicitly.
    GLint culled = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &culled);
    EXPECT_EQ(culled, GL_FRONT);
    for (GLint location :
         {program->positionLocation(), program->normalLocation(), program->texCoordLocation()}) {
        // Starting from 1 makes a failed query, such as one for location -1, fail the check
        // instead of passing as disabled.
        GLint enabled = 1;
        glGetVertexAttribiv(static_cast<GLuint>(location), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        EXPECT_EQ(enabled, GL_FALSE) << location;  // disabled again after the draw
    }
    // The message after the check is evaluated only on failure, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST_F(MeshGlTest, OnlyTheFirstTextureGivesItsRectangle) {
    const auto quad = coveringQuad();
    const auto program = shader();
    quad->render(state, program, Matrix4f(), red, {});
    for (const char* name : {"texUmin0", "texUrange0", "texVmin0", "texVrange0"})
        EXPECT_EQ(uniformValue(*program, name), 0) << name;  // an empty list sets none

    const auto atlas = Atlas::createFromPixels(4, 4, Atlas::kRgba, nullptr);
    // The four numbers are the start and range in u, then the start and range in v. These
    // fractions are exact in binary, which allows comparison without a tolerance.
    const auto first = Texture::create(atlas, 0.125f, 0.25f, 0.5f, 0.375f);
    const auto second = Texture::create(atlas, 0.9f, 0.9f, 0.9f, 0.9f);
    quad->render(state, program, Matrix4f(), red, {first, second});
    EXPECT_EQ(uniformValue(*program, "texUmin0"), 0.125f);
    EXPECT_EQ(uniformValue(*program, "texUrange0"), 0.25f);
    EXPECT_EQ(uniformValue(*program, "texVmin0"), 0.5f);
    EXPECT_EQ(uniformValue(*program, "texVrange0"), 0.375f);

    // Uniforms keep their values in the program between draws, so 0.125 is left over from the
    // previous render. A result of 0.9 would mean that the second texture had moved up into the
    // empty first place.
    quad->render(state, program, Matrix4f(), red, {nullptr, second});  // first entry not set
    EXPECT_EQ(uniformValue(*program, "texUmin0"), 0.125f);
}

TEST_F(MeshGlTest, ResetHandlesMakesTheBuffersAgainFromTheArrays) {
    const auto quad = coveringQuad();
    const auto program = shader();
    quad->render(state, program, Matrix4f(), red, {});
    const uint32_t oldVertex = quad->vertexBuffer;
    quad->resetGlHandles();
    EXPECT_EQ(quad->vertexBuffer, 0u);
    EXPECT_EQ(quad->indexBuffer, 0u);
    // Without this clear, the red pixels of the first draw would satisfy the check below even if
    // the second draw did nothing.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    quad->render(state, program, Matrix4f(), red, {});
    EXPECT_NE(quad->vertexBuffer, 0u);
    EXPECT_NE(quad->vertexBuffer, oldVertex);  // the old one still exists: a new name
    EXPECT_NE(quad->indexBuffer, 0u);
    EXPECT_EQ((bufferContent<float>(GL_ARRAY_BUFFER, quad->vertexBuffer, 48, 3)),
              (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(pixel(1, 1), (std::array<unsigned char, 4>{255, 0, 0, 255}));

    // A new context: the cache makes every cached mesh forget its buffers.
    Cache::instance()->releaseGlResources();
    // The quad was never handed to the cache in this test, so the builder must have registered it
    // there.
    EXPECT_EQ(quad->vertexBuffer, 0u);
    EXPECT_EQ(quad->indexBuffer, 0u);
}

TEST_F(MeshGlTest, AShaderWithoutNormalsDrawsWithoutErrors) {
    CapturedLog log;
    const auto quad = coveringQuad();
    const auto program = shader("positions.vert");
    quad->render(state, program, Matrix4f(), red, {});
    // Location -1 means the program has no such attribute. Used as an unsigned attribute index it
    // would raise an OpenGL error, so the normals have to be skipped.
    EXPECT_EQ(program->normalLocation(), -1);
    EXPECT_EQ(pixel(1, 1), (std::array<unsigned char, 4>{255, 0, 0, 255}));
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST_F(MeshGlTest, AShaderThatDoesNotBuildDrawsNothingAndLogsOnce) {
    CapturedLog log;
    const auto quad = coveringQuad();
    const auto program = shader("mesh.vert", "broken.frag");
    quad->render(state, program, Matrix4f(), red, {});
    const size_t linesAfterFirst = log.lines.size();
    EXPECT_GE(linesAfterFirst, 1u);  // the compiler's message (and the failed program's use)
    for (const std::string& line : log.lines)
        EXPECT_EQ(line.find("Mesh::render"), std::string::npos) << line;  // no attribute fed
    // The second render uses the same failed program, so an equal line count shows that the
    // failure is not reported again for each frame.
    quad->render(state, program, Matrix4f(), red, {});
    EXPECT_EQ(log.lines.size(), linesAfterFirst);  // later frames are quiet
    EXPECT_EQ(pixel(1, 1), (std::array<unsigned char, 4>{0, 0, 0, 0}));
}

TEST(Mesh, VertexArraysOfDifferentLengthsAreRefused) {
    EXPECT_THROW(Mesh("k", {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 1}}, {{0, 0}, {1, 0}}, {}), std::invalid_argument);
    EXPECT_THROW(Mesh("k", {{0, 0, 0}}, {{0, 0, 1}}, {}, {}), std::invalid_argument);
    // Three empty arrays do agree in length, so a mesh without vertices is valid. Its buffer name
    // stays 0 because construction uploads nothing.
    const Mesh empty("k", {}, {}, {}, {});
    EXPECT_EQ(empty.vertexBuffer, 0u);
}

}  // namespace
}  // namespace brisel
