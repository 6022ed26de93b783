#include "hud/MergedMeasures.h"

#include <unordered_set>

#include "app/context/AppContext.h"
#include "engine/scene/MeshMerger.h"
#include "engine/scene/Node.h"
#include "hud/MergedShaders.h"
#include "views/EventView2d.h"
#include "views/MeasureView2d.h"
#include "views/NoteView2d.h"

namespace marqo {

namespace {

using brisel::Matrix4f;
using brisel::Node;

// A shown bar sits this much in front of its merged copy, so that it is sorted and drawn after it.
constexpr float kShownBarLift = 0.001f;

struct Absorber {
    brisel::MeshMerger& merger;
    const std::unordered_set<const Node*>& bars;
    const std::unordered_set<const Node*>& groups;

    // Bakes the subtree; true when `node` must stay in the tree (a bar, a group, or a node above
    // one). Drawable nodes that stay lose their mesh; a node whose shader has no merged form stays
    // as it is.
    bool absorb(Node& node, const Matrix4f& toFrame) {
        if (!node.isVisible()) return true;
        if (bars.count(&node) != 0) {
            merger.addTree(node, toFrame);
            node.setVisible(false);
            const Matrix4f& local = node.getLocalMatrix();
            node.setZ(local.m[11] + kShownBarLift);
            return true;
        }
        bool keep = groups.count(&node) != 0;
        if (node.getMesh()) {
            if (merger.add(node, toFrame))
                node.setMesh(nullptr);
            else
                keep = true;
        }
        const std::vector<std::shared_ptr<Node>> children = node.getChildren();
        for (const auto& child : children) {
            if (absorb(*child, toFrame * child->getLocalMatrix()))
                keep = true;
            else
                child->removeFromParent();
        }
        return keep;
    }
};

}  // namespace

MergedMeasures::MergedMeasures(std::shared_ptr<AppContext> context_) : context(std::move(context_)) {}

MergedMeasures::~MergedMeasures() {
    clear();
}

void MergedMeasures::clear() {
    for (Chunk& chunk : chunks)
        if (chunk.node) context->removeNode(std::move(chunk.node));
    chunks.clear();
    chunkedFront = nullptr;
    chunkedCount = 0;
}

size_t MergedMeasures::builtChunkCount() const {
    size_t n = 0;
    for (const Chunk& chunk : chunks) n += chunk.node ? 1 : 0;
    return n;
}

void MergedMeasures::partition(const std::vector<std::shared_ptr<MeasureView2d>>& views) {
    chunks.clear();
    float width = 0;
    for (size_t i = 0; i < views.size(); ++i) {
        if (chunks.empty() || width >= kChunkWidth) {
            chunks.push_back({i, i, nullptr});
            width = 0;
        }
        chunks.back().last = i;
        width += views[i]->rect.right - views[i]->rect.left;
    }
    chunkedFront = views.empty() ? nullptr : views.front().get();
    chunkedCount = views.size();
}

void MergedMeasures::build(Chunk& chunk, const std::shared_ptr<Node>& stripNode,
                           const std::vector<std::shared_ptr<MeasureView2d>>& views) {
    const Rect& firstRect = views[chunk.first]->rect;
    const Rect span{firstRect.left, firstRect.top, views[chunk.last]->rect.right, firstRect.bottom};
    brisel::MeshMerger merger(
        [this](const std::shared_ptr<brisel::Shader>& shader) { return mergedShaderFor(*context, shader); },
        drawsOneColour);
    std::unordered_set<const Node*> bars;
    std::unordered_set<const Node*> groups;
    for (size_t i = chunk.first; i <= chunk.last; ++i) {
        MeasureView2d& view = *views[i];
        view.updateVisibility(stripNode, span);
        if (!view.node) continue;
        bars.clear();
        groups.clear();
        for (const auto& event : view.eventViews)
            for (const auto& note : event->noteViews)
                if (const auto bar = note->highlightNode.lock()) {
                    bars.insert(bar.get());
                    note->showOnlyWhileHighlighted = true;
                }
        if (const auto start = view.startGroup.lock()) groups.insert(start.get());
        if (const auto end = view.endGroup.lock()) groups.insert(end.get());
        Matrix4f toFrame;
        toFrame.m[3] = view.rect.left - firstRect.left;
        toFrame.m[7] = view.rect.top - firstRect.top;
        Absorber absorber{merger, bars, groups};
        const std::vector<std::shared_ptr<Node>> children = view.node->getChildren();
        for (const auto& child : children)
            if (!absorber.absorb(*child, toFrame * child->getLocalMatrix())) child->removeFromParent();
    }
    chunk.node = Node::createChild(stripNode, 0);
    merger.build(chunk.node);
}

void MergedMeasures::update(const std::shared_ptr<Node>& stripNode,
                            const std::vector<std::shared_ptr<MeasureView2d>>& views, const Rect& visible) {
    if (views.empty()) {
        clear();
        return;
    }
    if (chunks.empty() || chunkedFront != views.front().get() || chunkedCount != views.size()) {
        clear();
        partition(views);
    }
    for (Chunk& chunk : chunks) {
        const Rect& first = views[chunk.first]->rect;
        const float right = views[chunk.last]->rect.right;
        const bool inView = !(visible.right < first.left || right < visible.left);
        if (inView) {
            if (!chunk.node) build(chunk, stripNode, views);
            chunk.node->setVisible(true);
            chunk.node->setPosition(first.left, first.top, 0);
        } else if (chunk.node) {
            chunk.node->setVisible(false);
        }
        for (size_t i = chunk.first; i <= chunk.last; ++i) views[i]->updateVisibility(stripNode, visible);
    }
}

}  // namespace marqo
