/*
 * Bakes runs of neighbouring measures into merged meshes and shows a run either as those meshes or
 * as one picture of them. update drives it: it cuts the views into chunks when the list changes,
 * builds a chunk the first time it is in view, tries a picture when a pass is given, and falls
 * back to the meshes when none is laid. Building takes nodes and meshes out of the measure views'
 * own trees, so the chunks and the views' nodes have to be dropped together.
 */
#include "hud/MergedMeasures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "app/context/AppContext.h"
#include "engine/resources/Atlas.h"
#include "engine/resources/Mesh.h"
#include "engine/scene/MeshMerger.h"
#include "engine/scene/Node.h"
#include "engine/scene/TexturePass.h"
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

// The rectangle the merged meshes under `chunk` cover, in its frame; empty when they cover none.
struct Bounds {
    // The limits start inside out, so the first vertex sets all four, and a chunk without vertices
    // still answers empty.
    float left = std::numeric_limits<float>::max();
    float top = std::numeric_limits<float>::max();
    float right = std::numeric_limits<float>::lowest();
    float bottom = std::numeric_limits<float>::lowest();
    bool empty() const { return right < left || bottom < top; }
};

// Looks at visible direct children and takes their vertices through the child's local matrix,
// whose rows hold the translation in m[3] and m[7]. Depth plays no part in the rectangle.
Bounds meshBounds(const Node& chunk) {
    Bounds b;
    for (const auto& child : chunk.getChildren()) {
        const auto& mesh = child->getMesh();
        if (!mesh || !child->isVisible()) continue;
        const Matrix4f& m = child->getLocalMatrix();
        for (const auto& p : mesh->positions) {
            const float x = m.m[0] * p.x + m.m[1] * p.y + m.m[2] * p.z + m.m[3];
            const float y = m.m[4] * p.x + m.m[5] * p.y + m.m[6] * p.z + m.m[7];
            b.left = std::min(b.left, x);
            b.right = std::max(b.right, x);
            b.top = std::min(b.top, y);
            b.bottom = std::max(b.bottom, y);
        }
    }
    return b;
}

// Holds references to the merger and to the sets of one measure view, so it must not outlive the
// loop turn in build that made it.
struct Absorber {
    brisel::MeshMerger& merger;
    const std::unordered_set<const Node*>& bars;
    const std::unordered_set<const Node*>& groups;

    // Bakes the subtree; true when `node` must stay in the tree (a bar, a group, or a node above
    // one). Drawable nodes that stay lose their mesh; a node whose shader has no merged form stays
    // as it is.
    bool absorb(Node& node, const Matrix4f& toFrame) {
        // A hidden node stays with its whole subtree and is not baked, since the merged mesh would
        // show it permanently.
        if (!node.isVisible()) return true;
        // The bar is copied with its subtree while still visible, then hidden and raised for later
        // highlighting. The walk ends here, so its children stay under it.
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
        // A copy of the list, because removeFromParent below takes children out of the node's own
        // one during the loop.
        const std::vector<std::shared_ptr<Node>> children = node.getChildren();
        for (const auto& child : children) {
            // The matrix gathers the local matrices on the way down, so a mesh at any depth is
            // baked in the chunk's frame. One child that must stay keeps this node too, or it
            // would lose its parent.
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
    for (Chunk& chunk : chunks) {
        if (chunk.node) context->removeNode(std::move(chunk.node));
        chunk.picture.drop(*context);
    }
    chunks.clear();
    chunkedFront = nullptr;
    chunkedCount = 0;
}

size_t MergedMeasures::builtChunkCount() const {
    size_t n = 0;
    for (const Chunk& chunk : chunks) n += chunk.node ? 1 : 0;
    return n;
}

size_t MergedMeasures::pictureCount() const {
    size_t n = 0;
    for (const Chunk& chunk : chunks) n += chunk.picture.laid() ? 1 : 0;
    return n;
}

void MergedMeasures::drawPicture(Chunk& chunk, const std::vector<std::shared_ptr<MeasureView2d>>& views,
                                 double stripX, double stripY, const std::shared_ptr<Node>& stripNode,
                                 brisel::TexturePass& pass) {
    // The chunk's origin is the corner of its first measure. meshBounds answers relative to it, so
    // adding the origin turns the rectangle into the world pixels that LaidPicture expects.
    const double originX = stripX + views[chunk.first]->rect.left;
    const double originY = stripY + views[chunk.first]->rect.top;
    const Bounds b = meshBounds(*chunk.node);
    size_t triangles = 0;
    for (const auto& child : chunk.node->getChildren())
        if (const auto& mesh = child->getMesh()) triangles += mesh->indices.size() / 3;
    // The node may still be hidden from an earlier picture. It has to be visible for the pass, and
    // stays so if the picture is refused; update hides it once a picture is laid.
    chunk.node->setVisible(true);
    if (b.empty() ||
        !chunk.picture.draw(*context, pass, *chunk.node,
                            {originX + b.left, originY + b.top, originX + b.right, originY + b.bottom},
                            triangles, picturePixelsPerTriangle, stripNode, 0, originX, originY)) {
        // Set here as well because a chunk with empty bounds does not reach LaidPicture::draw;
        // without the flag the next frame would try again.
        chunk.picture.refused = true;
        return;
    }
    chunk.drawnStripX = stripX;
    chunk.drawnStripY = stripY;
    // The places are kept in measure order from the chunk's first, which is how update indexes
    // them.
    chunk.drawnPlaces.clear();
    for (size_t i = chunk.first; i <= chunk.last; ++i)
        chunk.drawnPlaces.emplace_back(views[i]->rect.left, views[i]->rect.top);
}

void MergedMeasures::dropPictures() {
    for (Chunk& chunk : chunks) chunk.picture.drop(*context);
}

void MergedMeasures::partition(const std::vector<std::shared_ptr<MeasureView2d>>& views) {
    chunks.clear();
    float width = 0;
    for (size_t i = 0; i < views.size(); ++i) {
        // The width is tested before a measure is added, so a chunk may run past the limit. With
        // measures 400 wide, the first chunk takes three (1200) and the fourth begins the next.
        if (chunks.empty() || width >= kChunkWidth) {
            Chunk chunk;
            chunk.first = i;
            chunk.last = i;
            chunks.push_back(std::move(chunk));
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
    // The span covers the whole chunk, not the visible part, so measures still off the screen
    // build their nodes too and the chunk is baked complete.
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
        // Gathers the bars before anything is absorbed, since absorb recognises them by address.
        for (const auto& event : view.eventViews)
            for (const auto& note : event->noteViews)
                if (const auto bar = note->highlightNode.lock()) {
                    bars.insert(bar.get());
                    note->showOnlyWhileHighlighted = true;
                }
        if (const auto start = view.startGroup.lock()) groups.insert(start.get());
        if (const auto end = view.endGroup.lock()) groups.insert(end.get());
        // Moves a measure's content into the chunk's frame: with the first measure at 300 and this
        // one at 700, its vertices shift right by 400.
        Matrix4f toFrame;
        toFrame.m[3] = view.rect.left - firstRect.left;
        toFrame.m[7] = view.rect.top - firstRect.top;
        Absorber absorber{merger, bars, groups};
        const std::vector<std::shared_ptr<Node>> children = view.node->getChildren();
        // The walk starts at the children, so the measure's own node stays even when nothing under
        // it does.
        for (const auto& child : children)
            if (!absorber.absorb(*child, toFrame * child->getLocalMatrix())) child->removeFromParent();
    }
    chunk.node = Node::createChild(stripNode, 0);
    merger.build(chunk.node);
}

void MergedMeasures::update(const std::shared_ptr<Node>& stripNode,
                            const std::vector<std::shared_ptr<MeasureView2d>>& views, const Rect& visible,
                            brisel::TexturePass* pictures) {
    if (views.empty()) {
        clear();
        return;
    }
    // Recognises the views by the first one's address and their number, so a list whose front and
    // size are the same keeps its chunks.
    if (chunks.empty() || chunkedFront != views.front().get() || chunkedCount != views.size()) {
        clear();
        partition(views);
    }
    const Matrix4f& strip = stripNode->getWorldMatrix();
    for (Chunk& chunk : chunks) {
        const Rect& first = views[chunk.first]->rect;
        const float right = views[chunk.last]->rect.right;
        const bool inView = !(visible.right < first.left || right < visible.left);
        if (inView && !chunk.node) build(chunk, stripNode, views);
        if (!inView) {
            // The views still get their visibility update, though the chunk may have no node yet.
            // Dropping the picture below gives its texture back while the merged meshes are kept
            // for the next time.
            for (size_t i = chunk.first; i <= chunk.last; ++i) views[i]->updateVisibility(stripNode, visible);
            if (chunk.node) chunk.node->setVisible(false);
            chunk.picture.drop(*context);
            continue;
        }
        // From here on the chunk has a node, built just above if need be. It is placed before a
        // picture may be drawn from it.
        chunk.node->setPosition(first.left, first.top, 0);
        const double stripX = strip.m[3];
        const double stripY = strip.m[7];
        const double originX = stripX + first.left;
        const double originY = stripY + first.top;
        // A picture whose texture was forgotten (a new GL context) is drawn again.
        chunk.picture.dropIfForgotten(*context);
        if (!chunk.picture.laid() && pictures && !chunk.picture.refused)
            drawPicture(chunk, views, stripX, stripY, stripNode, *pictures);
        if (!chunk.picture.laid()) {
            for (size_t i = chunk.first; i <= chunk.last; ++i) views[i]->updateVisibility(stripNode, visible);
            chunk.node->setVisible(true);
            continue;
        }
        chunk.node->setVisible(false);
        // The picture moves by whole pixels, and what stays a node in the chunk moves with it:
        // placed where it stood when the picture was drawn, plus the picture's move (so that it
        // changes place, and its subtree's matrices, only when the picture does).
        const auto [shiftX, shiftY] = chunk.picture.follow(originX, originY, stripX, stripY);
        // Turns the picture's whole-pixel move into the strip's frame. With the strip drawn at 100
        // and now at 97.4, and the measures unmoved in it, the shift is -3 and moveX is -3 + 100 -
        // 97.4 = -0.4; a measure at 50 then stands at 97.4 + 49.6 = 147, exactly 3 left of where
        // it was drawn.
        const auto moveX = static_cast<float>(shiftX + chunk.drawnStripX - stripX);
        const auto moveY = static_cast<float>(shiftY + chunk.drawnStripY - stripY);
        for (size_t i = chunk.first; i <= chunk.last; ++i) {
            MeasureView2d& view = *views[i];
            if (!view.show(stripNode, visible)) continue;
            const auto& [left, top] = chunk.drawnPlaces[i - chunk.first];
            view.node->setPosition(left + moveX, top + moveY, 0);
        }
    }
}

}  // namespace marqo
