#pragma once
// Draws a scene subtree into a texture: a picture made once and then drawn as one quad, instead
// of the subtree's draws every frame. The picture holds premultiplied colour (a pixel the subtree
// leaves alone stays 0, 0, 0, 0; opaque draws leave alpha 1), so that laid over what lies beneath
// it gives what the subtree drawn there would have given. The subtree is drawn as a view draws its
// scene (opaque nodes first, then the transparent ones sorted along z), with its own depth buffer.
//
// Thread safety: GL thread only; one pass serves any number of pictures, one after another.

#include <cstdint>
#include <memory>

#include "engine/core/Matrix4f.h"

namespace brisel {

class Atlas;
class Material;
class Mesh;
class Node;
class RenderingBatcher;
class RenderingState;

class TexturePass {
  public:
    TexturePass();
    ~TexturePass();
    TexturePass(const TexturePass&) = delete;
    TexturePass& operator=(const TexturePass&) = delete;

    // Draws `root`'s visible subtree into `target`'s texture (its width x height RGBA, made now when
    // it has none; filtered by the nearest texel, clamped at the edges). `toPicture` maps world
    // coordinates to the picture's pixels, x to the right and y down from its top left corner;
    // world z keeps the range -1 to 1 of the views. The picture's first texel row is its bottom
    // row (as GL reads a texture drawn into). The framebuffer and viewport bound before are bound
    // again. False, and nothing drawn, without framebuffer objects or for a size outside 1 to
    // `maxSide()`.
    bool draw(Node& root, const Matrix4f& toPicture, Atlas& target);

    // The largest side of a picture: the driver's, at most 4096.
    int maxSide() const;

    // A quad of width x height pixels from the origin, at depth z, showing the whole texture of a
    // picture drawn by `draw` (whose first row is the picture's bottom row).
    static std::shared_ptr<Mesh> pictureQuad(float width, float height, float z = 0);

    // Draws `root` as it covers the world rectangle of width x height pixels from (left, top) into a
    // new picture, and makes the node laying it: a transparent child of `parent` with `material`
    // (which shows texture 0 pixel for pixel) and the picture's quad at depth z, to be placed by
    // the caller. Empty, and no node made, when the picture could not be drawn.
    std::shared_ptr<Node> drawPicture(Node& root, double left, double top, int width, int height,
                                      const std::shared_ptr<Node>& parent,
                                      const std::shared_ptr<Material>& material, float z = 0);

  private:
    void prepare(int width, int height);

    std::shared_ptr<RenderingBatcher> batcher;
    std::shared_ptr<RenderingState> state;
    uint32_t framebuffer = 0;
    uint32_t depthBuffer = 0;
    int depthWidth = 0;
    int depthHeight = 0;
    // The Cache's GL generation the framebuffer and depth buffer were made in.
    uint64_t madeIn = 0;
    mutable int maxSide_ = 0;
};

}  // namespace brisel
