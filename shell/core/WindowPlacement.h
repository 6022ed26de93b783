#pragma once
// The main window's placement as the user configuration keeps it ("mainWindow/pos/x", "y",
// "w", "h"): a rectangle in screen pixels, a width of -1 for a maximized window, and a width or
// height of 0 for "no stored size". The file is the user's to edit, so what it holds is checked
// before the window is placed with it.

#include <optional>

#include "foundation/json/Json.h"

namespace marqo {

struct WindowPlacement {
    enum class Kind {
        NoStoredSize,  // opens at the default placement
        Maximized,
        Rect,
    };
    Kind kind = Kind::NoStoredSize;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// X11 keeps window positions as 16-bit signed and sizes as 16-bit unsigned numbers; a stored
// value outside these is no placement any screen can show.
inline constexpr int kPlacementMinCoordinate = -32768;
inline constexpr int kPlacementMaxCoordinate = 32767;
inline constexpr int kPlacementMaxSize = 32767;

// The placement the four stored values describe; nullopt when one of them is not a whole number
// (absent, null, text, array, object, a fraction) or lies outside the ranges above (a width
// below -1, a negative height).
std::optional<WindowPlacement> readWindowPlacement(const nimbjson::json& x, const nimbjson::json& y,
                                                   const nimbjson::json& width, const nimbjson::json& height);

}  // namespace marqo
