#include "hud/DraggableBatch.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/context/AppContext.h"
#include "engine/core/Cache.h"
#include "engine/scene/Material.h"
#include "engine/scene/Node.h"
#include "engine/scene/TexturePass.h"
#include "hud/Draggable.h"

namespace marqo {

namespace {

using brisel::Matrix4f;
using brisel::Node;

// Only a translation: a mesh moved into such a frame needs nothing but an offset.
bool translationOnly(const Matrix4f& m) {
    return m.m[0] == 1 && m.m[1] == 0 && m.m[2] == 0 && m.m[4] == 0 && m.m[5] == 1 && m.m[6] == 0 &&
           m.m[8] == 0 && m.m[9] == 0 && m.m[10] == 1;
}

// True when `child` is among `node`'s children: a node taken out of the tree keeps the link to its
// old parent.
bool holds(const Node& node, const Node& child) {
    for (const auto& entry : node.getChildren())
        if (entry.get() == &child) return true;
    return false;
}

// The handles' places against the first handle may come out a float's rounding apart from
// frame to frame while they all scroll together; that far (well under the rasteriser's sub-pixel
// step) the last mesh still stands.
constexpr float kPlaceSlack = 1.0f / 1024;

bool samePlaces(const std::vector<brisel::Vector3f>& a, const std::vector<brisel::Vector3f>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i].x - b[i].x) > kPlaceSlack || std::abs(a[i].y - b[i].y) > kPlaceSlack ||
            a[i].z != b[i].z)
            return false;
    return true;
}

}  // namespace

DraggableBatch::DraggableBatch(std::shared_ptr<AppContext> context_)
    : context(std::move(context_)), material(context->getMaterial("overview.draggable")) {}

DraggableBatch::~DraggableBatch() {
    picture.drop(*context);
    if (node) context->removeNode(std::move(node));
}

void DraggableBatch::unbatchAll() {
    for (const auto* list : {&previous, &batched})
        for (const auto& weak : *list)
            if (const auto handle = weak.lock()) handle->setBatched(false);
    previous.clear();
    batched.clear();
}

void DraggableBatch::clear() {
    unbatchAll();
    madePositions.clear();
    madeIndices.clear();
    parent.reset();
    picture.drop(*context);
    if (node) context->removeNode(std::move(node));
}

bool DraggableBatch::shownUnderParent(const Node& own) const {
    for (const Node* at = &own;;) {
        if (!at->isVisible()) return false;
        const std::shared_ptr<Node> up = at->getParent();
        if (!up) return false;
        if (up == parent) return std::binary_search(parentChildren.begin(), parentChildren.end(), at);
        if (!holds(*up, *at)) return false;
        at = up.get();
    }
}

void DraggableBatch::begin(const std::shared_ptr<Node>& parent_) {
    // The last mesh's handles stay batched until `finish`: most of them are taken again, and
    // giving each its mesh back and taking it again would cost two mesh changes a handle a frame.
    previous.swap(batched);
    batched.clear();
    positions.clear();
    texcoords.clear();
    indices.clear();
    parent = parent_;
    if (node && node->getParent() != parent) {
        context->removeNode(std::move(node));
        picture.drop(*context);
        madePositions.clear();
        madeIndices.clear();
    }
    if (!node && parent) {
        node = Node::createChild(parent, Node::kTransparent);
        node->setMaterial(material, false);
    }
    parentChildren.clear();
    if (parent)
        for (const auto& child : parent->getChildren()) parentChildren.push_back(child.get());
    std::sort(parentChildren.begin(), parentChildren.end());
}

void DraggableBatch::add(const std::shared_ptr<Draggable>& handle) {
    if (!parent || !handle || handle->state != Draggable::kIdle) return;
    const std::shared_ptr<Node>& own = handle->getNode();
    const std::shared_ptr<brisel::Mesh>& mesh = handle->getMesh();
    if (!own || !mesh || own->getMaterial() != material || own->getLayer() != node->getLayer()) return;
    if (!shownUnderParent(*own)) return;
    const Matrix4f& at = own->getWorldMatrix();
    const Matrix4f& frame = parent->getWorldMatrix();
    // The batch sorts by the parent's depth: a handle standing deeper or shallower sorts apart.
    if (!translationOnly(at) || !translationOnly(frame) || at.m[11] != frame.m[11]) return;
    if (batched.empty()) anchor = {at.m[3], at.m[7], 0};
    const float dx = at.m[3] - anchor.x;
    const float dy = at.m[7] - anchor.y;
    const auto first = static_cast<uint32_t>(positions.size());
    for (const brisel::Vector3f& p : mesh->positions) positions.push_back({p.x + dx, p.y + dy, p.z});
    texcoords.insert(texcoords.end(), mesh->texcoords.begin(), mesh->texcoords.end());
    for (const uint32_t i : mesh->indices) indices.push_back(first + i);
    handle->setBatched(true);
    batched.push_back(handle);
}

void DraggableBatch::finish(brisel::TexturePass* pictures) {
    // Handles of the last mesh left out of this one draw on their own again.
    if (!previous.empty()) {
        std::vector<const Draggable*> taken;
        taken.reserve(batched.size());
        for (const auto& weak : batched)
            if (const auto handle = weak.lock()) taken.push_back(handle.get());
        std::sort(taken.begin(), taken.end());
        for (const auto& weak : previous)
            if (const auto handle = weak.lock())
                if (!std::binary_search(taken.begin(), taken.end(), handle.get())) handle->setBatched(false);
        previous.clear();
    }
    if (!node) return;
    // The node stands at the first handle in x and y and at the parent's depth, so that the
    // quads, placed from the first handle, land where the handles' own draws put them.
    const Matrix4f& frame = parent->getWorldMatrix();
    node->setPosition(anchor.x - frame.m[3], anchor.y - frame.m[7], 0);
    if (indices != madeIndices || !samePlaces(positions, madePositions)) {
        madePositions = positions;
        madeIndices = indices;
        picture.drop(*context);
        picture.refused = false;
        if (positions.empty()) {
            node->setMesh(nullptr);
        } else {
            // Not in the Cache: the mesh is this batch's alone and goes with its node.
            std::vector<brisel::Vector3f> normals(positions.size(), brisel::Vector3f{0, 0, 1});
            node->setMesh(
                std::make_shared<brisel::Mesh>("draggables:" + std::to_string(brisel::Cache::takeId()),
                                               positions, std::move(normals), texcoords, indices));
        }
    }
    // A picture whose texture was forgotten (a new GL context) is drawn again.
    picture.dropIfForgotten(*context);
    if (!pictures || !node->getMesh())
        picture.drop(*context);
    else if (!picture.laid() && !picture.refused)
        drawPicture(*pictures);
    node->setVisible(!picture.laid());
    // The handles move together (else the mesh was made again): the picture follows the node.
    picture.follow(anchor.x, anchor.y, frame.m[3], frame.m[7]);
}

void DraggableBatch::drawPicture(brisel::TexturePass& pass) {
    // The picture is laid at the quads' depth, so that the depth test treats it as it treated
    // them: one depth for all, or no picture.
    const float depth = madePositions.front().z;
    LaidPicture::Bounds b{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                          std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
    for (const brisel::Vector3f& p : madePositions) {
        if (p.z != depth) {
            picture.refused = true;
            return;
        }
        b.left = std::min(b.left, double{anchor.x} + p.x);
        b.right = std::max(b.right, double{anchor.x} + p.x);
        b.top = std::min(b.top, double{anchor.y} + p.y);
        b.bottom = std::max(b.bottom, double{anchor.y} + p.y);
    }
    node->setVisible(true);
    picture.draw(*context, pass, *node, b, madeIndices.size() / 3, picturePixelsPerTriangle, parent, depth,
                 anchor.x, anchor.y);
}

}  // namespace marqo
