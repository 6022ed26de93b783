#pragma once
// Turns a scene tree into one frame's draw calls. Each frame a view clears its batcher, lets its
// root collect the visible nodes that have a mesh, and renders with its rendering state: opaque
// nodes first, without blending, ordered to keep atlas and program switches few; then the
// transparent ones with alpha blending, ordered by render layer and then by the axis or
// view-space height that the state's sort mode names; an optional shadow pass comes first.
//
// Sort modes (second key after the layer): 0/7 world x ascending, 1/8 x descending, 2/9 y
// ascending, 3/10 y descending, 4/11 z ascending, 5/12 z descending, 6 and anything else the
// height in view space (the `view` matrix's y row applied to the world translation) descending.
//
// Thread safety: rendering thread only.

#include <cstdint>
#include <memory>
#include <vector>

namespace brisel {

class Node;
class RenderingState;

class RenderingBatcher {
  public:
    struct TransparentItem {
        std::shared_ptr<Node> node;
        // The view-space height (filled in the view-space sort mode, 0 otherwise).
        float key = 0;
        // The second sort key of the frame's mode, arranged to sort ascending; never NaN.
        float order = 0;
        int32_t layer = 0;
    };

    static std::shared_ptr<RenderingBatcher> create();

    // Transparent nodes (flag 8) go to the sorted list, all others to the opaque list.
    void add(const std::shared_ptr<Node>& node);
    // Empties both lists, keeping their capacity.
    void clear();
    // Counts the transparent items into the state's drawnCount, computes their keys once and
    // sorts them.
    void prepare(const std::shared_ptr<RenderingState>& state);
    // Draws the frame: prepare, opaque order, shadow pass (when enabled), the pass's start, opaque
    // nodes without blending, transparent ones with alpha blending (for a premultiplied picture,
    // opaque nodes with alpha 1 and transparent ones blending alpha too).
    void render(const std::shared_ptr<RenderingState>& state);
    // Draws the first collected node of each kind (program and first atlas, opaque and then
    // transparent) in a pass that reaches no pixel (RenderingState::beginWarmUp), so that the
    // programs are built, the atlases and meshes uploaded and the driver's per-program state
    // made before the first real frame, which then draws at the speed of the later ones. A view
    // calls it once after its scene is built, between collecting and its first render.
    void warmUp(const std::shared_ptr<RenderingState>& state);
    // Binds the node's first atlas unless it is the one bound already, then draws the node.
    void drawItem(const std::shared_ptr<RenderingState>& state, const std::shared_ptr<Node>& node);
    // Draws every shadow-casting node into the state's shadow map with its shadow program.
    void prepareShadows(const std::shared_ptr<RenderingState>& state);

    // Fewer textures first, then the lower atlas id of the first slot that differs, then the
    // lower shader id. A strict weak order; layers play no part.
    static bool compareOpaque(const std::shared_ptr<Node>& a, const std::shared_ptr<Node>& b);
    // Sorts `opaque` as compareOpaque orders it (the same order, ties included), reading each
    // node's texture count, first atlas and shader once instead of in every comparison.
    void sortOpaque();

    std::vector<std::shared_ptr<Node>> opaque;
    std::vector<TransparentItem> transparent;
    // Atlas binds of the last render (nodes sharing an atlas in a row bind it once).
    int32_t atlasBinds = 0;

  private:
    // An opaque node with its sort keys, read once per frame.
    struct OpaqueItem {
        int32_t textureCount = 0;
        std::uint64_t firstAtlas = 0;
        std::uint64_t shader = 0;
        std::shared_ptr<Node> node;
    };
    std::vector<OpaqueItem> opaqueItems_;
};

}  // namespace brisel
