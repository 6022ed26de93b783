#pragma once
// How much room each syllable of a measure has in the strip: from its event's x to the x of the
// next event of the track that carries a syllable of the same lyric line (in this measure or the
// next one), less the gap that ends a word. A syllable wider than its room is drawn smaller, so
// that neighbouring syllables of a fast passage do not run into each other.
//
// Thread safety: takes the measure's mutex and then, released, the next measure's; call it
// without holding either.

#include <cstdint>
#include <memory>
#include <vector>

namespace marqo {

class Measure;

// One entry per event of `m` in order: the room in strip pixels at `pixelsPerSecond`, or a
// negative value where nothing limits it (no later syllable in this measure or the next).
std::vector<float> lyricRooms(const std::shared_ptr<Measure>& m, uint64_t lyricLine, double pixelsPerSecond,
                              float gap);

}  // namespace marqo
