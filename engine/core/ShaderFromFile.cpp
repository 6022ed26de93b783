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
    const std::string key = std::to_string(contextId) + "|" + std::to_string(assets->id()) +
                            "|files:" + vertexPath + "|" + fragmentPath;
    const std::shared_ptr<Cache>& cache = Cache::instance();
    if (auto cached = std::dynamic_pointer_cast<ShaderFromFile>(cache->getShader(key))) return cached;

    auto shader = std::make_shared<ShaderFromFile>(key);
    if (!readShaderFile(*assets, vertexPath, shader->vertexText_)) return nullptr;
    if (!readShaderFile(*assets, fragmentPath, shader->fragmentText_)) return nullptr;
    cache->addShader(key, shader);
    return shader;
}

ShaderFromFile::ShaderFromFile(std::string key) : Shader(std::move(key)) {}

ShaderFromFile::~ShaderFromFile() = default;

void ShaderFromFile::setupRender(const std::shared_ptr<RenderingState>& state, const Matrix4f& world) {
    if (program_ == 0) prepareShader();
    // A program that did not build has logged why once; using it would only add a GL error.
    if (failed_) return;
    Matrix4f rotations = world;
    rotations.clearTranslation();

    glUseProgram(program_);
    // Row-major matrices go up transposed.
    glUniformMatrix4fv(projectionViewLocation_, 1, GL_TRUE, state->projection.m);
    glUniformMatrix4fv(viewLocation_, 1, GL_TRUE, state->view.m);
    glUniformMatrix4fv(modelLocation_, 1, GL_TRUE, world.m);
    glUniformMatrix4fv(rotationsLocation_, 1, GL_TRUE, rotations.m);
    if (lightLocation_ != -1) {
        const float light[4] = {state->light.x, state->light.y, state->light.z, state->light.w};
        glUniform4fv(lightLocation_, 1, light);
    }
    drainGlErrors(" E: ShaderProgram::setupRender");
}

void ShaderFromFile::setupVariables() {
    projectionViewLocation_ = glGetUniformLocation(program_, "mPV");
    viewLocation_ = glGetUniformLocation(program_, "mV");
    modelLocation_ = glGetUniformLocation(program_, "mM");
    lightLocation_ = glGetUniformLocation(program_, "vLight");
    rotationsLocation_ = glGetUniformLocation(program_, "mRotations");
    Shader::setupVariables();
}

}  // namespace brisel
