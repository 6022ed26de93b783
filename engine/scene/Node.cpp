/*
 * Keeps the scene tree and turns it into draw calls: `collect` walks down from a root and queues
 * visible nodes that have a mesh, and the batcher later calls `draw` on them. Transforms are
 * stored as local matrices; a change marks the cached world matrices of the subtree as stale, and
 * `getWorldMatrix` recomputes them on demand from the ancestors down. Shader and textures set on a
 * node win over those of its material, while the material's uniforms are copied into the node when
 * the material is set. The accessor members lead to the same setters as the named methods.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <atomic>

#include "engine/core/Cache.h"
#include "engine/core/EngineLog.h"
#include "engine/core/Shader.h"
#include "engine/resources/Atlas.h"
#include "engine/resources/Mesh.h"
#include "engine/resources/Texture.h"
#include "engine/scene/Material.h"
#include "engine/scene/RenderingBatcher.h"

namespace brisel {
namespace {

// `getShader` returns a reference, so the case without a shader needs an empty pointer that
// outlives the call.
const std::shared_ptr<Shader> kNoShader;

// Nodes without a material share one "logged" mark.
std::atomic<bool> reportedUnusableShaderWithoutMaterial{false};

const std::shared_ptr<Atlas> kNoAtlas;

// The atlas of the node's own texture in the slot, or else of its material's.
const std::shared_ptr<Atlas>& atlasAt(const std::vector<std::shared_ptr<Texture>>& textures,
                                      const Material* material, int index) {
    // A negative index becomes a huge slot here, so the tests below check the sign as well. The
    // material is asked only when the slot holds no texture of the node's own; an own texture
    // without an atlas answers with its empty atlas.
    const size_t slot = static_cast<size_t>(index);
    if (index >= 0 && slot < textures.size() && textures[slot]) return textures[slot]->atlas;
    // A slot the material does not fill has no atlas either: the batcher sorts and draws
    // with this every frame, so it must not throw.
    if (!material || index < 0 || slot >= material->textures.size()) return kNoAtlas;
    const std::shared_ptr<Texture>& texture = material->textures[slot];
    return texture ? texture->atlas : kNoAtlas;
}

}  // namespace

std::shared_ptr<Node> Node::createChild(const std::shared_ptr<Node>& parent, int32_t flags) {
    auto node = std::make_shared<Node>(flags);
    if (parent) {
        parent->children.push_back(node);
        // The parent's list owns the child, so the link back is weak: two strong links would form
        // a cycle that is never freed.
        node->parent = parent;
    }
    return node;
}

std::shared_ptr<Node> Node::createRoot() {
    auto node = std::make_shared<Node>(0);
    Cache::instance()->addRoot(node);
    return node;
}

Node::Node(int32_t flags_) : flags(flags_) {
    // Each lambda spells out its reference return type. Without it the lambda would return a copy,
    // and the accessor would hand out a reference to a value that is already gone.
    material.bind([this]() -> const std::shared_ptr<Material>& { return material_; },
                  [this](const std::shared_ptr<Material>& value) -> const std::shared_ptr<Material>& {
                      // Assigning through the accessor changes this node alone; a subtree takes a
                      // material only through `setMaterial` with `recursive` set.
                      return setMaterial(value, false);
                  });
    localMatrix.bind([this]() -> const Matrix4f& { return localMatrix_; },
                     [this](const Matrix4f& value) -> const Matrix4f& { return setLocalMatrix(value); });
    mesh.bind([this]() -> const std::shared_ptr<Mesh>& { return mesh_; },
              [this](const std::shared_ptr<Mesh>& value) -> const std::shared_ptr<Mesh>& {
                  return setMesh(value);
              });
    shader.bind([this]() -> const std::shared_ptr<Shader>& { return getShader(); },
                [this](const std::shared_ptr<Shader>& value) -> const std::shared_ptr<Shader>& {
                    return setShader(value);
                });
    // The matrix is stored row by row with the translation in the last column, so x, y and z are
    // m[3], m[7] and m[11].
    x.bind([this]() -> const float& { return localMatrix_.m[3]; },
           [this](const float& value) -> const float& {
               setX(value);
               return localMatrix_.m[3];
           });
    y.bind([this]() -> const float& { return localMatrix_.m[7]; },
           [this](const float& value) -> const float& {
               setY(value);
               return localMatrix_.m[7];
           });
    z.bind([this]() -> const float& { return localMatrix_.m[11]; },
           [this](const float& value) -> const float& {
               setZ(value);
               return localMatrix_.m[11];
           });
    // The world accessors get no setter, so assigning to one raises std::bad_function_call.
    // Reading one may recompute the cached matrices of this node and its ancestors.
    worldMatrix.bind([this]() -> const Matrix4f& { return getWorldMatrix(); });
    worldX.bind([this]() -> const float& { return getWorldMatrix().m[3]; });
    worldY.bind([this]() -> const float& { return getWorldMatrix().m[7]; });
    worldZ.bind([this]() -> const float& { return getWorldMatrix().m[11]; });
}

void Node::removeFromParent() {
    // This pointer also keeps the node alive to the end of the method, as the erase below may drop
    // the last other owner.
    std::shared_ptr<Node> self = shared_from_this();
    std::shared_ptr<Node> owner = parent.lock();
    if (!owner) return;
    auto it = std::find(owner->children.begin(), owner->children.end(), self);
    if (it != owner->children.end()) owner->children.erase(it);
}

void Node::setTransparent(bool transparent) {
    flags = transparent ? (flags | kTransparent) : (flags & ~kTransparent);
}

void Node::setVisible(bool visible) {
    flags = visible ? (flags & ~kHidden) : (flags | kHidden);
}

// Climbs parent by parent and stops at the first hidden node. A node whose parent is absent or
// already destroyed counts as the top, so its own flag decides.
bool Node::isVisibleInTree() const {
    if (!isVisible()) return false;
    std::shared_ptr<Node> owner = parent.lock();
    return owner ? owner->isVisibleInTree() : true;
}

void Node::setLayer(int32_t value, bool recursive) {
    layer = value;
    if (!recursive) return;
    for (const auto& child : children) child->setLayer(value, true);
}

void Node::setPosition(float px, float py, float pz) {
    // Views place their nodes every frame; a node left where it was keeps its subtree's world
    // matrices (invalidating walks the whole subtree).
    const Matrix4f& m = localMatrix_;
    if (m.m[3] == px && m.m[7] == py && m.m[11] == pz) return;
    localMatrix_.setTranslation(px, py, pz);
    invalidate();
}

void Node::setScale(float sx, float sy, float sz) {
    // Read before the whole matrix is replaced below, or the node's position would be lost.
    const Vector3f translation = localMatrix_.getTranslation();
    Matrix4f scale;
    scale.m[0] = sx;
    scale.m[5] = sy;
    scale.m[10] = sz;
    scale.setTranslationVec(translation);
    scale.affine = true;
    localMatrix_ = scale;
    invalidate();
}

const Matrix4f& Node::setLocalMatrix(const Matrix4f& matrix) {
    localMatrix_ = matrix;
    invalidate();
    return localMatrix_;
}

void Node::setX(float value) {
    localMatrix_.m[3] = value;
    invalidate();
}

void Node::setY(float value) {
    localMatrix_.m[7] = value;
    invalidate();
}

void Node::setZ(float value) {
    localMatrix_.m[11] = value;
    invalidate();
}

void Node::invalidate() {
    // A node becomes valid only in `getWorldMatrix`, which validates its ancestors first, so
    // nothing below a stale node needs a visit. Ten calls of `setX` in a row therefore walk the
    // subtree at most once.
    if (!worldValid_) return;  // descendants are invalid already
    worldValid_ = false;
    for (const auto& child : children) child->invalidate();
}

const Matrix4f& Node::getWorldMatrix() {
    if (worldValid_) return worldCache_;
    // The recursion climbs until it meets a valid ancestor or a node without a parent, then
    // multiplies on the way back. With pure translations, a parent at x = 10 and a child at x = 5
    // give a world m[3] of 15.
    if (std::shared_ptr<Node> owner = parent.lock())
        worldCache_ = owner->getWorldMatrix() * localMatrix_;
    else
        worldCache_ = localMatrix_;
    worldValid_ = true;
    return worldCache_;
}

const std::shared_ptr<Material>& Node::setMaterial(const std::shared_ptr<Material>& value, bool recursive) {
    material_ = value;
    if (recursive)
        for (const auto& child : children) child->setMaterial(value, true);
    // Passes false because each child already applied these uniforms in its own recursive call
    // above. An empty material leaves the node's uniforms as they are, and values whose names the
    // new material lacks stay too.
    if (material_)
        for (const Uniform& uniform : material_->uniforms) setUniform(uniform, false);
    return material_;
}

const std::shared_ptr<Mesh>& Node::setMesh(const std::shared_ptr<Mesh>& value) {
    mesh_ = value;
    return mesh_;
}

const std::shared_ptr<Shader>& Node::setShader(const std::shared_ptr<Shader>& value) {
    shader_ = value;
    return shader_;
}

const std::shared_ptr<Shader>& Node::getShader() const {
    if (shader_) return shader_;
    if (material_) return material_->shader.get();
    return kNoShader;
}

void Node::setUniform(const Uniform& uniform, bool recursive) {
    // The children come first because the loop below returns as soon as it finds the name; after
    // it, the recursion would be skipped wherever this node already has the uniform.
    if (recursive)
        for (const auto& child : children) child->setUniform(uniform, true);
    for (Uniform& existing : uniforms) {
        if (existing.name == uniform.name) {
            existing = uniform;
            return;
        }
    }
    uniforms.push_back(uniform);
}

void Node::setTexture(int index, const std::shared_ptr<Texture>& texture) {
    if (index < 0) return;
    // The copy is taken only while the node's own list is empty, so a material set later does not
    // change textures already held here.
    if (textures.empty() && material_) textures = material_->textures;
    const size_t slot = static_cast<size_t>(index);
    // A slot past the end is reached by growing with empty entries.
    textures.resize(slot <= textures.size() ? slot + 1 : std::max(textures.size(), slot + 1));
    textures[slot] = texture;
}

std::shared_ptr<Atlas> Node::getTextureAtlas(int index) const {
    return atlasAt(textures, material_.get(), index);
}

std::uint64_t Node::textureAtlasId(int index) const {
    // Read through a reference: the opaque sort asks this for every slot of every comparison.
    const std::shared_ptr<Atlas>& atlas = atlasAt(textures, material_.get(), index);
    return atlas ? atlas->id : 0;
}

// Makes the same choice of list as `effectiveTextures`, so the count is the size of the list that
// `draw` passes on.
int Node::textureCount() const {
    if (!textures.empty()) return static_cast<int>(textures.size());
    if (material_) return static_cast<int>(material_->textures.size());
    return 0;
}

const std::vector<std::shared_ptr<Texture>>& Node::effectiveTextures() const {
    if (textures.empty() && material_) return material_->textures;
    return textures;
}

void Node::collect(RenderingBatcher& batcher) {
    // Only the node's own flag is tested: in a walk from the root, a hidden ancestor has already
    // ended the descent. Parents are queued before children, but the batcher's sorts decide the
    // drawing order.
    if (!isVisible()) return;
    // Most nodes of a big scene only group others: the shared pointer is made only for a drawable.
    if (mesh_) batcher.add(shared_from_this());
    for (const auto& child : children) child->collect(batcher);
}

void Node::draw(const std::shared_ptr<RenderingState>& state) {
    if (!mesh_) return;
    const std::shared_ptr<Shader>& effective = getShader();
    // Failure is tested on both sides of the render call: here to skip a shader already known to
    // be unusable, and afterwards to report one whose first build happened inside that call.
    if (!effective || effective->failed()) {
        logUnusableShader();
        return;
    }
    mesh_->render(state, effective, getWorldMatrix(), uniforms, effectiveTextures());
    if (effective->failed()) logUnusableShader();  // its first build failed just now
}

void Node::logUnusableShader() const {
    std::atomic<bool>& reported =
        material_ ? material_->reportedUnusableShader : reportedUnusableShaderWithoutMaterial;
    // `exchange` sets the mark and returns its former value in one step, so only the first caller
    // goes on to log. A hundred nodes sharing one material with a failed shader give one line, not
    // a hundred every frame.
    if (reported.exchange(true)) return;
    const std::string subject =
        material_ ? "material " + material_->name : std::string("a node without material");
    logEngineLine(" E: Node::draw - no usable shader, skipping the nodes of " + subject);
}

// Visits hidden nodes too, since they may be shown again under the new context. Nodes can share an
// atlas, shader or mesh, so the same object may be released several times in one walk.
void Node::releaseGlResources() {
    for (const auto& texture : textures)
        if (texture && texture->atlas) texture->atlas->releaseTexBuffer();
    if (shader_) shader_->resetGlHandles();
    if (mesh_) mesh_->resetGlHandles();
    for (const auto& child : children) child->releaseGlResources();
}

}  // namespace brisel
