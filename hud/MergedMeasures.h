#pragma once
// The measures of one overview strip drawn as a few merged meshes instead of a node per line,
// glyph and note bar. The strip's measures are cut into chunks about `kChunkWidth` pixels wide at
// the current zoom; the first time a chunk comes into view, all its measure views build their
// nodes as usual and everything they would draw is baked into one mesh per kind of draw (see
// brisel::MeshMerger), under one node per chunk that moves with the scroll time. What must stay a
// node stays: each measure's node with its start and end groups (the end-lock handles hang
// there) and each note's duration bar, hidden, shown over its merged copy only while playback
// highlights it. A zoom change or an invalidation drops the chunks (the measure views are cleared
// alongside); they build again when next in view.
//
// Given a texture pass, a chunk in view whose meshes are dense (at the smaller zooms, where a
// measure is a few pixels wide) is drawn once into a picture (brisel::TexturePass) and then laid
// as one quad instead of its merged meshes; the picture is dropped when the chunk leaves the view.
// A picture lies on whole pixels: as the timeline scrolls it moves by whole pixels, and the
// chunk's measure nodes (shown note bars, handles) move with it, so the chunk's edges stand at
// most half a pixel from where its meshes would stand.
//
// Thread safety: rendering thread only. The destructor may run anywhere: it hands the chunk nodes
// to the rendering thread.

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "hud/LaidPicture.h"
#include "views/Rect.h"

namespace brisel {
class Node;
class TexturePass;
}  // namespace brisel

namespace marqo {

struct AppContext;
class MeasureView2d;

class MergedMeasures {
  public:
    // The width in pixels a chunk reaches before the next begins (a measure is never split).
    static constexpr float kChunkWidth = 1024;

    explicit MergedMeasures(std::shared_ptr<AppContext> context);
    ~MergedMeasures();
    MergedMeasures(const MergedMeasures&) = delete;
    MergedMeasures& operator=(const MergedMeasures&) = delete;

    // Drops every chunk (their nodes leave the scene); the measure views are the owner's to clear.
    void clear();
    // Drops the pictures (the strip left the view); they are drawn again when next in view.
    void dropPictures();
    // Once per frame in place of each measure view's updateVisibility: builds the chunks that
    // come into view, shows and places them (as pictures when `pictures` is given and they can
    // be drawn so), hides the others, and places the measure nodes.
    void update(const std::shared_ptr<brisel::Node>& stripNode,
                const std::vector<std::shared_ptr<MeasureView2d>>& views, const Rect& visible,
                brisel::TexturePass* pictures = nullptr);

    // A chunk is drawn as a picture when its meshes hold at least one triangle per this many
    // pixels of the picture. On the software rasteriser a triangle of the overview's costs about
    // as much as 90 pixels of a picture laid over the strip; with fewer triangles the meshes are
    // drawn. Tests set it very large to draw every chunk as a picture.
    double picturePixelsPerTriangle = 64;

    size_t chunkCount() const { return chunks.size(); }
    size_t builtChunkCount() const;
    // Chunks shown as pictures now.
    size_t pictureCount() const;

  private:
    struct Chunk {
        size_t first = 0;
        size_t last = 0;
        std::shared_ptr<brisel::Node> node;
        // The chunk drawn into a texture, while in view; its texture's atlas is reached only
        // through it, so that it is freed where the node is (on the rendering thread). Refused
        // for good (too large, too sparse, or the pass failed): the chunk draws its meshes.
        LaidPicture picture;
        // The strip's place (world pixels) and its measure nodes' places in it, then.
        double drawnStripX = 0;
        double drawnStripY = 0;
        std::vector<std::pair<float, float>> drawnPlaces;
    };

    void partition(const std::vector<std::shared_ptr<MeasureView2d>>& views);
    void build(Chunk& chunk, const std::shared_ptr<brisel::Node>& stripNode,
               const std::vector<std::shared_ptr<MeasureView2d>>& views);
    // Draws the chunk's meshes, as they stand under the strip placed at (stripX, stripY) (world
    // pixels), into a new picture, and notes where the chunk and its measures stood then.
    void drawPicture(Chunk& chunk, const std::vector<std::shared_ptr<MeasureView2d>>& views, double stripX,
                     double stripY, const std::shared_ptr<brisel::Node>& stripNode,
                     brisel::TexturePass& pass);

    std::shared_ptr<AppContext> context;
    std::vector<Chunk> chunks;
    // The measure views the chunks were cut for; other views (made again) cut again.
    const MeasureView2d* chunkedFront = nullptr;
    size_t chunkedCount = 0;
};

}  // namespace marqo
