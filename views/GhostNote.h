#pragma once
// A note about to be played, announced on the fretboard: a body on its fret that grows from
// nothing and fades in over the ghost window before the note is struck, and vanishes when it is.
// Kinds 1 (a harmonic point) and 2 (a fret of an open string's span) light the frets but draw
// nothing. The fretboard owns the ghosts and updates them every frame.
//
// Thread safety: rendering thread only, like the fretboard.

#include <cstdint>
#include <memory>

namespace brisel {
class Node;
}

namespace marqo {

class FretBoard;

class GhostNote {
  public:
    static std::shared_ptr<GhostNote> create(int kind, int64_t startMs, int string, int fret);

    void update(FretBoard& fretBoard, const std::shared_ptr<brisel::Node>& parent, int64_t time);
    bool isShown() const { return !holder.expired(); }

    int32_t kind = 0;
    int32_t string = 0;
    int32_t fret = 0;
    int64_t startMs = 0;
    std::weak_ptr<brisel::Node> holder;
    std::weak_ptr<brisel::Node> mark;
};

}  // namespace marqo
