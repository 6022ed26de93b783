/*
 * Turns a mesh's CPU arrays into GL objects on first use and draws them with whichever shader the
 * caller passes. A draw first makes sure both buffers exist, then lets the shader set itself up
 * and take its uniforms, and only then looks up or builds the vertex array, which records the
 * buffer names and so depends on them. Zero buffer names and an empty vertex array list mean that
 * nothing is uploaded, and they lead the next draw to build everything again.
 */
#include "engine/resources/Mesh.h"

#include <GL/glew.h>

#include <stdexcept>
#include <utility>

#include "engine/core/EngineLog.h"
#include "engine/core/RenderingState.h"
#include "engine/core/Shader.h"
#include "engine/resources/Texture.h"

namespace brisel {
namespace {

// With a buffer bound, GL reads the pointer argument of attribute and draw calls as a byte offset
// into that buffer, hence the cast.
const void* byteOffset(size_t offset) {
    return reinterpret_cast<const void*>(offset);
}

}  // namespace

Mesh::Mesh(std::string key_, std::vector<Vector3f> positions_, std::vector<Vector3f> normals_,
           std::vector<TexCoord> texcoords_, std::vector<uint32_t> indices_)
    : key(std::move(key_)),
      positions(std::move(positions_)),
      normals(std::move(normals_)),
      texcoords(std::move(texcoords_)),
      indices(std::move(indices_)) {
    // Checks the members, since the parameters have already been moved from and no longer hold the
    // data.
    if (normals.size() != positions.size() || texcoords.size() != positions.size())
        throw std::invalid_argument("Mesh: vertex arrays of different lengths: " + key);
}

// A mesh that was never uploaded, or whose handles were reset, makes no GL call here.
Mesh::~Mesh() {
    for (const VertexArray& array : vertexArrays) glDeleteVertexArrays(1, &array.name);
    if (vertexBuffer != 0) {
        const GLuint name = vertexBuffer;
        glDeleteBuffers(1, &name);
    }
    if (indexBuffer != 0) {
        const GLuint name = indexBuffer;
        glDeleteBuffers(1, &name);
    }
}

void Mesh::generateGlBuffers() {
    const size_t n = vertexCount();
    if (vertexBuffer == 0) {
        GLuint name = 0;
        glGenBuffers(1, &name);
        vertexBuffer = name;
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        // 32 bytes a vertex are 12 + 12 + 8. With 4 vertices the buffer takes 128 bytes, normals
        // start at 48 and texture coordinates at 96.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n * 32), nullptr, GL_STATIC_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(n * 12), positions.data());
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(n * 12), static_cast<GLsizeiptr>(n * 12),
                        normals.data());
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(n * 24), static_cast<GLsizeiptr>(n * 8),
                        texcoords.data());
    }
    if (indexBuffer == 0) {
        GLuint name = 0;
        glGenBuffers(1, &name);
        indexBuffer = name;
        // Filled through the array-buffer target: the element-array binding belongs to whichever
        // vertex array is bound, and must not be changed under it.
        glBindBuffer(GL_ARRAY_BUFFER, indexBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
    }
    drainGlErrors(" E: Mesh::generateGlBuffers()");
}

uint32_t Mesh::vertexArrayFor(const Shader& shader) {
    // Attribute locations belong to a linked program, so a shader that now has another program
    // gets a new entry; the old one stays until the mesh is destroyed or reset.
    for (const VertexArray& array : vertexArrays)
        if (array.shaderId == shader.id() && array.program == shader.program()) return array.name;

    GLuint name = 0;
    glGenVertexArrays(1, &name);
    glBindVertexArray(name);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    // The element-array binding is stored in the bound vertex array, so this must follow
    // glBindVertexArray. The array-buffer binding is not; each glVertexAttribPointer call captures
    // it instead.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    const size_t n = vertexCount();
    const GLuint position = static_cast<GLuint>(shader.positionLocation());
    const int32_t normal = shader.normalLocation();
    const int32_t texCoord = shader.texCoordLocation();
    glVertexAttribPointer(position, 3, GL_FLOAT, GL_FALSE, 0, byteOffset(0));
    // A location of -1 means the program has no such active attribute, and that block is left
    // unconnected.
    if (normal != -1)
        glVertexAttribPointer(static_cast<GLuint>(normal), 3, GL_FLOAT, GL_FALSE, 0, byteOffset(n * 12));
    if (texCoord != -1)
        glVertexAttribPointer(static_cast<GLuint>(texCoord), 2, GL_FLOAT, GL_FALSE, 0, byteOffset(n * 24));
    drainGlErrors(" E: Mesh::render - glVertexAttribPointer ");

    glEnableVertexAttribArray(position);
    if (normal != -1) glEnableVertexAttribArray(static_cast<GLuint>(normal));
    if (texCoord != -1) glEnableVertexAttribArray(static_cast<GLuint>(texCoord));
    drainGlErrors(" E: Mesh::render - enable ");
    vertexArrays.push_back({shader.id(), shader.program(), name});
    return name;
}

void Mesh::render(const std::shared_ptr<RenderingState>& state, const std::shared_ptr<Shader>& shader,
                  const Matrix4f& world, const std::vector<Uniform>& uniforms,
                  const std::vector<std::shared_ptr<Texture>>& textures) {
    // A program that did not build has no attributes to feed; it has logged why once.
    if (shader->failed()) return;
    if (vertexBuffer == 0 || indexBuffer == 0) generateGlBuffers();

    shader->setupRender(state, world);
    // Asked again because set-up can end in failure; finishRender still runs to pair with
    // setupRender.
    if (shader->failed()) {
        shader->finishRender();
        return;
    }
    shader->applyUniforms(uniforms);
    if (!textures.empty() && textures.front()) {
        const Texture& texture = *textures.front();
        shader->applyUniform(Uniform("texUmin0", texture.umin));
        shader->applyUniform(Uniform("texUrange0", texture.urange));
        shader->applyUniform(Uniform("texVmin0", texture.vmin));
        shader->applyUniform(Uniform("texVrange0", texture.vrange));
    }

    RenderingState::PassBindings& pass = state->pass;
    GLint outside = 0;
    if (!pass.active) {
        // Must be read before vertexArrayFor, which may leave a new vertex array bound and so hide
        // the caller's.
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &outside);
        glEnable(GL_DEPTH_TEST);
        glCullFace(GL_FRONT);
    }
    const uint32_t array = vertexArrayFor(*shader);
    if (!pass.active || pass.vertexArray != array) glBindVertexArray(array);
    if (pass.active) pass.vertexArray = array;

    // The offset is 0 because indices start at the beginning of the index buffer, which the bound
    // vertex array supplies.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, byteOffset(0));
    drainGlErrors(" E: Mesh::render - draw elements");
    if (!pass.active) glBindVertexArray(static_cast<GLuint>(outside));

    shader->finishRender();
}

}  // namespace brisel
