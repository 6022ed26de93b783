#pragma once
// A shader whose GLSL ES 3.0 vertex and fragment texts come from two asset files named by a
// material. Shared through the Cache under "<context id>|<assets id>|files:<vertex>|<fragment>".
// The engine feeds its files the attributes "vPosition", "vNormal" and "vTexCoord", the matrices
// "mPV" (projection x view), "mV", "mM" and "mRotations" (the world matrix without translation),
// the light "vLight", and samples on texture unit 0.
//
// Thread safety: `get` makes no GL call and may run on any thread (it reaches the Cache under the
// cache's lock); everything else as for Shader: GL thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Shader.h"

namespace brisel {

class AssetManager;

class ShaderFromFile : public Shader {
  public:
    // The cached shader of the two files, or a new one read from the assets and cached. Empty
    // (with a log line) when the asset manager yields no asset for a file; a missing file throws
    // FileNotFound out of here and nothing is cached. Nothing is compiled yet.
    static std::shared_ptr<ShaderFromFile> get(const std::shared_ptr<AssetManager>& assets,
                                               const std::string& vertexPath, const std::string& fragmentPath,
                                               std::uint64_t contextId);

    explicit ShaderFromFile(std::string key);
    ~ShaderFromFile() override;

    void setupRender(const std::shared_ptr<RenderingState>& state, const Matrix4f& world) override;
    void finishRender() override {}
    std::string vertexSource() override { return vertexText_; }
    std::string fragmentSource() override { return fragmentText_; }
    void setupVariables() override;

    // The two asset paths the texts were read from.
    const std::string& vertexPath() const { return vertexPath_; }
    const std::string& fragmentPath() const { return fragmentPath_; }

  private:
    std::string vertexPath_;
    std::string fragmentPath_;
    std::string vertexText_;
    std::string fragmentText_;
    UniformSlot projectionView_;  // "mPV"
    UniformSlot view_;            // "mV"
    UniformSlot model_;           // "mM"
    UniformSlot rotations_;       // "mRotations"
    UniformSlot light_;           // "vLight"
};

}  // namespace brisel
