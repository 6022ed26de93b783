/*
 * Checks that a headless GL context takes the requested size, refuses an empty one, draws with ES
 * 3.0 shaders and can change threads. The fixture tests use the 64 by 64 context that SetUp makes,
 * while the others create their own. Results come back through pixelAt or GL queries, so a context
 * must be current on the calling thread before any GL call here.
 */
#include "tests/platform/gl/GlTestContext.h"

#include <GL/glew.h>

#include <array>
#include <string>
#include <thread>

namespace marqo {
namespace {

using HeadlessGlContextTest = testing::GlContextTest;

// A failed compile records a test failure but still returns the shader name, so the caller goes on
// to its link check. The caller deletes the shader.
GLuint compile(GLenum stage, const char* text) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    EXPECT_EQ(ok, GL_TRUE);
    return shader;
}

// Coordinates count from the lower left corner. The array starts zeroed, so a read that ends in a
// GL error gives {0, 0, 0, 0}.
std::array<unsigned char, 4> pixelAt(int x, int y) {
    std::array<unsigned char, 4> rgba{};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

TEST_F(HeadlessGlContextTest, DefaultFramebufferHasThePbufferSize) {
    // GL sets the viewport to the surface size when a context is first made current, so this query
    // shows the pbuffer's size without a glViewport call.
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], kWidth);
    EXPECT_EQ(viewport[3], kHeight);
    GLint depthBits = 0;
    // GL_DEPTH names the depth buffer of the default framebuffer; GL_DEPTH_ATTACHMENT is for
    // framebuffer objects and would raise a GL error here.
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                                          &depthBits);
    EXPECT_GE(depthBits, 16);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(HeadlessGlContext, SizeIsAParameter) {
    std::string whyNot;
    // Width and height differ, so swapping them would show.
    auto context = HeadlessGlContext::create(200, 30, whyNot);
    if (!context) {
        if (HeadlessGlContext::requiredByEnvironment()) FAIL() << whyNot;
        GTEST_SKIP() << whyNot;
    }
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 200);
    EXPECT_EQ(viewport[3], 30);
}

TEST(HeadlessGlContext, RefusesAnEmptyPbuffer) {
    std::string whyNot;
    EXPECT_EQ(HeadlessGlContext::create(0, 10, whyNot), nullptr);
    EXPECT_FALSE(whyNot.empty());
}

// The engine binds no vertex array object and writes GLSL ES 3.0: a triangle fed that way must
// reach the pbuffer.
TEST_F(HeadlessGlContextTest, DrawsEs3ShadersWithoutAVertexArrayObject) {
    GLuint vertex = compile(GL_VERTEX_SHADER,
                            "#version 300 es\n"
                            "in vec4 vPosition;\n"
                            "void main() { gl_Position = vPosition; }\n");
    GLuint fragment = compile(GL_FRAGMENT_SHADER,
                              "#version 300 es\n"
                              "precision highp float;\n"
                              "out vec4 fColor;\n"
                              "void main() { fColor = vec4(1.0, 0.5, 0.0, 1.0); }\n");
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    ASSERT_EQ(linked, GL_TRUE);

    // One triangle that covers the whole viewport.
    const float corners[] = {-1, -1, 0, 1, 3, -1, 0, 1, -1, 3, 0, 1};
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    GLint position = glGetAttribLocation(program, "vPosition");
    ASSERT_GE(position, 0);
    glEnableVertexAttribArray(position);
    // Stride 0 means tightly packed, 16 bytes a corner, and the null pointer is offset 0 in the
    // bound buffer. The corners are (-1, -1), (3, -1) and (-1, 3); the long edge x + y = 2 just
    // touches the viewport's corner (1, 1).
    glVertexAttribPointer(position, 4, GL_FLOAT, GL_FALSE, 0, nullptr);

    // Clearing to blue tells a triangle that was never drawn, {0, 0, 255, 255}, from the shader's
    // orange.
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glFinish();

    // The green value 0.5 scales to 127.5, which is expected to round up to 128.
    EXPECT_EQ(pixelAt(kWidth / 2, kHeight / 2), (std::array<unsigned char, 4>{255, 128, 0, 255}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    glDeleteBuffers(1, &buffer);
    glDeleteProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
}

TEST_F(HeadlessGlContextTest, ContextMovesToAnotherThreadAndBack) {
    // A context can be current on only one thread at a time, so this thread lets go before the
    // other one takes it.
    context->releaseCurrent();
    bool currentThere = false;
    std::thread other([&] {
        currentThere = context->makeCurrent();
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        context->releaseCurrent();
    });
    other.join();
    ASSERT_TRUE(currentThere);
    ASSERT_TRUE(context->makeCurrent());
    EXPECT_EQ(pixelAt(0, 0), (std::array<unsigned char, 4>{0, 255, 0, 255}));
}

}  // namespace
}  // namespace marqo
