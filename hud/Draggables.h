#pragma once
// The draggable handles of one screen, in order of addition: the screen's input handlers ask it
// which handle lies under the pointer and pass hover moves to all of them; once per frame it
// hands each handle's state to its shader, forgets the handles their owners let go, and writes
// the number of live handles into the screen's drawing statistics. It holds the handles weakly.
//
// Thread safety: every operation locks `mutex` for its whole length (rendering thread in
// practice). onHover runs under it, so it must not call back into the same collection.

#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/DrawingStats.h"
#include "hud/Draggable.h"

namespace marqo {

class Draggables {
  public:
    explicit Draggables(std::shared_ptr<DrawingStats> drawingStats) : stats(std::move(drawingStats)) {}

    // Adding one handle twice lists it twice.
    void add(const std::shared_ptr<Draggable>& draggable);
    // The first live handle, in order of addition, whose hit test passes; empty otherwise.
    std::shared_ptr<Draggable> findAt(int x, int y);
    void hover(int x, int y);
    // applyState on every live handle, then the dead entries are dropped.
    void update();
    size_t size();

  private:
    std::mutex mutex;
    std::vector<std::weak_ptr<Draggable>> list;
    std::shared_ptr<DrawingStats> stats;
};

}  // namespace marqo
