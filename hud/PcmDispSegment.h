#pragma once
// One fixed-width slice of a waveform band: a scene node per drawn row (one row of all channels
// joined, or one row per channel, the first channel on top), each a quad over the row drawn with
// the material "pcm" (one flat colour where its texture is lit, nothing elsewhere). The texture
// has a texel per pixel of the row: texel (i, k) is lit when pixel k's centre lies within column
// start + i's smallest and largest sample, widened by half a pixel so that a flat span still
// shows as one line (the row's top stands for +32768, its bottom for -32768). A column without
// peaks lights nothing. One quad a row keeps the band to a few large triangles, which the
// software rasteriser fills far faster than a thin quad per column. Textures are shared through
// the cache under the key "j" or "x", "w" width, "s" start, "c" row, then "t" the row's top and
// "h" its height (xw256s1024c0t0h60).
//
// Thread safety: rendering thread only. The destructor may run anywhere: it hands its nodes to
// the rendering thread for removal.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace brisel {
class Atlas;
class Mesh;
class Node;
class Texture;
}  // namespace brisel

namespace marqo {

struct AppContext;
class PcmDisplay;
class PcmTextureCache;

class PcmDispSegment {
  public:
    // `parent` may be empty: the nodes are then made without one. The material's not-found
    // exception leaves it.
    static std::shared_ptr<PcmDispSegment> create(const std::shared_ptr<AppContext>& context,
                                                  const std::shared_ptr<brisel::Node>& parent,
                                                  PcmDisplay& display, PcmTextureCache& cache, bool joined,
                                                  int start, int width, int height, int colour);
    ~PcmDispSegment();

    // Every node at x = start - scrollColumn.
    void place(int scrollColumn);

    static std::string shapeKey(bool joined, int width, int start, int row, float top, float height);
    // The lit pixels of one column in a row from `top` to `top + height`: y from `from` to `to`,
    // nothing when `to` <= `from` (no peaks).
    struct Span {
        float from = 0;
        float to = 0;
    };
    static Span litSpan(int16_t smallest, int16_t largest, float top, float height);
    // The texture of one row, `width` texels by the row's height rounded up, white and opaque where
    // lit and clear elsewhere; from the cache or made and cached; empty when no column has peaks.
    static std::shared_ptr<brisel::Texture> rowTexture(PcmDisplay& display, PcmTextureCache& cache,
                                                       bool joined, int start, int width, int row, float top,
                                                       float height);

    // The quad a row's texture is drawn on: x from 0 to `width`, y from `top` over the row's
    // height rounded up (a texel per pixel).
    static std::shared_ptr<brisel::Mesh> rowQuad(int width, float top, float height);
    // The part of that quad over the texture's lit texels (the rectangle they span), with the
    // texture coordinates of that part: the fragments outside it would all be dropped.
    static std::shared_ptr<brisel::Mesh> litQuad(const brisel::Atlas& texels, float top);

    std::shared_ptr<AppContext> context;
    std::vector<std::shared_ptr<brisel::Node>> nodes;
    int width = 0;
    int start = 0;
};

}  // namespace marqo
