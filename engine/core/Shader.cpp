/*
 * Compiles and links a program from the two source texts, then feeds it uniform values while
 * skipping those it already holds. prepareShader must run with the context current before the
 * program is used, and useProgram must make it current before applyUniforms, since the glUniform
 * calls act on the program in use. Each uniform name gets a slot with its location and last
 * uploaded value; the slots describe one GL program and are emptied whenever that program is
 * replaced or forgotten.
 */
#include "engine/core/Shader.h"

#include <GL/glew.h>

#include <cstring>
#include <utility>

#include "engine/core/Cache.h"
#include "engine/core/EngineLog.h"
#include "engine/core/RenderingState.h"

namespace brisel {
namespace {

// Logs an info log as one engine error line (without the line end the driver may add).
void logInfoLog(std::string text) {
    // The buffers passed in are longer than the log, so trailing zero characters have to go as
    // well as line ends.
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
        // One character more than GL reports, so there is room for the terminator in every case.
        std::string log(static_cast<size_t>(length) + 1, '\0');
        glGetShaderInfoLog(shader, length + 1, nullptr, log.data());
        logInfoLog(std::move(log));
    }
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    return compiled == GL_TRUE;
}

// Floats a value of the uniform type holds; -1 for a type outside 1..5.
int floatCount(int32_t type) {
    switch (type) {
        // An int lives in its own field, so upload compares and copies no floats for it.
        case Uniform::kInt:
            return 0;
        case Uniform::kFloat:
            return 1;
        case Uniform::kVec3:
            return 3;
        case Uniform::kVec4:
            return 4;
        case Uniform::kMat4:
            return 16;
        default:
            return -1;
    }
}

}  // namespace

Shader::Shader(std::string name) : id_(Cache::takeId()), name_(std::move(name)) {}

Shader::~Shader() {
    // Needs the context that made the program to be current; after resetGlHandles the name is 0
    // and no GL call is made.
    if (program_ != 0) glDeleteProgram(program_);
    program_ = 0;
}

void Shader::prepareShader() {
    // Locations and remembered values belong to the previous program and mean nothing in the new
    // one.
    uniformSlots_.clear();
    GLuint vertex = glCreateShader(GL_VERTEX_SHADER);
    GLuint fragment = glCreateShader(GL_FRAGMENT_SHADER);
    const std::string vertexText = vertexSource();
    const std::string fragmentText = fragmentSource();

    bool ok = compileStage(vertex, vertexText);
    // The compile call stands before the && so that it runs even when the vertex stage failed, and
    // both stages' logs are written.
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
    // A failed program keeps its name, so program_ alone does not show whether it can be used.
    failed_ = !ok || linked != GL_TRUE;

    // A shader marked for deletion lives on while attached, so detaching first lets both be freed
    // at once.
    glDetachShader(program_, vertex);
    glDetachShader(program_, fragment);
    glDeleteShader(vertex);
    glDeleteShader(fragment);

    // A program that did not link has no locations to read; asking would only add GL errors.
    if (!failed_) setupVariables();
    drainGlErrors(" E: Shader::prepareShader");
}

// Deletes nothing: the names came from a lost context, and in the new one the same number may
// belong to another object. Clearing failed_ drops the old verdict along with the old program.
void Shader::resetGlHandles() {
    program_ = 0;
    failed_ = false;
    uniformSlots_.clear();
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
    auto known = uniformSlots_.find(uniform.name);
    // The location is asked for once per name, and a name the program lacks is remembered too,
    // with location -1.
    if (known == uniformSlots_.end())
        known = uniformSlots_.emplace(uniform.name, slotOf(uniform.name.c_str())).first;
    upload(known->second, uniform.type, uniform.values, uniform.intValue);
    drainGlErrors(" E: ShaderProgram::applyUniform");
}

void Shader::useProgram(RenderingState& state) {
    // The shortcut holds only inside a pass, where the recorded program is kept up to date;
    // outside, other code may have changed it.
    if (state.pass.active && state.pass.program == program_) return;
    glUseProgram(program_);
    if (state.pass.active) state.pass.program = program_;
}

Shader::UniformSlot Shader::slotOf(const char* name) const {
    UniformSlot slot;
    slot.location = glGetUniformLocation(program_, name);
    return slot;
}

void Shader::upload(UniformSlot& slot, int32_t type, const float* values, int32_t intValue) {
    const int count = floatCount(type);
    // Must precede the size calculation: a count of -1 would become a huge byte count for the
    // comparison and the copy.
    if (slot.location == -1 || count < 0) return;
    const size_t bytes = static_cast<size_t>(count) * sizeof(float);
    // A program keeps its uniform values while others are in use, so an equal value need not be
    // sent again. The floats are compared as bytes: 0.0 after -0.0 counts as a change and is
    // merely uploaded once more.
    if (slot.uploaded && slot.type == type && slot.intValue == intValue &&
        std::memcmp(slot.values, values, bytes) == 0)
        return;
    switch (type) {
        case Uniform::kInt:
            glUniform1i(slot.location, intValue);
            break;
        case Uniform::kFloat:
            glUniform1f(slot.location, values[0]);
            break;
        case Uniform::kVec3:
            glUniform3fv(slot.location, 1, values);
            break;
        case Uniform::kVec4:
            glUniform4fv(slot.location, 1, values);
            break;
        default:
            // The only type left here is the 4x4 matrix. GL_TRUE transposes it, because the values
            // are stored row by row and GL expects columns.
            glUniformMatrix4fv(slot.location, 1, GL_TRUE, values);
            break;
    }
    // Remembered only after the upload, so the slot matches what the program holds; for a vec3 the
    // copy is 3 * 4 = 12 bytes.
    slot.uploaded = true;
    slot.type = type;
    slot.intValue = intValue;
    std::memcpy(slot.values, values, bytes);
}

}  // namespace brisel
