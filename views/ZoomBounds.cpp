/*
 * Checks zoom settings in a fixed order: each bound alone, then the pair, then the initial value,
 * which may be derived from the bounds settled before it.
 */
#include "views/ZoomBounds.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "foundation/base/Log.h"

namespace marqo {

namespace {

bool usable(double value) {
    return std::isfinite(value) && value > 0;
}

}  // namespace

ZoomBounds ZoomBounds::sanitised(std::string_view section, double initial, double minimum, double maximum) {
    ZoomBounds b{initial, minimum, maximum};
    bool repaired = false;
    if (!usable(b.minimum)) {
        b.minimum = kSafeMinimum;
        repaired = true;
    }
    if (!usable(b.maximum)) {
        b.maximum = kSafeMaximum;
        repaired = true;
    }
    // Replacing one bound can itself cross the pair: minimum 2000 with maximum 0 becomes 2000 and
    // 1000, so both fall back to 10 and 1000.
    if (b.minimum > b.maximum) {
        b.minimum = kSafeMinimum;
        b.maximum = kSafeMaximum;
        repaired = true;
    }
    if (!usable(b.initial)) {
        // The geometric mean lies equally many zoom factors from both ends: 10 and 1000 give 100.
        b.initial = std::sqrt(b.minimum * b.maximum);
        repaired = true;
    }
    // Without a repair, an initial value outside the bounds is returned unchanged.
    if (repaired) {
        b.initial = std::clamp(b.initial, b.minimum, b.maximum);
        std::ostringstream text;
        text << section << ": unusable pixelsPerSecond settings (default " << initial << ", min " << minimum
             << ", max " << maximum << "); using default " << b.initial << ", min " << b.minimum << ", max "
             << b.maximum;
        logWarning(text.str());
    }
    return b;
}

}  // namespace marqo
