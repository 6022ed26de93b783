#pragma once
// How thick the strip's lines must be drawn so that none falls between pixel centres: a line
// thinner than a device pixel after projection covers no pixel in the columns where it lies
// between two centres, and the far lines of the perspective strip are the thinnest. From the
// scene pass's matrix and the viewport, the widest world thickness any point of the strip's area
// needs for `kLineCoverPixels` device pixels, across y for the string lines (they run along x)
// and across x for the bar and beat lines (they run along y).
//
// Thread safety: pure functions.

#include "engine/core/Matrix4f.h"
#include "views/Rect.h"
#include "views/StripGeometry.h"

namespace marqo::strip {

// A band one pixel wide holds one pixel centre in every column (or row) it crosses.
inline constexpr float kLineCoverPixels = 1.0f;

// `projectionView` is the scene pass's projection x view, `content` the matrix from track
// coordinates to the world (the 2.5D view's mirror), `area` the strip's part of the track plane
// that may be seen (x the visible range, y the top and bottom string lines), `depth` the z of the
// lines in track coordinates. Points outside the view do not count. Where nothing of the area is
// in view, both widths are 0.
LineWidths lineWidthFloor(const brisel::Matrix4f& projectionView, const brisel::Matrix4f& content,
                          int viewportWidth, int viewportHeight, const Rect& area, float depth);

}  // namespace marqo::strip
