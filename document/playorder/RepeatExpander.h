#pragma once
// Turns the measure headers of a Guitar Pro song into the order in which the measures sound:
// a list of measure-header indexes in which a repeated measure appears once per play.
// Repeats are not nested: a repeat block runs from its open to its close (or to the next open),
// alternate endings name the passes on which a measure is played. As in Guitar Pro, the walk goes
// back to the open only where a close leads back: a close before the endings goes back at once
// while it has plays left, and a pass whose last ending has no close after it ends the repeat.
// Used by one thread at a time (the import task).

#include "import/gpdoc/GPDocument.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace marqo {

// The play order would exceed limits::kPlayOrderMaxMeasures.
class PlayOrderTooLong : public std::runtime_error {
  public:
    PlayOrderTooLong() : std::runtime_error("play order with repeats written out is too long") {}
};

class RepeatExpander {
  public:
    explicit RepeatExpander(std::shared_ptr<gpdoc::GPDocument> song);

    // Computes the order from scratch and returns it. Throws PlayOrderTooLong past the limit.
    std::vector<int32_t> buildPlayOrder();

    // Appends the plays of the repeat block that begins at `start`; returns where the walk goes on.
    int32_t expandRepeat(int32_t start);

    // Fills the endings from the headers first .. last.
    void collectAlternateEndings(int32_t first, int32_t last);

  private:
    struct Range {
        int32_t first = 0;
        int32_t last = -1;  // -1 while the range is still open
    };

    const gpdoc::MeasureHeader& header(int32_t index) const;
    int32_t nextClose(int32_t index);
    void append(int32_t index);
    void appendRange(int32_t first, int32_t last);

    std::shared_ptr<gpdoc::GPDocument> song_;
    int32_t headerCount_ = 0;
    std::vector<int32_t> order_;
    // For each header, the first header from it on that closes a repeat (headerCount_ if none):
    // a block with no endings takes its plays from there, and looking it up per block keeps a
    // song of many opens without a close linear.
    std::vector<int32_t> nextClose_;
    // Indexed by pass number - 1: the ranges of measures played on that pass.
    std::vector<std::vector<Range>> endings_;
};

}  // namespace marqo
