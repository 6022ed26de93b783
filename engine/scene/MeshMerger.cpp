#include "engine/scene/MeshMerger.h"

#include <utility>

#include "engine/core/Cache.h"
#include "engine/resources/Atlas.h"
#include "engine/resources/Texture.h"
#include "engine/scene/Node.h"

namespace brisel {

namespace {

bool isRectangle(const std::string& name) {
    return name == "texUmin0" || name == "texUrange0" || name == "texVmin0" || name == "texVrange0";
}

}  // namespace

MeshMerger::MeshMerger(ShaderFor mergedShader) : mergedShader_(std::move(mergedShader)) {}

MeshMerger::Group& MeshMerger::groupFor(const Node& node, const std::shared_ptr<Shader>& merged, float z,
                                        float alpha, std::vector<Uniform>&& uniforms) {
    const std::shared_ptr<Shader>& shader = node.getShader();
    const auto atlas = node.getTextureAtlas(0);
    for (Group& g : groups_) {
        if (g.shader == shader && g.atlas == atlas && g.transparent == node.isTransparent() &&
            g.layer == node.getLayer() && g.z == z && g.alpha == alpha && g.uniforms == uniforms)
            return g;
    }
    Group& g = groups_.emplace_back();
    g.shader = shader;
    g.merged = merged;
    g.atlas = atlas;
    const auto& textures = node.effectiveTextures();
    if (!textures.empty()) g.texture = textures.front();
    g.transparent = node.isTransparent();
    g.layer = node.getLayer();
    g.z = z;
    g.alpha = alpha;
    g.uniforms = std::move(uniforms);
    return g;
}

bool MeshMerger::add(const Node& node, const Matrix4f& toFrame) {
    const std::shared_ptr<Mesh>& mesh = node.getMesh();
    const std::shared_ptr<Shader>& shader = node.getShader();
    if (!mesh || !shader || mesh->indices.empty()) return false;
    const auto merged = mergedShader_(shader);
    if (!merged) return false;

    Vector3f rgb{1, 1, 1};
    float alpha = 1;
    std::vector<Uniform> uniforms;
    for (const Uniform& u : node.getUniforms()) {
        if (u.name == "color") {
            rgb = {u.values[0], u.values[1], u.values[2]};
            alpha = u.type == Uniform::kVec4 ? u.values[3] : 1.0f;
        } else if (!isRectangle(u.name)) {
            uniforms.push_back(u);
        }
    }
    const float* m = toFrame.m;
    const float z = m[11];
    Group& g = groupFor(node, merged, z, alpha, std::move(uniforms));

    float umin = 0, urange = 1, vmin = 0, vrange = 1;
    const auto& textures = node.effectiveTextures();
    if (!textures.empty() && textures.front()) {
        const Texture& t = *textures.front();
        umin = t.umin;
        urange = t.urange;
        vmin = t.vmin;
        vrange = t.vrange;
    }
    const auto base = static_cast<uint32_t>(g.positions.size());
    for (size_t i = 0; i < mesh->positions.size(); ++i) {
        const Vector3f& p = mesh->positions[i];
        g.positions.push_back({m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3],
                               m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                               m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11] - z});
        g.colours.push_back(rgb);
        const TexCoord& t = mesh->texcoords[i];
        g.texcoords.push_back({umin + t.u * urange, vmin + t.v * vrange});
    }
    for (uint32_t index : mesh->indices) g.indices.push_back(base + index);
    return true;
}

void MeshMerger::addTree(const Node& node, const Matrix4f& toFrame) {
    if (!node.isVisible()) return;
    add(node, toFrame);
    for (const auto& child : node.getChildren()) addTree(*child, toFrame * child->getLocalMatrix());
}

std::vector<std::shared_ptr<Node>> MeshMerger::build(const std::shared_ptr<Node>& parent) {
    std::vector<std::shared_ptr<Node>> nodes;
    nodes.reserve(groups_.size());
    for (Group& g : groups_) {
        auto node = Node::createChild(parent, g.transparent ? Node::kTransparent : 0);
        // Not in the Cache: the mesh is this node's alone and goes with it.
        node->setMesh(std::make_shared<Mesh>("merged:" + std::to_string(Cache::takeId()),
                                             std::move(g.positions), std::move(g.colours),
                                             std::move(g.texcoords), std::move(g.indices)));
        node->setShader(g.merged);
        for (const Uniform& u : g.uniforms) node->setUniform(u, false);
        node->setUniform(Uniform("color", Vector4f(0, 0, 0, g.alpha)), false);
        if (g.texture) node->setTexture(0, g.texture);
        if (g.layer != node->getLayer()) node->setLayer(g.layer, false);
        node->setPosition(0, 0, g.z);
        nodes.push_back(std::move(node));
    }
    groups_.clear();
    return nodes;
}

}  // namespace brisel
