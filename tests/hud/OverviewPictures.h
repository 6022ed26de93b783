#pragma once
// The overview's picture drawn two ways in one run, each measure element, ruler tick and label
// glyph as its own node and with the strips' measures and the ruler merged into a few meshes, and the
// comparison of the two pictures: pixels may differ only on edges (anti-aliasing, a line moved by a
// rounding), never inside a flat area.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/core/RenderingState.h"
#include "hud/Draggable.h"
#include "hud/Overview.h"
#include "tests/views/FrameHarness.h"

namespace marqo::testing {

struct OverviewPicture {
    std::vector<uint8_t> rgba;
    int64_t draws = 0;
};

// Hides every strip's handles. They are the same nodes whichever way the strips draw, but where
// they overlap (a handle per measure end, measures a few pixels wide) the batcher leaves the order
// of equally deep transparent nodes open, so pictures with them would differ from run to run.
inline void hideHandles(Overview& view) {
    for (const auto& strip : view.strips) {
        for (const auto& handle : strip->endLockHandles)
            if (handle && handle->getNode()) handle->getNode()->setVisible(false);
        if (strip->tabOffsetHandle && strip->tabOffsetHandle->getNode())
            strip->tabOffsetHandle->getNode()->setVisible(false);
    }
}

// Draws the overview as it stands with the strips' and the ruler's merging on or off (after an invalidation,
// two frames so that everything built is drawn); the scene's draws of that frame, and the picture
// of one more frame without the strips' handles (see hideHandles).
inline OverviewPicture drawOverview(FrameHarness& harness, Overview& view, bool merge) {
    for (const auto& strip : view.strips) strip->mergeMeasures = merge;
    view.ruler.mergeDraws = merge;
    view.invalidate();
    harness.frame(view);
    harness.frame(view);
    const int64_t draws = view.renderingState->drawnCount;
    hideHandles(view);
    harness.frame(view);
    return {harness.readFrame(), draws};
}

// Draws the overview as it stands, handles and all, with each strip's idle handles drawn as one
// mesh or each on its own (after an invalidation, two frames so that everything built is drawn).
inline OverviewPicture drawOverviewHandles(FrameHarness& harness, Overview& view, bool batch) {
    for (const auto& strip : view.strips) strip->batchHandles = batch;
    view.invalidate();
    harness.frame(view);
    harness.frame(view);
    return {harness.readFrame(), view.renderingState->drawnCount};
}

struct PictureDifference {
    // Pixels whose red, green or blue differ by more than the tolerance.
    int differing = 0;
    // Of those, the ones with no edge at them in either picture: no neighbour within one pixel
    // that differs from them by more than the tolerance.
    int offEdge = 0;
};

inline PictureDifference comparePictures(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                                         int width, int height, int tolerance = 24) {
    const auto channelGap = [](const std::vector<uint8_t>& p, size_t i, size_t j) {
        int gap = 0;
        for (size_t c = 0; c < 3; ++c) gap = std::max(gap, std::abs(int{p[i + c]} - int{p[j + c]}));
        return gap;
    };
    const auto onEdge = [&](const std::vector<uint8_t>& p, int x, int y) {
        const size_t here = (static_cast<size_t>(y) * width + x) * 4;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                if (channelGap(p, here, (static_cast<size_t>(ny) * width + nx) * 4) > tolerance) return true;
            }
        return false;
    };
    PictureDifference d;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = (static_cast<size_t>(y) * width + x) * 4;
            int gap = 0;
            for (size_t c = 0; c < 3; ++c) gap = std::max(gap, std::abs(int{a[i + c]} - int{b[i + c]}));
            if (gap <= tolerance) continue;
            ++d.differing;
            if (!onEdge(a, x, y) && !onEdge(b, x, y)) ++d.offEdge;
        }
    return d;
}

}  // namespace marqo::testing
