#pragma once
// The built-in program of the shadow pass: draws meshes from the light's point of view and writes
// their depth, packed into the four channels of the shadow map (w most significant; decode with
// dot(colour, (1/256^3, 1/256^2, 1/256, 1))). It feeds positions only ("aShadowPosition"); the
// normal and texture-coordinate locations stay -1. Every RenderingState owns one; it is not
// cached.
//
// Thread safety: as for Shader (GL thread only, except construction).

#include <memory>
#include <string>

#include "engine/core/Shader.h"

namespace brisel {

class ShadowGenerateShaderProgram : public Shader {
  public:
    static std::shared_ptr<ShadowGenerateShaderProgram> create();

    ShadowGenerateShaderProgram();

    // "mPV" from the state's shadow matrix (the light's projection x view) and "mM" from `world`.
    void setupRender(const std::shared_ptr<RenderingState>& state, const Matrix4f& world) override;
    void finishRender() override;
    std::string vertexSource() override;
    std::string fragmentSource() override;
    void setupVariables() override;

  private:
    UniformSlot projectionView_;  // "mPV"
    UniformSlot model_;           // "mM"
};

}  // namespace brisel
