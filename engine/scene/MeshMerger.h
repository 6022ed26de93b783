#pragma once
// Merges many small drawable nodes into a few: every node added is baked into the mesh of its
// group (its vertices moved by the node's matrix into one frame, its texture coordinates moved
// into its sprite's rectangle, its colour's red, green and blue written into the vertices'
// normals), and `build` makes one node per group, drawn with a merged shader that reads those
// per-vertex values (see shaders/merged.vert). Nodes group when they would draw the same way
// apart from position, sprite and colour: same shader, first atlas, transparency, render layer,
// depth (the z of the node's origin in the frame, so the batcher sorts the merged node where it
// sorted its members), alpha and other uniform values. Inside a group the quads keep the order in
// which they were added. In opaque groups whose shader draws one colour per quad (`JoinsRects`),
// a run of axis-aligned rectangles of one colour, depth and height that follow each other along
// x without a gap (a string line measure after measure) becomes the one rectangle it covers,
// drawn in the place of the run's last member.
//
// Thread safety: rendering thread only (it reads nodes and makes scene nodes).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Matrix4f.h"
#include "engine/core/Uniform.h"
#include "engine/resources/Mesh.h"

namespace brisel {

class Atlas;
class Node;
class Shader;
class Texture;

class MeshMerger {
  public:
    // Gives the merged shader for a member's shader; empty when that shader cannot be merged
    // (such nodes are left out of every group and reported by `add`).
    using ShaderFor = std::function<std::shared_ptr<Shader>(const std::shared_ptr<Shader>&)>;

    // True when the member's shader colours every pixel of a quad alike, whatever its texture
    // coordinates: such groups join their runs of rectangles.
    using JoinsRects = std::function<bool(const Shader&)>;

    explicit MeshMerger(ShaderFor mergedShader, JoinsRects joinsRects = nullptr);

    // Bakes the node's own mesh, `toFrame` being the node's matrix into the merge frame. False
    // when the node draws nothing or its shader has no merged form (nothing was taken).
    bool add(const Node& node, const Matrix4f& toFrame);
    // Bakes every visible drawable node of the subtree (`node` included), `toFrame` being `node`'s
    // matrix into the frame. False when a visible node with a mesh was left out (its shader has
    // no merged form): the merged meshes then lack it.
    bool addTree(const Node& node, const Matrix4f& toFrame);
    // One node per group, children of `parent` (none when nothing was added); the groups empty.
    std::vector<std::shared_ptr<Node>> build(const std::shared_ptr<Node>& parent);

    size_t groupCount() const { return groups_.size(); }

  private:
    struct Group {
        std::shared_ptr<Shader> shader;
        std::shared_ptr<Shader> merged;
        std::shared_ptr<Atlas> atlas;
        std::shared_ptr<Texture> texture;
        bool transparent = false;
        int32_t layer = 0;
        float z = 0;
        float alpha = 1;
        // The member's uniforms but colour and texture rectangle.
        std::vector<Uniform> uniforms;
        std::vector<Vector3f> positions;
        std::vector<Vector3f> colours;
        std::vector<TexCoord> texcoords;
        std::vector<uint32_t> indices;
    };

    Group& groupFor(const Node& node, const std::shared_ptr<Shader>& merged, float z, float alpha,
                    std::vector<Uniform>&& uniforms);

    static void joinRectRuns(Group& group);

    ShaderFor mergedShader_;
    JoinsRects joinsRects_;
    std::vector<Group> groups_;
};

}  // namespace brisel
