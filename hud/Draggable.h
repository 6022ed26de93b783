#pragma once
// A handle the user drags on a 2D screen (the backing track's offset, a locked measure end, the
// markers of the track preview): a rectangle centred on its node, drawn with the material
// "overview.draggable" (whose shader shows the state it is given in the int uniform
// "draggableState"), that knows whether the pointer hovers over it, keeps the point where it was
// grabbed and reports the drag to its owner through callbacks. The callbacks receive the
// document's undo history (possibly empty), so that the owner records the change as an edit.
// Coordinates are the screen's scene units (pixels, y downwards).
//
// Thread safety: rendering thread only. The destructor may run anywhere: it hands the node to
// the rendering thread for removal.

#include <cstdint>
#include <functional>
#include <memory>

#include "app/context/AppContext.h"

namespace brisel {
class Material;
class Mesh;
class Node;
}  // namespace brisel

namespace marqo {

class UndoRedo;

class Draggable {
  public:
    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kHidden = 1;
    static constexpr int32_t kHovered = 2;
    static constexpr int32_t kDragged = 3;

    using UndoCallback = std::function<void(const std::shared_ptr<UndoRedo>&)>;
    using DragCallback =
        std::function<void(const std::shared_ptr<UndoRedo>&, int fromX, int fromY, int toX, int toY)>;
    using HoverCallback = std::function<void(bool inside)>;

    // A new idle handle centred at (x, y) under `parent`. The material's not-found exception
    // leaves it.
    static std::shared_ptr<Draggable> create(std::shared_ptr<AppContext> appContext,
                                             const std::shared_ptr<brisel::Node>& parent, int x, int y,
                                             int width, int height, bool ninePatch, float depth,
                                             UndoCallback onDragStart, DragCallback onDrag,
                                             UndoCallback onDragEnd);
    Draggable(std::shared_ptr<AppContext> appContext, int width, int height, bool ninePatch,
              UndoCallback onDragStart, DragCallback onDrag, UndoCallback onDragEnd);
    ~Draggable();
    Draggable(const Draggable&) = delete;
    Draggable& operator=(const Draggable&) = delete;

    // Attaches the handle under `parent` with its centre at (x, y); forgets the last drag point.
    void place(const std::shared_ptr<brisel::Node>& parent, int x, int y, float depth);
    void setSize(int width, int height);
    void hide() { state = kHidden; }
    void show() {
        if (state == kHidden) state = kIdle;
    }
    // Inside the rectangle (edges included) while the node is visible; the state plays no part.
    bool hitTest(int x, int y) const;
    void hover(int x, int y);
    void startDrag(const std::shared_ptr<UndoRedo>& undoRedo, int x, int y);
    void drag(const std::shared_ptr<UndoRedo>& undoRedo, int x, int y);
    void endDrag(const std::shared_ptr<UndoRedo>& undoRedo);
    void rightClick(const std::shared_ptr<UndoRedo>& undoRedo);
    // Hands the state to the shader (when it changed since the last time).
    void applyState();
    // While batched the node carries no mesh (a DraggableBatch draws the handle with others);
    // it still places and hit-tests the handle.
    void setBatched(bool batched);
    bool isBatched() const { return batched; }

    const std::shared_ptr<brisel::Node>& getNode() const { return node; }
    // The handle's quad (none without ninePatch), on the node unless batched.
    const std::shared_ptr<brisel::Mesh>& getMesh() const { return mesh; }

    std::shared_ptr<AppContext> appContext;
    int32_t state = kIdle;
    UndoCallback onDragStart;
    DragCallback onDrag;
    UndoCallback onDragEnd;
    // Set by the owner after creation.
    UndoCallback onRightClick;
    HoverCallback onHover;
    int32_t width;
    int32_t height;
    float depth = 0;
    int32_t grabX = 0;
    int32_t grabY = 0;
    bool ninePatch;
    int32_t lastX = 0;
    int32_t lastY = 0;
    bool hasLast = false;

  private:
    // The top-left corner of the drawn handle, from the node's world translation.
    void corner(int& left, int& top) const;
    // The base point of a drag step: the last pointer position, else the drawn corner.
    void base(int& x, int& y) const;
    void buildMesh();

    std::shared_ptr<brisel::Node> node;
    std::shared_ptr<brisel::Material> material;
    std::shared_ptr<brisel::Mesh> mesh;
    bool batched = false;
    // The state last written to the node's uniform; none yet on a new node.
    static constexpr int32_t kNoState = -1;
    int32_t appliedState = kNoState;
};

}  // namespace marqo
