#pragma once
// A view's frame rate over a sliding time window and the nodes drawn in the current frame; its
// text form, with the sizes of the engine's shared caches, is what the debug overlay shows.
// Every view makes one with a 500 ms window.
//
// Thread safety: GL thread only (counts of the Cache are read under the cache's own lock).

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <ostream>

#include "engine/core/Cache.h"

namespace marqo {

class DrawingStats {
  public:
    // Milliseconds of a monotonic clock.
    using Clock = std::function<int64_t()>;

    // `clock` defaults to the steady clock in whole milliseconds.
    static std::shared_ptr<DrawingStats> create(uint64_t windowMs, Clock clock = {});

    DrawingStats(uint64_t windowMs, Clock clock);

    void beginFrame() { renderedNodes_ = 0; }
    // After each batcher pass (scene and HUD alike) the view adds the state's drawn count.
    void addRenderedNodes(int64_t count) { renderedNodes_ += count; }
    // Drops frames older than the window and records this one.
    void endFrame();
    // Written every frame by the draggable handles after they dropped the expired ones.
    void setDragCount(int64_t count) { dragCount_ = count; }

    // "FPS: " with the frames of the window per second (width 3), then the Cache's sizes, the
    // drag count and the rendered nodes (width 5 each); with a window of 0 only "FPS: ".
    void print(std::wostream& out);
    // The same with the cache sizes given.
    void print(std::wostream& out, const brisel::Cache::Counts& cacheCounts);

    int64_t renderedNodes() const { return renderedNodes_; }
    int64_t dragCount() const { return dragCount_; }
    size_t framesInWindow() const { return frameTimes_.size(); }

  private:
    void prune(int64_t now);

    std::list<int64_t> frameTimes_;  // oldest first
    uint64_t windowMs_;
    int64_t dragCount_ = 0;
    int64_t renderedNodes_ = 0;
    Clock clock_;
};

}  // namespace marqo
