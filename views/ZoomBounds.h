#pragma once
// The zoom a scrolling view starts with and the limits it is kept in, as read from its
// configuration section. Bounds that are not positive finite numbers, or a minimum above the
// maximum, would make the pixel conversions divide by zero or truncate an infinity; they are
// replaced by safe ones with one warning line naming the section.
//
// Thread safety: a plain value.

#include <string_view>

namespace marqo {

struct ZoomBounds {
    // Used for a bound that cannot be used as read.
    static constexpr double kSafeMinimum = 10;
    static constexpr double kSafeMaximum = 1000;

    // Usable bounds come back as read; after a repair the initial value is also kept within them.
    static ZoomBounds sanitised(std::string_view section, double initial, double minimum, double maximum);

    double initial = 0;
    double minimum = 0;
    double maximum = 0;
};

}  // namespace marqo
