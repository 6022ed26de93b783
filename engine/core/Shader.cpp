#include "engine/core/Shader.h"

#include <GL/glew.h>

#include <utility>

#include "engine/core/Cache.h"
#include "engine/core/EngineLog.h"

namespace brisel {
namespace {

// Logs an info log as one engine error line (without the line end the driver may add).
void logInfoLog(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '\0'))
        text.pop_back();
    logEngineLine(" E: " + text);
}

// Compiles one stage; returns false when it did not compile.
bool compileStage(GLuint shader, const std::string& text) {
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length > 0) {
        std::string log(static_cast<size_t>(length) + 1, '\0');
        glGetShaderInfoLog(shader, length + 1, nullptr, log.data());
        logInfoLog(std::move(log));
    }
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    return compiled == GL_TRUE;
}

}  // namespace

Shader::Shader(std::string name) : id_(Cache::takeId()), name_(std::move(name)) {}

Shader::~Shader() {
    if (program_ != 0) glDeleteProgram(program_);
    program_ = 0;
}

void Shader::prepareShader() {
    uniformLocations_.clear();
    GLuint vertex = glCreateShader(GL_VERTEX_SHADER);
    GLuint fragment = glCreateShader(GL_FRAGMENT_SHADER);
    const std::string vertexText = vertexSource();
    const std::string fragmentText = fragmentSource();

    bool ok = compileStage(vertex, vertexText);
    ok = compileStage(fragment, fragmentText) && ok;

    program_ = glCreateProgram();
    glAttachShader(program_, vertex);
    glAttachShader(program_, fragment);
    glLinkProgram(program_);
    GLint length = 0;
    glGetProgramiv(program_, GL_INFO_LOG_LENGTH, &length);
    if (length > 0) {
        std::string log(static_cast<size_t>(length) + 1, '\0');
        glGetProgramInfoLog(program_, length + 1, nullptr, log.data());
        logInfoLog(std::move(log));
    }
    GLint linked = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    failed_ = !ok || linked != GL_TRUE;

    glDetachShader(program_, vertex);
    glDetachShader(program_, fragment);
    glDeleteShader(vertex);
    glDeleteShader(fragment);

    // A program that did not link has no locations to read; asking would only add GL errors.
    if (!failed_) setupVariables();
    drainGlErrors(" E: Shader::prepareShader");
}

void Shader::resetGlHandles() {
    program_ = 0;
    failed_ = false;
    uniformLocations_.clear();
    positionLocation_ = normalLocation_ = texCoordLocation_ = -1;
}

void Shader::setupVariables() {
    positionLocation_ = glGetAttribLocation(program_, "vPosition");
    normalLocation_ = glGetAttribLocation(program_, "vNormal");
    texCoordLocation_ = glGetAttribLocation(program_, "vTexCoord");
}

void Shader::applyUniforms(const std::vector<Uniform>& uniforms) {
    for (const Uniform& uniform : uniforms) applyUniform(uniform);
    drainGlErrors(" E: ShaderProgram::applyUniforms");
}

void Shader::applyUniform(const Uniform& uniform) {
    auto known = uniformLocations_.find(uniform.name);
    if (known == uniformLocations_.end())
        known = uniformLocations_.emplace(uniform.name, glGetUniformLocation(program_, uniform.name.c_str()))
                    .first;
    const GLint location = known->second;
    if (location != -1) {
        switch (uniform.type) {
            case Uniform::kInt:
                glUniform1i(location, uniform.intValue);
                break;
            case Uniform::kFloat:
                glUniform1f(location, uniform.values[0]);
                break;
            case Uniform::kVec3:
                glUniform3fv(location, 1, uniform.values);
                break;
            case Uniform::kVec4:
                glUniform4fv(location, 1, uniform.values);
                break;
            case Uniform::kMat4:
                glUniformMatrix4fv(location, 1, GL_TRUE, uniform.values);
                break;
            default:
                break;
        }
    }
    drainGlErrors(" E: ShaderProgram::applyUniform");
}

}  // namespace brisel
