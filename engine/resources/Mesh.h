#pragma once
// An indexed triangle mesh held in CPU arrays and uploaded lazily into one vertex buffer and one
// index buffer. Meshes are made by the mesh builder and the mesh-file readers, registered in the
// Cache under their key and shared by every node that shows the same shape.
//
// The vertex buffer holds three blocks, not interleaved: all positions (n x 12 bytes from offset
// 0), all normals (n x 12 bytes from n x 12), all texture coordinates (n x 8 bytes from n x 24).
// The CPU arrays never change and stay for the mesh's whole life, so that the buffers can be made
// again after the GL context was replaced.
//
// For each shader program it is drawn with, the mesh keeps a vertex array object that holds the
// buffers, the attribute pointers at that program's locations and their enabled state, so that a
// draw binds one object instead of setting every attribute again.
//
// Thread safety: a mesh may be made on any thread; `generateGlBuffers`, `render` and the
// destructor of a built mesh call OpenGL and run on the GL thread only (the Cache hands drops
// made elsewhere to that thread).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Matrix4f.h"
#include "engine/core/Uniform.h"
#include "engine/core/Vector3f.h"

namespace brisel {

class RenderingState;
class Shader;
class Texture;

// One vertex's texture coordinate.
struct TexCoord {
    float u = 0;
    float v = 0;
    bool operator==(const TexCoord&) const = default;
};

static_assert(sizeof(Vector3f) == 3 * sizeof(float), "positions and normals upload as packed floats");
static_assert(sizeof(TexCoord) == 2 * sizeof(float), "texture coordinates upload as packed floats");

class Mesh {
  public:
    // Takes the arrays over. The normals and texture coordinates must have one entry per position
    // (std::invalid_argument otherwise: the upload would read past them).
    Mesh(std::string key, std::vector<Vector3f> positions, std::vector<Vector3f> normals,
         std::vector<TexCoord> texcoords, std::vector<uint32_t> indices);
    virtual ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // Creates and fills whichever of the two buffers is missing.
    void generateGlBuffers();

    // Draws the mesh: buffers (made when missing), shader set-up, the node's uniforms, the first
    // texture's rectangle, the vertex array of the shader's program (made on first use), the
    // triangles, and the shader's finish. Inside a pass of the state, what the pass has bound
    // already is not bound again and the depth and cull state is the pass's; outside a pass the
    // draw sets them itself and binds the vertex array it found again afterwards. A shader whose
    // program failed to build draws nothing.
    void render(const std::shared_ptr<RenderingState>& state, const std::shared_ptr<Shader>& shader,
                const Matrix4f& world, const std::vector<Uniform>& uniforms,
                const std::vector<std::shared_ptr<Texture>>& textures);

    // Forgets both buffers and the vertex arrays without deleting them: their context is gone.
    // The next render makes them again from the arrays.
    void resetGlHandles() {
        vertexBuffer = 0;
        indexBuffer = 0;
        vertexArrays.clear();
    }

    size_t vertexCount() const { return positions.size(); }

    const std::string key;
    const std::vector<Vector3f> positions;
    const std::vector<Vector3f> normals;
    const std::vector<TexCoord> texcoords;
    // Three per triangle, indexing the vertices.
    const std::vector<uint32_t> indices;
    // GL buffer names; 0 = not created.
    uint32_t vertexBuffer = 0;
    uint32_t indexBuffer = 0;

  private:
    struct VertexArray {
        std::uint64_t shaderId = 0;
        uint32_t program = 0;
        uint32_t name = 0;
    };

    // The vertex array for the shader's current program, made (and left bound) when missing.
    uint32_t vertexArrayFor(const Shader& shader);

    std::vector<VertexArray> vertexArrays;
};

}  // namespace brisel
