/*
 * Renders depth as the light sees it into colour channels. setupRender builds the program on first
 * use, makes it current and uploads the state's shadow matrix with the mesh's world matrix. The
 * vertex stage hands its clip-space position on, and the fragment stage turns that into a packed
 * depth.
 */
#include "engine/core/ShadowGenerateShaderProgram.h"

#include <GL/glew.h>

#include "engine/core/EngineLog.h"
#include "engine/core/RenderingState.h"

namespace brisel {

std::shared_ptr<ShadowGenerateShaderProgram> ShadowGenerateShaderProgram::create() {
    return std::make_shared<ShadowGenerateShaderProgram>();
}

ShadowGenerateShaderProgram::ShadowGenerateShaderProgram() : Shader("default:shadowGen") {}

void ShadowGenerateShaderProgram::setupRender(const std::shared_ptr<RenderingState>& state,
                                              const Matrix4f& world) {
    if (program_ == 0) prepareShader();
    useProgram(*state);
    upload(projectionView_, Uniform::kMat4, state->shadowMatrix.m);
    upload(model_, Uniform::kMat4, world.m);
    drainGlErrors(" E: ShadowGenerateShaderProgram::setupRender");
}

// Only reports errors. The program stays current, so the next mesh of the pass can skip
// glUseProgram.
void ShadowGenerateShaderProgram::finishRender() {
    drainGlErrors(" E: ShadowGenerateShaderProgram::finishRender");
}

// The base version is not called: it asks for an attribute "vPosition", which in this program is
// the output of the vertex stage.
void ShadowGenerateShaderProgram::setupVariables() {
    projectionView_ = slotOf("mPV");
    model_ = slotOf("mM");
    positionLocation_ = glGetAttribLocation(program_, "aShadowPosition");
    drainGlErrors(" E: ShadowGenerateShaderProgram::setupVariables");
}

std::string ShadowGenerateShaderProgram::vertexSource() {
    return "#version 300 es\n"
           "precision highp float;\n"
           "uniform mat4 mM;\n"
           "uniform mat4 mPV;\n"
           "in vec4 aShadowPosition;\n"
           "out vec4 vPosition;\n"
           "void main() {\n"
           "    vPosition = mPV * mM * aShadowPosition;\n"
           "    gl_Position = vPosition;\n"
           "}\n";
}

// For d = 0.501953125 (1/2 + 1/512) the fractions are (0, 0, 0.5, 0.501953125). Taking 0.5 / 256
// off the last leaves (0, 0, 0.5, 0.5), which decodes to 0.5 / 256 + 0.5, the same d. The
// right-hand side of the subtraction is evaluated before `c` changes, so each channel loses its
// neighbour's full fraction.
std::string ShadowGenerateShaderProgram::fragmentSource() {
    // Depth in 0..1, spread over four 8-bit channels; each channel loses the part that the next
    // more significant one already holds.
    return "#version 300 es\n"
           "precision highp float;\n"
           "in vec4 vPosition;\n"
           "out vec4 fColor;\n"
           "void main() {\n"
           "    float d = (vPosition.z / vPosition.w + 1.0) / 2.0;\n"
           "    vec4 c = fract(d * vec4(256.0 * 256.0 * 256.0, 256.0 * 256.0, 256.0, 1.0));\n"
           "    c -= vec4(0.0, c.x / 256.0, c.y / 256.0, c.z / 256.0);\n"
           "    fColor = c;\n"
           "}\n";
}

}  // namespace brisel
