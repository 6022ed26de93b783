/*
 * Draws the collected nodes in two passes: opaque ones sorted so that nodes with the same atlases
 * and shader are neighbours, then transparent ones blended in order of layer and position. `add`
 * files each node by its transparency; `render` fills the sort keys, sorts both lists, draws
 * shadows if enabled and then sends each node through `drawItem`, which skips binding an atlas the
 * state already holds. `warmUp` goes through the same lists but draws only one node per pair of
 * shader and first atlas. The lists keep their nodes until `clear`.
 */
#include "engine/scene/RenderingBatcher.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "engine/core/EngineLog.h"
#include "engine/core/RenderingState.h"
#include "engine/core/Shader.h"
#include "engine/core/ShadowGenerateShaderProgram.h"
#include "engine/resources/Atlas.h"
#include "engine/resources/Mesh.h"
#include "engine/resources/Texture.h"
#include "engine/scene/Node.h"

namespace brisel {
namespace {

constexpr int32_t kViewSpaceMode = 6;

// The mode's axis (0 x, 1 y, 2 z) and direction; the view-space mode gives axis -1.
struct SortRule {
    int axis = -1;
    bool descending = true;
};

// Modes 0 to 5 and 7 to 12 give the same six rules: m / 2 is the axis and an odd m means
// descending. Mode 3 gives axis 1 (y), descending; mode 12 becomes 5, which is axis 2 (z),
// descending. Values out of range fall back to the view-space rule.
SortRule sortRule(int32_t mode) {
    if (mode < 0 || mode > 12 || mode == kViewSpaceMode) return {};
    const int32_t m = mode > kViewSpaceMode ? mode - 7 : mode;
    return {m / 2, m % 2 == 1};
}

// NaN would break the strict weak order of the sort; such a node sorts as if at 0.
float finiteOrder(float value) {
    return std::isnan(value) ? 0.0f : value;
}

std::uint64_t shaderId(const Node& node) {
    const std::shared_ptr<Shader>& shader = node.getShader();
    return shader ? shader->id() : 0;
}

const std::vector<std::shared_ptr<Texture>> kNoTextures;

}  // namespace

std::shared_ptr<RenderingBatcher> RenderingBatcher::create() {
    return std::make_shared<RenderingBatcher>();
}

// The flag is read once, here: a node whose transparency changes later stays in its list until the
// lists are cleared and filled again. The zeros are placeholders that `prepare` overwrites before
// it sorts.
void RenderingBatcher::add(const std::shared_ptr<Node>& node) {
    if (node->isTransparent())
        transparent.push_back({node, 0, 0, 0});
    else
        opaque.push_back(node);
}

void RenderingBatcher::clear() {
    opaque.clear();
    transparent.clear();
}

void RenderingBatcher::prepare(const std::shared_ptr<RenderingState>& state) {
    state->drawnCount += static_cast<int32_t>(transparent.size());
    const SortRule rule = sortRule(state->sortMode);
    for (TransparentItem& item : transparent) {
        const Matrix4f& world = item.node->getWorldMatrix();
        item.layer = item.node->getLayer();
        if (rule.axis < 0) {
            item.key = state->view.transformY(world.getTranslation());
            // Negated so that the ascending sort below puts the largest key first: keys 2 and 7
            // become -2 and -7, and the node with 7 is drawn first.
            item.order = -finiteOrder(item.key);
        } else {
            // Picks the world translation along the axis: axis 1 reads m[7], the y position.
            const float value = finiteOrder(world.m[3 + 4 * rule.axis]);
            item.order = rule.descending ? -value : value;
        }
    }
    // Lower layers are drawn first and later ones blend over them. A node's layer is INT_MAX until
    // it is set, which puts it after the lower layers. std::sort is not stable, so nodes equal in
    // layer and order may come out either way round.
    std::sort(transparent.begin(), transparent.end(), [](const TransparentItem& a, const TransparentItem& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        return a.order < b.order;
    });
}

// Compares texture count, then atlas ids slot by slot, then shader id. Equal counts are settled
// first, so one bound serves both nodes in the loop. `sortOpaque` repeats this order on stored
// keys, so a change here belongs there too.
bool RenderingBatcher::compareOpaque(const std::shared_ptr<Node>& a, const std::shared_ptr<Node>& b) {
    const int countA = a->textureCount();
    const int countB = b->textureCount();
    if (countA != countB) return countA < countB;
    for (int slot = 0; slot < countA; ++slot) {
        const std::uint64_t idA = a->textureAtlasId(slot);
        const std::uint64_t idB = b->textureAtlasId(slot);
        if (idA != idB) return idA < idB;
    }
    return shaderId(*a) < shaderId(*b);
}

void RenderingBatcher::sortOpaque() {
    opaqueItems_.clear();
    for (std::shared_ptr<Node>& node : opaque) {
        const int32_t count = node->textureCount();
        // The braces evaluate from left to right, so the keys are read before the node is moved
        // out. Until the loop at the end moves the nodes back, the entries of `opaque` are empty.
        opaqueItems_.push_back(
            {count, count > 0 ? node->textureAtlasId(0) : 0, shaderId(*node), std::move(node)});
    }
    // The comparisons of compareOpaque on the keys read above, so std::sort makes the same moves.
    std::sort(opaqueItems_.begin(), opaqueItems_.end(), [](const OpaqueItem& a, const OpaqueItem& b) {
        if (a.textureCount != b.textureCount) return a.textureCount < b.textureCount;
        if (a.firstAtlas != b.firstAtlas) return a.firstAtlas < b.firstAtlas;
        // Starts at 1 because slot 0 is the stored `firstAtlas`; further slots are looked up only
        // for nodes that tie on it.
        for (int slot = 1; slot < a.textureCount; ++slot) {
            const std::uint64_t idA = a.node->textureAtlasId(slot);
            const std::uint64_t idB = b.node->textureAtlasId(slot);
            if (idA != idB) return idA < idB;
        }
        return a.shader < b.shader;
    });
    for (size_t i = 0; i < opaque.size(); ++i) opaque[i] = std::move(opaqueItems_[i].node);
    opaqueItems_.clear();
}

void RenderingBatcher::render(const std::shared_ptr<RenderingState>& state) {
    // Reset first, because `prepare` adds the transparent count to it and the opaque count is
    // added after that.
    state->drawnCount = 0;
    atlasBinds = 0;
    prepare(state);
    state->drawnCount += static_cast<int32_t>(opaque.size());
    sortOpaque();
    if (state->shadowsEnabled && state->shadowProgram) prepareShadows(state);
    state->beginRendering();

    if (state->premultiplied) {
        // Opaque draws cover what they reach: their colour as it is, alpha 1 whatever they write.
        glEnable(GL_BLEND);
        glBlendColor(0, 0, 0, 1);
        glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_CONSTANT_ALPHA, GL_ZERO);
    } else {
        glDisable(GL_BLEND);
    }
    // Opaque nodes go first so that the transparent ones blend over finished colours.
    for (const auto& node : opaque) drawItem(state, node);
    glEnable(GL_BLEND);
    // Alpha gets its own factors here so that coverage adds up: 0.5 drawn over 0.5 gives 0.5 + 0.5
    // * 0.5 = 0.75, where the plain blend below would give 0.25 + 0.25 = 0.5.
    if (state->premultiplied)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    else
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const TransparentItem& item : transparent) drawItem(state, item.node);
    state->endRendering();
    drainGlErrors(" E: RenderingBatcher::render");
}

void RenderingBatcher::warmUp(const std::shared_ptr<RenderingState>& state) {
    state->beginWarmUp();
    std::vector<std::pair<std::uint64_t, std::uint64_t>> drawn;  // shader and first atlas ids
    auto drawFirstOfKind = [&](const std::shared_ptr<Node>& node) {
        const auto kind = std::make_pair(shaderId(*node), node->textureAtlasId(0));
        if (std::find(drawn.begin(), drawn.end(), kind) != drawn.end()) return;
        drawn.push_back(kind);
        drawItem(state, node);
    };
    glDisable(GL_BLEND);
    for (const auto& node : opaque) drawFirstOfKind(node);
    // Forgotten between the passes so that a pair used by both opaque and transparent nodes is
    // drawn once without blending and once with it.
    drawn.clear();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const TransparentItem& item : transparent) drawFirstOfKind(item.node);
    state->endRendering();
    drainGlErrors(" E: RenderingBatcher::warmUp");
}

void RenderingBatcher::drawItem(const std::shared_ptr<RenderingState>& state,
                                const std::shared_ptr<Node>& node) {
    if (node->textureCount() >= 1) {
        std::shared_ptr<Atlas> atlas = node->getTextureAtlas(0);
        // A node without an atlas in slot 0 leaves the bound one in place, so the next node using
        // that atlas needs no new bind.
        if (atlas && (!state->boundAtlas || state->boundAtlas->id != atlas->id)) {
            atlas->UseTexture();
            state->boundAtlas = std::move(atlas);
            ++atlasBinds;
        }
    }
    node->draw(state);
    drainGlErrors(" E: RenderingBatcher::render");
}

void RenderingBatcher::prepareShadows(const std::shared_ptr<RenderingState>& state) {
    state->beginShadowRendering();
    const std::shared_ptr<Shader> shadowShader = state->shadowProgram;
    // Relies on every queued node having a mesh, which `Node::collect` checks before adding. The
    // shadow program replaces the node's own shader and no textures are passed.
    auto drawShadow = [&](Node& node) {
        if (!node.castsShadow()) return;
        const std::shared_ptr<Mesh>& mesh = node.mesh;
        mesh->render(state, shadowShader, node.worldMatrix, node.getUniforms(), kNoTextures);
    };
    for (const auto& node : opaque) drawShadow(*node);
    for (const TransparentItem& item : transparent) drawShadow(*item.node);
    drainGlErrors(" E: RenderingBatcher::prepareShadows");
}

}  // namespace brisel
