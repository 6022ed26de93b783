#include "engine/scene/MeshMerger.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

// Positions closer than this (in pixels of the frame) count as one: the members' matrices put
// the end of one measure's line and the start of the next a rounding apart.
constexpr float kJoinSlack = 1e-3f;
// Depths closer than this may fall on one depth-buffer value, where the order of drawing decides.
constexpr float kDepthSlack = 1e-3f;
// Kinds of rectangle followed at once (every block is checked against each): a few per string
// and line in a strip; past this, further kinds are drawn as they are.
constexpr size_t kMaxOpenRuns = 64;

// An axis-aligned rectangle of one colour and depth that two triangles (six indices) tile, its
// four corners used by no other triangle.
struct RectQuad {
    float left = 0, right = 0, top = 0, bottom = 0, z = 0;
    Vector3f colour;
};

bool readRectQuad(const std::vector<Vector3f>& positions, const std::vector<Vector3f>& colours,
                  const std::vector<uint8_t>& uses, const uint32_t* at, RectQuad& quad) {
    uint32_t corners[4];
    int count = 0;
    for (int i = 0; i < 6; ++i) {
        if (std::find(corners, corners + count, at[i]) != corners + count) continue;
        if (count == 4) return false;
        corners[count++] = at[i];
    }
    if (count != 4) return false;
    for (const uint32_t c : corners)
        if (uses[c] != std::count(at, at + 6, c)) return false;
    const Vector3f& first = positions[corners[0]];
    quad = {first.x, first.x, first.y, first.y, first.z, colours[corners[0]]};
    for (const uint32_t c : corners) {
        const Vector3f& p = positions[c];
        if (p.z != quad.z || !(colours[c] == quad.colour)) return false;
        quad.left = std::min(quad.left, p.x);
        quad.right = std::max(quad.right, p.x);
        quad.top = std::min(quad.top, p.y);
        quad.bottom = std::max(quad.bottom, p.y);
    }
    if (!(quad.left < quad.right) || !(quad.top < quad.bottom)) return false;
    int cornerMask = 0;
    for (const uint32_t c : corners) {
        const Vector3f& p = positions[c];
        if ((p.x != quad.left && p.x != quad.right) || (p.y != quad.top && p.y != quad.bottom)) return false;
        cornerMask |= 1 << ((p.x == quad.right ? 1 : 0) + (p.y == quad.bottom ? 2 : 0));
    }
    if (cornerMask != 0xF) return false;
    // The triangles share a diagonal, so they tile the rectangle rather than overlap.
    uint32_t shared[2];
    int sharedCount = 0;
    for (int i = 0; i < 3; ++i)
        if (std::find(at + 3, at + 6, at[i]) != at + 6 && sharedCount < 2) shared[sharedCount++] = at[i];
    return sharedCount == 2 && positions[shared[0]].x != positions[shared[1]].x &&
           positions[shared[0]].y != positions[shared[1]].y;
}

}  // namespace

MeshMerger::MeshMerger(ShaderFor mergedShader, JoinsRects joinsRects)
    : mergedShader_(std::move(mergedShader)), joinsRects_(std::move(joinsRects)) {}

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

void MeshMerger::joinRectRuns(Group& g) {
    const size_t quads = g.indices.size() / 6;
    std::vector<uint8_t> uses(g.positions.size(), 0);
    for (const uint32_t index : g.indices)
        if (index < uses.size() && uses[index] < UINT8_MAX) ++uses[index];
    // Each quad's run (its first member's number), or `quads` for a block of six indices that is
    // no such rectangle.
    std::vector<size_t> runOf(quads, quads);
    std::vector<RectQuad> rects(quads);
    // The run each kind of rectangle may still grow, while nothing drawn since its first member
    // has covered it: the run is drawn in its last member's place, later than before for the
    // members before, so whatever lay over them at the same depth has to stay off.
    struct Open {
        size_t run;
        bool alive;
    };
    std::vector<Open> open;
    const auto sameKind = [](const RectQuad& a, const RectQuad& b) {
        return a.top == b.top && a.bottom == b.bottom && a.z == b.z && a.colour == b.colour;
    };
    bool joined = false;
    for (size_t q = 0; q < quads; ++q) {
        const uint32_t* at = &g.indices[q * 6];
        RectQuad& r = rects[q];
        Open* grown = nullptr;
        if (readRectQuad(g.positions, g.colours, uses, at, r)) {
            runOf[q] = q;
            Open* kind = nullptr;
            for (Open& o : open)
                if (sameKind(rects[o.run], r)) kind = &o;
            if (kind && kind->alive && std::abs(r.left - rects[kind->run].right) <= kJoinSlack) {
                runOf[q] = kind->run;
                rects[kind->run].right = r.right;
                grown = kind;
                joined = true;
            } else if (kind) {
                *kind = {q, true};
                grown = kind;
            } else if (open.size() < kMaxOpenRuns) {
                open.push_back({q, true});
                grown = &open.back();
            }
        }
        // What this block covers, as a box around its corners.
        Vector3f low = g.positions[at[0]], high = low;
        for (int i = 1; i < 6; ++i) {
            const Vector3f& p = g.positions[at[i]];
            low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
        }
        for (Open& o : open) {
            if (!o.alive || &o == grown) continue;
            const RectQuad& run = rects[o.run];
            if (low.x < run.right && run.left < high.x && low.y < run.bottom && run.top < high.y &&
                low.z - kDepthSlack <= run.z && run.z <= high.z + kDepthSlack)
                o.alive = false;
        }
    }
    if (!joined) return;
    // The last member of each run draws the whole run; the others are dropped.
    std::vector<size_t> last(quads, quads);
    for (size_t q = 0; q < quads; ++q)
        if (runOf[q] < quads) last[runOf[q]] = q;
    std::vector<uint32_t> kept;
    kept.reserve(g.indices.size());
    for (size_t q = 0; q < quads; ++q) {
        const size_t run = runOf[q];
        if (run < quads && last[run] != q) continue;
        const auto begin = g.indices.begin() + static_cast<std::ptrdiff_t>(q * 6);
        if (run < quads && run != q) {
            const RectQuad& whole = rects[run];
            const float middle = (rects[q].left + rects[q].right) * 0.5f;
            for (auto it = begin; it != begin + 6; ++it) {
                Vector3f& p = g.positions[*it];
                if (p.x < middle && p.x != whole.left) p.x = whole.left;
                if (p.x > middle && p.x != whole.right) p.x = whole.right;
            }
        }
        kept.insert(kept.end(), begin, begin + 6);
    }
    kept.insert(kept.end(), g.indices.begin() + static_cast<std::ptrdiff_t>(quads * 6), g.indices.end());
    // Only the vertices still drawn are kept, renumbered in their order.
    std::vector<uint32_t> renumber(g.positions.size(), UINT32_MAX);
    std::vector<Vector3f> positions, colours;
    std::vector<TexCoord> texcoords;
    for (uint32_t& index : kept) {
        if (renumber[index] == UINT32_MAX) {
            renumber[index] = static_cast<uint32_t>(positions.size());
            positions.push_back(g.positions[index]);
            colours.push_back(g.colours[index]);
            texcoords.push_back(g.texcoords[index]);
        }
        index = renumber[index];
    }
    g.positions = std::move(positions);
    g.colours = std::move(colours);
    g.texcoords = std::move(texcoords);
    g.indices = std::move(kept);
}

bool MeshMerger::addTree(const Node& node, const Matrix4f& toFrame) {
    if (!node.isVisible()) return true;
    bool whole = !node.getMesh() || add(node, toFrame);
    for (const auto& child : node.getChildren())
        if (!addTree(*child, toFrame * child->getLocalMatrix())) whole = false;
    return whole;
}

std::vector<std::shared_ptr<Node>> MeshMerger::build(const std::shared_ptr<Node>& parent) {
    std::vector<std::shared_ptr<Node>> nodes;
    nodes.reserve(groups_.size());
    for (Group& g : groups_) {
        // Blending draws overlaps twice and in order: only opaque groups join.
        if (!g.transparent && joinsRects_ && g.shader && joinsRects_(*g.shader)) joinRectRuns(g);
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
