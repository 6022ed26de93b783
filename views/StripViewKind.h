#pragma once
// What tells the 2D view from the 2.5D view (and their track views) apart: one record per
// screen, one field per difference, read by the one implementation both share (StripView,
// StripTrackView).
//
// Thread safety: constants.

#include <cstdint>

#include "foundation/config/ConfigKeys.h"

namespace marqo {

struct StripViewKind {
    // Material prefix of the background colour ("<name>.background.color").
    const char* viewName;
    // The screen kind the HUD's "view" condition compares with.
    int32_t viewType;
    // Configuration section of the view and of its track view's drawing settings.
    const char* section;
    // Cached floats: the zoom in pixels per second, the drag factor, the space above the top string.
    ConfigFloatKey pixelsPerSecondDefault;
    ConfigFloatKey pixelsPerSecondMin;
    ConfigFloatKey pixelsPerSecondMax;
    ConfigFloatKey dragMsFactor;
    ConfigFloatKey spaceAbove;
    // The content root's matrix is diag(1, 1, -1, 1).
    bool mirrorContentZ;
    // scrollTimeMs = position + trunc(width x this x 1000 / pps): where the position stands,
    // as a share of the width left of x 0.
    double positionLeadOfWidth;
    // The marker's x is truncated to whole pixels.
    bool truncateMarkerX;
    // The track view gets (left, 0, right, bottom) instead of the view's rectangle.
    bool trackFromTopEdge;
    // Measures are visible over the view's rectangle; otherwise over (-50a, 0, 100a, 100), a the
    // aspect ratio.
    bool visibleIsViewRect;
    // Orthographic pixels with an identity view; otherwise the perspective camera.
    bool orthographic;
    // The scene pass sorts transparent nodes along z (mode 4, the flat layering); otherwise by
    // view space (mode 6), so that the perspective strip's nearer notes cover the farther ones.
    bool setsSortMode;
};

inline constexpr StripViewKind kMarqo2dKind{"marqo2d",
                                            5,
                                            "marqo2dView",
                                            ConfigFloatKey::Marqo2dViewPixelsPerSecondDefault,
                                            ConfigFloatKey::Marqo2dViewPixelsPerSecondMin,
                                            ConfigFloatKey::Marqo2dViewPixelsPerSecondMax,
                                            ConfigFloatKey::Marqo2dViewDragMsFactor,
                                            ConfigFloatKey::Marqo2dViewTabulatureSpaceAbove,
                                            /*mirrorContentZ=*/false,
                                            /*positionLeadOfWidth=*/0.25,
                                            /*truncateMarkerX=*/true,
                                            /*trackFromTopEdge=*/true,
                                            /*visibleIsViewRect=*/true,
                                            /*orthographic=*/true,
                                            /*setsSortMode=*/true};

inline constexpr StripViewKind kMarqo25dKind{"marqo25d",
                                             4,
                                             "marqo25dView",
                                             ConfigFloatKey::Marqo25dViewPixelsPerSecondDefault,
                                             ConfigFloatKey::Marqo25dViewPixelsPerSecondMin,
                                             ConfigFloatKey::Marqo25dViewPixelsPerSecondMax,
                                             ConfigFloatKey::Marqo25dViewDragMsFactor,
                                             ConfigFloatKey::Marqo25dViewTabulatureSpaceAbove,
                                             /*mirrorContentZ=*/true,
                                             /*positionLeadOfWidth=*/0,
                                             /*truncateMarkerX=*/false,
                                             /*trackFromTopEdge=*/false,
                                             /*visibleIsViewRect=*/false,
                                             /*orthographic=*/false,
                                             /*setsSortMode=*/false};

}  // namespace marqo
