#pragma once
// The number under one fret of the 3D fretboard, lit by its envelope; the frets with inlay dots
// take their own envelope settings and colour.
//
// Thread safety: rendering thread only, like the fretboard.

#include <cstdint>
#include <memory>
#include <string>

#include "views/HighlightEnvelope.h"

namespace brisel {
class Node;
}

namespace marqo {

struct AppContext;

class FretNumber {
  public:
    // A missing key or material throws.
    static std::shared_ptr<FretNumber> create(const std::shared_ptr<AppContext>& appContext, int fret,
                                              const std::shared_ptr<brisel::Node>& parent, float x);

    void highlight(int64_t nowMs, int64_t distanceMs);
    void update(int64_t nowMs);
    void applyLight();

    HighlightEnvelope envelope;
    std::shared_ptr<AppContext> appContext;
    bool inlay = false;
    int fret = 0;
    std::shared_ptr<brisel::Node> node;
};

// Whether fret (1-based) has inlay dots by the inlay string: its character is '1'..'8'.
bool fretHasInlay(const std::string& inlay, int fret);

}  // namespace marqo
