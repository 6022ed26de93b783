#pragma once
// The element of every scene: a local transform, an optional mesh with the material, shader,
// textures and uniform values to draw it with, a render layer for sorting, and three flags
// (casts shadow, hidden, transparent). Trees are owned top-down through shared pointers, a child
// knows its parent weakly; roots are also known weakly to the Cache so that a new GL context can
// reach every tree. Each frame a view lets its root collect the drawable nodes into a batcher,
// which sorts them and calls `draw` on each.
//
// World matrices are cached: a node's is valid only while its parent's is, so invalidation stops
// at nodes already invalid.
//
// Thread safety: not synchronised; nodes are built, changed and drawn on the rendering thread
// only (other threads post their changes there).

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Matrix4f.h"
#include "engine/core/Uniform.h"
#include "engine/scene/Property.h"

namespace brisel {

class Atlas;
class Material;
class Mesh;
class RenderingBatcher;
class RenderingState;
class Shader;
class Texture;

class Node : public std::enable_shared_from_this<Node> {
  public:
    // Flag bits.
    static constexpr int32_t kCastsShadow = 1;
    static constexpr int32_t kHidden = 4;
    static constexpr int32_t kTransparent = 8;

    // A new node appended to the parent's children; an empty parent gives a parentless node that
    // is registered nowhere.
    static std::shared_ptr<Node> createChild(const std::shared_ptr<Node>& parent, int32_t flags);
    // A parentless node with flags 0, registered with the Cache.
    static std::shared_ptr<Node> createRoot();

    explicit Node(int32_t flags);
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Erases this node from its live parent's children (order of the others kept); nothing
    // without a live parent. std::bad_weak_ptr when the node is not owned by a shared pointer.
    void removeFromParent();
    std::shared_ptr<Node> getParent() const { return parent.lock(); }
    const std::vector<std::shared_ptr<Node>>& getChildren() const { return children; }

    bool castsShadow() const { return (flags & kCastsShadow) != 0; }
    bool isTransparent() const { return (flags & kTransparent) != 0; }
    void setTransparent(bool transparent);
    bool isVisible() const { return (flags & kHidden) == 0; }
    void setVisible(bool visible);
    // False when this node or an ancestor is hidden.
    bool isVisibleInTree() const;
    int32_t getLayer() const { return layer; }
    void setLayer(int32_t layer, bool recursive);

    // Writes the translation; the rest of the matrix stays.
    void setPosition(float x, float y, float z);
    // The local matrix becomes a pure scale with the previous translation (rotation discarded).
    void setScale(float sx, float sy, float sz);
    const Matrix4f& setLocalMatrix(const Matrix4f& matrix);
    const Matrix4f& getLocalMatrix() const { return localMatrix_; }
    void setX(float value);
    void setY(float value);
    void setZ(float value);
    // Parent's world matrix x local matrix, cached until a transform of this node or an
    // ancestor changes.
    const Matrix4f& getWorldMatrix();

    // Stores the material (recursively into every child when asked) and then applies each of its
    // uniforms to this node, so the node's values start as copies of the material's.
    const std::shared_ptr<Material>& setMaterial(const std::shared_ptr<Material>& material, bool recursive);
    const std::shared_ptr<Material>& getMaterial() const { return material_; }
    const std::shared_ptr<Mesh>& setMesh(const std::shared_ptr<Mesh>& mesh);
    const std::shared_ptr<Mesh>& getMesh() const { return mesh_; }
    const std::shared_ptr<Shader>& setShader(const std::shared_ptr<Shader>& shader);
    // The node's own shader, else its material's, else empty.
    const std::shared_ptr<Shader>& getShader() const;

    // Replaces the uniform of the same name or appends it (children first when recursive).
    void setUniform(const Uniform& uniform, bool recursive);
    const std::vector<Uniform>& getUniforms() const { return uniforms; }

    // Stores a texture in the node's own list (which starts as a copy of the material's).
    void setTexture(int index, const std::shared_ptr<Texture>& texture);
    // The atlas of the effective texture at `index`; null where neither the node nor its
    // material has one there.
    std::shared_ptr<Atlas> getTextureAtlas(int index) const;
    // The atlas id of the effective texture at `index`, 0 when there is none (for sorting).
    std::uint64_t textureAtlasId(int index) const;
    int textureCount() const;
    // The node's own list when non-empty, else the material's, else the (empty) own list.
    const std::vector<std::shared_ptr<Texture>>& effectiveTextures() const;

    // Adds this node when it has a mesh, then its children; a hidden node skips its subtree.
    void collect(RenderingBatcher& batcher);
    // Draws the mesh with the effective shader, world matrix, uniforms and textures. A node
    // without a usable shader (none, or one that failed to build) draws nothing, logged once per
    // material.
    void draw(const std::shared_ptr<RenderingState>& state);
    // For this subtree: forget the GL objects of the own textures' atlases, the own shader and
    // the mesh (their context was replaced); they are made again on next use.
    void releaseGlResources();

    // Accessor members.
    Property<std::shared_ptr<Material>> material;
    Property<Matrix4f> localMatrix;
    Property<std::shared_ptr<Mesh>> mesh;
    Property<std::shared_ptr<Shader>> shader;
    Property<float> x;
    Property<float> y;
    Property<float> z;
    Property<Matrix4f> worldMatrix;
    Property<float> worldX;
    Property<float> worldY;
    Property<float> worldZ;

    std::weak_ptr<Node> parent;
    int32_t flags;
    std::vector<std::shared_ptr<Texture>> textures;
    int32_t layer = INT_MAX;
    std::vector<std::shared_ptr<Node>> children;
    std::vector<Uniform> uniforms;

  private:
    void invalidate();
    void logUnusableShader() const;

    std::shared_ptr<Material> material_;
    std::shared_ptr<Mesh> mesh_;
    std::shared_ptr<Shader> shader_;
    Matrix4f localMatrix_;
    Matrix4f worldCache_;
    bool worldValid_ = false;
};

}  // namespace brisel
