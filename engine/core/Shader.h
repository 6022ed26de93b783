#pragma once
// One linked OpenGL program with the attribute and uniform locations the engine feeds. The
// program is built lazily at the first `setupRender` on the GL thread; a mesh drives a draw as
// setupRender, applyUniforms (node overrides), applyUniform per texture-rectangle uniform, the
// attribute pointers at the three attribute locations, the draw, finishRender.
//
// The program is made current only when the state's pass has not made it current already, and a
// uniform is uploaded only when its value differs from the one last uploaded to the program (a
// program keeps its uniform values; only the engine sets them).
//
// A stage that does not compile or a program that does not link logs its info log once and
// marks the shader failed; the build is not retried (until the GL objects are reset for a new
// context), and drawers skip a failed shader instead of logging GL errors every frame.
//
// Thread safety: everything that calls OpenGL (setupRender, applyUniform(s), finishRender,
// prepareShader, setupVariables, the destructor of a built shader) runs on the GL thread with
// its context current. `id` and `name` are fixed at construction and may be read anywhere.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Matrix4f.h"
#include "engine/core/Uniform.h"

namespace brisel {

class RenderingState;

class Shader {
  public:
    virtual ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    // Makes the program current (building it first when needed) and loads the per-draw uniforms.
    virtual void setupRender(const std::shared_ptr<RenderingState>& state, const Matrix4f& world) = 0;
    // applyUniform for each element in order, then reports pending GL errors.
    virtual void applyUniforms(const std::vector<Uniform>& uniforms);
    // Sets one uniform of the current program by name and type; a name the program lacks is
    // skipped without a message, as is a type outside 1..5. Each name's location is asked of the
    // program once per build: nodes apply their uniforms every frame. A value equal to the one
    // last uploaded is not uploaded again.
    virtual void applyUniform(const Uniform& uniform);
    virtual void finishRender() = 0;
    virtual std::string vertexSource() = 0;
    virtual std::string fragmentSource() = 0;
    // Runs once after every link: reads the locations of "vPosition", "vNormal" and "vTexCoord".
    virtual void setupVariables();

    // Compiles and links the two sources, logging non-empty info logs.
    void prepareShader();
    // Forgets the program without deleting it: its context is gone. The next setupRender builds
    // the program again.
    void resetGlHandles();

    std::uint64_t id() const { return id_; }
    const std::string& name() const { return name_; }
    unsigned program() const { return program_; }
    bool failed() const { return failed_; }
    int32_t positionLocation() const { return positionLocation_; }
    int32_t normalLocation() const { return normalLocation_; }
    int32_t texCoordLocation() const { return texCoordLocation_; }

  protected:
    // One uniform's location and the value last uploaded to it.
    struct UniformSlot {
        int32_t location = -1;
        bool uploaded = false;
        int32_t type = 0;
        int32_t intValue = 0;
        float values[16] = {};
    };

    explicit Shader(std::string name);

    // glUseProgram unless the state's pass has this program current already.
    void useProgram(RenderingState& state);
    // A slot for the location of `name` in the linked program, nothing uploaded yet.
    UniformSlot slotOf(const char* name) const;
    // Uploads a value of the uniform type (1 int, 2 float, 3 vec3, 4 vec4, 5 mat4, transposed)
    // unless the slot has no location or holds that value already.
    static void upload(UniformSlot& slot, int32_t type, const float* values, int32_t intValue = 0);

    std::uint64_t id_;
    unsigned program_ = 0;  // 0: not built
    int32_t positionLocation_ = -1;
    int32_t normalLocation_ = -1;
    int32_t texCoordLocation_ = -1;
    std::string name_;
    bool failed_ = false;

  private:
    // The uniforms asked of the current program so far (location -1 for a name it lacks).
    std::unordered_map<std::string, UniformSlot> uniformSlots_;
};

}  // namespace brisel
