/*
 * Keeps a rectangle on a scene node and turns pointer calls into state changes and owner
 * callbacks. The material is fetched first, then placing builds the node and its quad; the owner
 * then feeds pointer positions to the hover and drag methods, and applyState() passes the
 * resulting state to the shader. Positions are read back from the node's world matrix, so a handle
 * must be placed before a drag starts.
 */
#include "hud/Draggable.h"

#include "engine/core/Uniform.h"
#include "engine/resources/MeshBuilder.h"
#include "engine/scene/Material.h"
#include "engine/scene/Node.h"

namespace marqo {

std::shared_ptr<Draggable> Draggable::create(std::shared_ptr<AppContext> appContext,
                                             const std::shared_ptr<brisel::Node>& parent, int x, int y,
                                             int width, int height, bool ninePatch, float depth,
                                             UndoCallback onDragStart, DragCallback onDrag,
                                             UndoCallback onDragEnd) {
    auto handle =
        std::make_shared<Draggable>(std::move(appContext), width, height, ninePatch, std::move(onDragStart),
                                    std::move(onDrag), std::move(onDragEnd));
    // Must come before place(), which puts the material on the new node; if the lookup throws,
    // nothing has been attached to the parent yet.
    handle->material = handle->appContext->getMaterial("overview.draggable");
    handle->place(parent, x, y, depth);
    return handle;
}

Draggable::Draggable(std::shared_ptr<AppContext> context, int w, int h, bool nine, UndoCallback start,
                     DragCallback dragged, UndoCallback end)
    : appContext(std::move(context)),
      onDragStart(std::move(start)),
      onDrag(std::move(dragged)),
      onDragEnd(std::move(end)),
      width(w),
      height(h),
      ninePatch(nine) {}

Draggable::~Draggable() {
    if (node && appContext) appContext->removeNode(node);
}

void Draggable::place(const std::shared_ptr<brisel::Node>& parent, int x, int y, float newDepth) {
    depth = newDepth;
    // A change of parent discards the node, so the block below builds a fresh one with its own
    // mesh and material.
    if (node && node->getParent() != parent) {
        node->removeFromParent();
        node.reset();
    }
    if (!node) {
        node = brisel::Node::createChild(parent, brisel::Node::kTransparent);
        buildMesh();
        node->setMaterial(material, false);
        // The new node has no uniform yet, so the next applyState() must write the state even if
        // it did not change.
        appliedState = kNoState;
    }
    node->setPosition(static_cast<float>(x), static_cast<float>(y), 0);
    hasLast = false;
}

void Draggable::setSize(int newWidth, int newHeight) {
    width = newWidth;
    height = newHeight;
    if (node) buildMesh();
}

void Draggable::buildMesh() {
    // Such a handle has no quad of its own, but it still hit-tests by its node's position and its
    // size.
    if (!ninePatch) {
        mesh.reset();
        node->setMesh(nullptr);
        return;
    }
    // The handle is one colour over its whole rectangle, so its nine patches are drawn as the one
    // quad they tile: the same pixels for a ninth of the triangles (at the overview's smallest
    // zoom over a thousand handles are in view).
    const float hw = static_cast<float>(width / 2);
    const float hh = static_cast<float>(height / 2);
    brisel::MeshBuilder builder;
    mesh = builder.flat2dXY({-hw, hw}, {-hh, hh}, {0, 1}, {0, 1}, 0, depth);
    // The mesh is kept while batched, so that setBatched(false) can put it back without rebuilding
    // it.
    node->setMesh(batched ? nullptr : mesh);
}

void Draggable::setBatched(bool value) {
    if (batched == value) return;
    batched = value;
    if (node) node->setMesh(batched ? nullptr : mesh);
}

void Draggable::corner(int& left, int& top) const {
    const brisel::Matrix4f& world = node->getWorldMatrix();
    // The node marks the centre: at world x 100 with width 20 the left edge is 90, and hitTest()
    // accepts x from 90 to 110.
    left = static_cast<int>(world.m[3]) - width / 2;
    top = static_cast<int>(world.m[7]) - height / 2;
}

void Draggable::base(int& x, int& y) const {
    if (hasLast) {
        x = lastX;
        y = lastY;
    } else {
        corner(x, y);
    }
}

bool Draggable::hitTest(int x, int y) const {
    if (!node || !node->isVisibleInTree()) return false;
    int left = 0, top = 0;
    corner(left, top);
    return left <= x && x <= left + width && top <= y && y <= top + height;
}

void Draggable::hover(int x, int y) {
    // A dragged handle stays dragged even when the pointer leaves its rectangle, and a hidden one
    // does not react.
    if (state == kHidden || state == kDragged) return;
    if (hitTest(x, y)) {
        // onHover fires only when the pointer enters or leaves, not on each move inside, and runs
        // before the state changes.
        if (state != kHovered && onHover) onHover(true);
        state = kHovered;
    } else {
        if (state == kHovered && onHover) onHover(false);
        state = kIdle;
    }
}

void Draggable::startDrag(const std::shared_ptr<UndoRedo>& undoRedo, int x, int y) {
    if (state == kHidden) return;
    int bx = 0, by = 0;
    base(bx, by);
    // With the corner at 90 and the pointer at 97 the offset is 7; the first drag step of a
    // freshly placed handle adds it back and reports 97 as its start.
    grabX = x - bx;
    grabY = y - by;
    if (onDragStart) onDragStart(undoRedo);
    state = kDragged;
}

void Draggable::drag(const std::shared_ptr<UndoRedo>& undoRedo, int x, int y) {
    if (!onDrag) return;
    int bx = 0, by = 0;
    base(bx, by);
    onDrag(undoRedo, bx + grabX, by + grabY, x, y);
    lastX = x;
    lastY = y;
    hasLast = true;
}

void Draggable::endDrag(const std::shared_ptr<UndoRedo>& undoRedo) {
    if (onDragEnd) onDragEnd(undoRedo);
    // No onHover call is made here; if the pointer has already left, the next hover() reports the
    // leave and sets the handle idle.
    state = kHovered;
}

void Draggable::rightClick(const std::shared_ptr<UndoRedo>& undoRedo) {
    if (onRightClick) onRightClick(undoRedo);
}

void Draggable::applyState() {
    // Called every frame for every handle (over a thousand at the overview's smallest zoom): the
    // uniform is written only when the state changed since it was last written to this node.
    if (!node || appliedState == state) return;
    node->setUniform(brisel::Uniform("draggableState", state), false);
    appliedState = state;
}

}  // namespace marqo
