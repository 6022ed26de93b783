/*
 * Builds a shader from two asset texts, shares it through the Cache and feeds it the matrices and
 * light of each draw. `get` only gathers text, so it needs no GL context; the first setupRender
 * finds `program_` at 0 and calls prepareShader. The slots that setupVariables fills after the
 * link are what setupRender uploads through on each later draw.
 */
#include "engine/core/ShaderFromFile.h"

#include <GL/glew.h>

#include <utility>

#include "engine/assets/AssetManager.h"
#include "engine/core/Cache.h"
#include "engine/core/EngineLog.h"
#include "engine/core/RenderingState.h"
#include "foundation/base/TextConversion.h"

namespace brisel {
namespace {

// The whole asset at `path`, or false (with the engine's log line) when the manager yields none.
bool readShaderFile(const AssetManager& assets, const std::string& path, std::string& text) {
    std::shared_ptr<Asset> asset = assets.open(marqo::wideFromUtf8(path));
    if (!asset) {
        logEngineLine(" E: Unable to read shader file: " + path);
        return false;
    }
    text = asset->readAll();
    return true;
}

}  // namespace

std::shared_ptr<ShaderFromFile> ShaderFromFile::get(const std::shared_ptr<AssetManager>& assets,
                                                    const std::string& vertexPath,
                                                    const std::string& fragmentPath,
                                                    std::uint64_t contextId) {
    // The context id keeps programs of different GL contexts apart, and the assets id does the
    // same for equal paths in different managers. Context 1, assets 2, "a.vs" and "a.fs" give
    // "1|2|files:a.vs|a.fs".
    const std::string key = std::to_string(contextId) + "|" + std::to_string(assets->id()) +
                            "|files:" + vertexPath + "|" + fragmentPath;
    const std::shared_ptr<Cache>& cache = Cache::instance();
    if (auto cached = std::dynamic_pointer_cast<ShaderFromFile>(cache->getShader(key))) return cached;

    auto shader = std::make_shared<ShaderFromFile>(key);
    shader->vertexPath_ = vertexPath;
    shader->fragmentPath_ = fragmentPath;
    if (!readShaderFile(*assets, vertexPath, shader->vertexText_)) return nullptr;
    if (!readShaderFile(*assets, fragmentPath, shader->fragmentText_)) return nullptr;
    // Added only once both texts are in, so a lookup from another thread cannot find a shader with
    // empty sources.
    cache->addShader(key, shader);
    return shader;
}

ShaderFromFile::ShaderFromFile(std::string key) : Shader(std::move(key)) {}

ShaderFromFile::~ShaderFromFile() = default;

void ShaderFromFile::setupRender(const std::shared_ptr<RenderingState>& state, const Matrix4f& world) {
    if (program_ == 0) prepareShader();
    // A program that did not build has logged why once; using it would only add a GL error.
    if (failed_) return;
    // Cleared on a copy, because "mM" below still needs the translation.
    Matrix4f rotations = world;
    rotations.clearTranslation();

    // Must come before the uploads: OpenGL sets uniforms on whichever program is current.
    useProgram(*state);
    // Row-major matrices go up transposed.
    upload(projectionView_, Uniform::kMat4, state->projection.m);
    upload(view_, Uniform::kMat4, state->view.m);
    upload(model_, Uniform::kMat4, world.m);
    upload(rotations_, Uniform::kMat4, rotations.m);
    const float light[4] = {state->light.x, state->light.y, state->light.z, state->light.w};
    upload(light_, Uniform::kVec4, light);
    drainGlErrors(" E: ShaderProgram::setupRender");
}

// Locations hold for one link only, so each slot is replaced here. The new slots also forget the
// last uploaded values, which makes the first draw after a rebuild send them all again.
void ShaderFromFile::setupVariables() {
    projectionView_ = slotOf("mPV");
    view_ = slotOf("mV");
    model_ = slotOf("mM");
    light_ = slotOf("vLight");
    rotations_ = slotOf("mRotations");
    Shader::setupVariables();
}

}  // namespace brisel
