/*
 * Opens and closes drawing passes. Each begin function selects a framebuffer and viewport, then
 * startPass records the bindings the context has at that moment, so draws can compare against them
 * and skip repeated binds. endRendering restores the earlier vertex array and clears the record. A
 * shadow pass creates its target on first use, and a later main pass binds that texture for
 * reading.
 */
#include "engine/core/RenderingState.h"

#include <GL/glew.h>

#include "engine/core/EngineLog.h"
#include "engine/core/HeapTuning.h"
#include "engine/core/ShadowGenerateShaderProgram.h"

namespace brisel {

std::shared_ptr<RenderingState> RenderingState::create() {
    // Runs before the first allocation of the state.
    keepFreedHeapForFrames();
    auto state = std::make_shared<RenderingState>();
    state->shadowProgram = ShadowGenerateShaderProgram::create();
    return state;
}

void RenderingState::beginRendering() {
    // Comes first because glClear acts on the framebuffer bound at that time.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glClearColor(clearColour.r(), clearColour.g(), clearColour.b(), clearColour.a());
    glViewport(0, 0, viewportWidth, viewportHeight);
    GLbitfield mask = 0;
    if (clearColourEnabled) mask |= GL_COLOR_BUFFER_BIT;
    if (clearDepthEnabled) mask |= GL_DEPTH_BUFFER_BIT;
    glClear(mask);
    if (shadowsEnabled) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
    }
    // Culling is switched on here; front faces are culled, on purpose.
    glEnable(GL_CULL_FACE);
    startPass();
    // Forgetting the atlas makes the first draw bind its own instead of relying on a binding from
    // an earlier pass.
    boundAtlas.reset();
    drainGlErrors(" E: RenderingState::beginRendering");
}

void RenderingState::startPass() {
    GLint bound = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
    // Recorded only when no pass is active. If a main pass starts before a shadow pass was ended,
    // the vertex array from before the shadow pass is still the one restored.
    if (!pass.active) pass.outsideVertexArray = static_cast<uint32_t>(bound);
    pass.vertexArray = static_cast<uint32_t>(bound);
    glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
    pass.program = static_cast<uint32_t>(bound);
    pass.active = true;
    // The same for every draw of the pass, so set once here.
    glEnable(GL_DEPTH_TEST);
    glCullFace(GL_FRONT);
}

void RenderingState::beginWarmUp() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, viewportWidth, viewportHeight);
    glEnable(GL_CULL_FACE);
    glEnable(GL_SCISSOR_TEST);
    // A box of zero width and height rejects every fragment, while the draw calls themselves still
    // run.
    glScissor(0, 0, 0, 0);
    startPass();
    // Set after startPass, which leaves this flag alone; endRendering reads it to know that the
    // scissor test is on.
    pass.warmUp = true;
    boundAtlas.reset();
    drainGlErrors(" E: RenderingState::beginWarmUp");
}

void RenderingState::endRendering() {
    // Makes a call without an open pass, or a second call, do nothing.
    if (!pass.active) return;
    if (pass.vertexArray != pass.outsideVertexArray) glBindVertexArray(pass.outsideVertexArray);
    // Left on, the empty box would also clip the next frame's glClear, which obeys the scissor
    // test.
    if (pass.warmUp) glDisable(GL_SCISSOR_TEST);
    pass = PassBindings{};
}

void RenderingState::beginShadowRendering() {
    if (!shadowsEnabled) return;
    if (shadowFramebuffer == 0) createShadowTarget();
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    glViewport(0, 0, kShadowMapSize, kShadowMapSize);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The shadow shader's output must be stored as written, not mixed with the clear colour.
    glDisable(GL_BLEND);
    startPass();
}

void RenderingState::createShadowTarget() {
    glGenFramebuffers(1, &shadowFramebuffer);
    glGenRenderbuffers(1, &shadowDepthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, shadowDepthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, kShadowMapSize, kShadowMapSize);

    glGenTextures(1, &shadowTexture);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    // The texture has only level 0. The default minifying filter expects mipmaps and would leave
    // the texture incomplete when sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    // Null data reserves the storage without filling it; the shadow pass clears it before drawing.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kShadowMapSize, kShadowMapSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, shadowTexture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, shadowDepthBuffer);

    // A failure is only logged. The framebuffer name stays non-zero, so later shadow passes do not
    // try to create the target again.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        logEngineLine(" E: GL_FRAMEBUFFER_COMPLETE failed, CANNOT use FBO");
}

}  // namespace brisel
