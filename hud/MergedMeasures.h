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
// Thread safety: rendering thread only. The destructor may run anywhere: it hands the chunk nodes
// to the rendering thread.

#include <cstddef>
#include <memory>
#include <vector>

#include "views/Rect.h"

namespace brisel {
class Node;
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
    // Once per frame in place of each measure view's updateVisibility: builds the chunks that
    // come into view, shows and places them, hides the others, and places the measure nodes.
    void update(const std::shared_ptr<brisel::Node>& stripNode,
                const std::vector<std::shared_ptr<MeasureView2d>>& views, const Rect& visible);

    size_t chunkCount() const { return chunks.size(); }
    size_t builtChunkCount() const;

  private:
    struct Chunk {
        size_t first = 0;
        size_t last = 0;
        std::shared_ptr<brisel::Node> node;
    };

    void partition(const std::vector<std::shared_ptr<MeasureView2d>>& views);
    void build(Chunk& chunk, const std::shared_ptr<brisel::Node>& stripNode,
               const std::vector<std::shared_ptr<MeasureView2d>>& views);

    std::shared_ptr<AppContext> context;
    std::vector<Chunk> chunks;
    // The measure views the chunks were cut for; other views (made again) cut again.
    const MeasureView2d* chunkedFront = nullptr;
    size_t chunkedCount = 0;
};

}  // namespace marqo
