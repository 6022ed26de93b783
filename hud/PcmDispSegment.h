#pragma once
// One fixed-width slice of a waveform band: a scene node per drawn row (one row of all channels
// joined, or one row per channel, the first channel on top), each drawn with the material "pcm"
// over a texture of the slice's peaks. The texture is `width` columns by 2 rows of 4-byte
// texels: texel (i, 0) holds min + 32767 and texel (i, 1) max + 32767 of column start + i,
// least significant byte first (so -32768 stores all four bytes as 0xFF); a column without peaks
// stores max < min and the shader draws nothing there. Textures are shared through the cache
// under the key "j" or "x", "w" width, "s" start, "c" row (xw256s1024c0).
//
// Thread safety: rendering thread only. The destructor may run anywhere: it hands its nodes to
// the rendering thread for removal.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace brisel {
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

    static std::string textureKey(bool joined, int width, int start, int row);
    // The texture of one row, from the cache or made and cached.
    static std::shared_ptr<brisel::Texture> rowTexture(PcmDisplay& display, PcmTextureCache& cache,
                                                       bool joined, int start, int width, int row);
    // The texel bytes of one row: 2 x width texels of 4 bytes.
    static std::vector<uint8_t> rowTexels(PcmDisplay& display, bool joined, int start, int width, int row);

    std::shared_ptr<AppContext> context;
    std::vector<std::shared_ptr<brisel::Node>> nodes;
    int width = 0;
    int start = 0;
};

}  // namespace marqo
