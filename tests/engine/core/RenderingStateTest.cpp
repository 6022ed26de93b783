/*
 * Checks what a RenderingState sets in GL at the start of the shadow pass and of the main pass.
 * The tests put GL into a state that differs from the expected one, call beginShadowRendering or
 * beginRendering, and read the result back from GL. When both passes run, the shadow pass comes
 * first, because the main pass binds the map it filled.
 */
#include "engine/core/RenderingState.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <array>

#include "tests/engine/core/EngineTestSupport.h"

namespace brisel {
namespace {

using testing::CapturedLog;

// Reads from the framebuffer bound at the time of the call, which after beginShadowRendering is
// the shadow target and not the window. Row 0 is the bottom row.
std::array<unsigned char, 4> pixel(int x, int y) {
    std::array<unsigned char, 4> rgba{};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// Only for parameters with a single value: GL writes as many integers as the parameter has, so
// GL_VIEWPORT with its four would overrun the variable.
GLint integer(GLenum what) {
    GLint value = 0;
    glGetIntegerv(what, &value);
    return value;
}

// Runs without the GL fixture, so creating a state, shadow program included, must not depend on a
// current context.
TEST(RenderingState, StartsWithTheDefaults) {
    auto state = RenderingState::create();
    EXPECT_EQ(state->sortMode, 6);
    EXPECT_EQ(state->projection, Matrix4f());
    EXPECT_EQ(state->view, Matrix4f());
    EXPECT_EQ(state->shadowMatrix, Matrix4f());
    EXPECT_EQ(state->clearColour, (Vector4f{0.1f, 0.1f, 0.2f, 0}));
    EXPECT_TRUE(state->clearColourEnabled);
    EXPECT_TRUE(state->clearDepthEnabled);
    EXPECT_FALSE(state->shadowsEnabled);
    EXPECT_NE(state->shadowProgram, nullptr);
}

using RenderingStateGlTest = testing::EngineGlTest;

TEST_F(RenderingStateGlTest, BeginRenderingClearsTheWindowFramebuffer) {
    CapturedLog log;
    auto state = RenderingState::create();
    state->setViewportSize(kWidth / 2, kHeight);
    state->boundAtlas = testing::standIn<Atlas>();  // bound at the end of the previous pass
    // An unusual clear depth shows that beginRendering really clears the depth buffer; it is put
    // back to 1 right after the call.
    glClearDepth(0.25);
    state->beginRendering();
    glClearDepth(1);

    // The default clear colour in bytes: 0.1 * 255 = 25.5 is stored as 26 and 0.2 * 255 as 51.
    EXPECT_EQ(pixel(1, 1), (std::array<unsigned char, 4>{26, 26, 51, 0}));
    float depth = 0;
    glReadPixels(1, 1, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_NEAR(depth, 0.25f, 1e-6f);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], kWidth / 2);
    EXPECT_EQ(viewport[3], kHeight);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(state->boundAtlas.use_count(), 0);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(RenderingStateGlTest, WithoutColourClearingThePictureStays) {
    auto state = RenderingState::create();
    state->setViewportSize(kWidth, kHeight);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    state->clearColourEnabled = false;  // as the HUD pass over the scene
    state->beginRendering();
    EXPECT_EQ(pixel(5, 5), (std::array<unsigned char, 4>{0, 255, 0, 255}));
}

TEST_F(RenderingStateGlTest, WithoutShadowsTheShadowPassTouchesNothing) {
    auto state = RenderingState::create();
    // Viewport and clear colour get values that nothing else here uses, so a change made by the
    // shadow pass would show.
    glViewport(1, 2, 30, 40);
    glClearColor(0.5f, 0.5f, 0.5f, 0.5f);
    state->beginShadowRendering();
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ((std::array<GLint, 4>{viewport[0], viewport[1], viewport[2], viewport[3]}),
              (std::array<GLint, 4>{1, 2, 30, 40}));
    float clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0], 0.5f);
    EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(state->shadowFramebuffer, 0u);
}

TEST_F(RenderingStateGlTest, ShadowTargetIsCompleteWhenShadowsAreOn) {
    CapturedLog log;
    auto state = RenderingState::create();
    state->setViewportSize(kWidth, kHeight);
    state->shadowsEnabled = true;
    // Switched on so that the pass has to switch it off: the shadow shader spreads depth over the
    // four colour bytes, and blending would mix them with the old ones.
    glEnable(GL_BLEND);
    state->beginShadowRendering();

    ASSERT_NE(state->shadowFramebuffer, 0u);
    EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING), static_cast<GLint>(state->shadowFramebuffer));
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], RenderingState::kShadowMapSize);
    // The map is cleared to white, which unpacks to a depth of about 1, the far end.
    EXPECT_EQ(pixel(0, 0), (std::array<unsigned char, 4>{255, 255, 255, 255}));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    // The target is kept; the main pass puts the map on texture unit 1.
    const GLuint framebuffer = state->shadowFramebuffer;
    state->beginShadowRendering();
    EXPECT_EQ(state->shadowFramebuffer, framebuffer);
    state->beginRendering();
    EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE1);
    // This query answers for the active texture unit, so it proves the binding on unit 1 only
    // together with the check before it.
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(state->shadowTexture));
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

}  // namespace
}  // namespace brisel
